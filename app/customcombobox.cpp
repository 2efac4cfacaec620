#include "customcombobox.h"

#include <QSignalBlocker>

CustomComboBox::CustomComboBox(QWidget* parent)
    : QComboBox(parent)
    , popupShown(false)
    , popupDisabled(false)
{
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
