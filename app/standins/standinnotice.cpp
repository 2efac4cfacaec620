/*
 * Builds a page's whole content, a layout with one centred label, in code.
 */
#include "standinnotice.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

void showStandInNotice(QWidget* page, const QString& title)
{
    // Installs itself on the page, which must not have a layout yet.
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(page);
    label->setObjectName(QStringLiteral("standInNotice"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    const QString notice =
        QCoreApplication::translate("StandIn", "The controls of this page are not in this build yet.");
    // The title is escaped because the label reads this text as markup.
    label->setText(QStringLiteral("<b>%1</b><br><br>%2").arg(title.toHtmlEscaped(), notice));
    layout->addWidget(label);
}
