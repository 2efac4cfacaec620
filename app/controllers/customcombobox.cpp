#include "controllers/customcombobox.h"

#include "controllers/controllertext.h"

#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>

CustomComboBox::CustomComboBox(QWidget* parent)
    : QComboBox(parent)
    , popupShown(false)
    , popupDisabled(false)
{
    // The size asked for follows the entry shown.
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { updateGeometry(); });
}

void CustomComboBox::showPopup()
{
    if (popupDisabled)
        return;
    popupShown = true;
    Q_EMIT prepareList();
    // Reselecting the shown entry after the refill is not a choice of the
    // user's, so nobody hears of it.
    const QSignalBlocker blocker(this);
    setCurrentIndex(findText(selectedText, Qt::MatchExactly | Qt::MatchCaseSensitive));
    QComboBox::showPopup();
}

void CustomComboBox::hidePopup()
{
    QComboBox::hidePopup();
    popupShown = false;
}

void CustomComboBox::setSelectedText(const QString& text)
{
    selectedText = text;
}

void CustomComboBox::setPopupDisabled(bool disabled)
{
    popupDisabled = disabled;
}

int CustomComboBox::labelWidth(const QStyleOptionComboBox& option) const
{
    // Where the style draws the label: the edit field less the icon and
    // one pixel at each side.
    QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    if (!option.currentIcon.isNull())
        field.setWidth(field.width() - option.iconSize.width() - 4);
    return field.width() - 2;
}

QSize CustomComboBox::sizeHint() const
{
    // The box measures its entries by their ink, a few pixels short of
    // what the label needs to draw them: the current entry is asked for by
    // its full advance, or it would be elided however wide the window.
    QSize hint = QComboBox::sizeHint();
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.rect = QRect(QPoint(0, 0), hint);
    const int around = hint.width() - labelWidth(option);
    hint.setWidth(qMax(hint.width(), fontMetrics().horizontalAdvance(option.currentText) + around));
    return hint;
}

QString CustomComboBox::shownLabel(const QStyleOptionComboBox& option) const
{
    return ControllerText::elided(option.currentText, fontMetrics(), labelWidth(option));
}

QString CustomComboBox::displayedText() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return shownLabel(option);
}

void CustomComboBox::paintEvent(QPaintEvent* /*event*/)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = shownLabel(option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
