#ifndef VERDALO_CUSTOMCOMBOBOX_H
#define VERDALO_CUSTOMCOMBOBOX_H

#include <QComboBox>
#include <QString>

// The controller list's combo box. Its entries are rebuilt by whoever owns
// the list each time the popup is about to open (prepareList), and the
// entry shown before the refill is selected again by its text, since the
// refill may have moved it. While the owner selects a controller the popup
// can be kept shut.
class CustomComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit CustomComboBox(QWidget* parent = nullptr);

    void showPopup() override;
    void hidePopup() override;

    void setSelectedText(const QString& text);
    bool isPopupShown() const { return popupShown; }
    void setPopupDisabled(bool disabled);

Q_SIGNALS:
    // The popup is about to open; the list is refilled synchronously.
    void prepareList();

private:
    QString selectedText;
    bool popupShown;
    bool popupDisabled;
};

#endif
