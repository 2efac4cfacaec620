#include "mainwindow/aboutdialog.h"

#include "ui_aboutdialog.h"

#include "controllers/devicemanager.h"
#include "update/programversion.h"

#include <QEvent>

AboutDialog::AboutDialog(DeviceManager* deviceManager, QWidget* parent, Qt::WindowFlags f)
    : QDialog(parent, f)
    , ui(new Ui::AboutDialog)
{
    ui->setupUi(this);
    ui->rigcoreVersionLabel->setText(deviceManager->getRigcoreVersionString());
    ui->qtVersionLabel->setText(QString::fromLatin1(qVersion()));
    ui->versionLabel->setText(ProgramVersion::text());
    setStyleSheet(backgroundStyleSheet());
    installEventFilter(this);
}

AboutDialog::~AboutDialog() = default;

bool AboutDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Presses on the labels reach the dialog too: a label ignores them and
    // they travel up to its parents, through this filter.
    if (event->type() == QEvent::MouseButtonPress)
        accept();
    return QDialog::eventFilter(watched, event);
}

QString AboutDialog::backgroundStyleSheet()
{
    return QStringLiteral("QDialog { background-image: url(:/VerdaloPro/Resources/splash.png) } "
                          "QLabel { color: #ffffff }");
}
