#ifndef VERDALO_CUSTOMCOMBOBOX_H
#define VERDALO_CUSTOMCOMBOBOX_H

#include <QComboBox>
#include <QString>

class QStyleOptionComboBox;

// The controller list's combo box. Its entries are rebuilt by whoever owns
// the list each time the popup is about to open (prepareList), and the
// entry shown before the refill is selected again by its text, since the
// refill may have moved it. While the owner selects a controller the popup
// can be kept shut. Where the box is too narrow for the current entry, the
// controller's name gives way and its address stays whole.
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
    // The current entry as the closed box shows it.
    QString displayedText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

Q_SIGNALS:
    // The popup is about to open; the list is refilled synchronously.
    void prepareList();

private:
    int labelWidth(const QStyleOptionComboBox& option) const;
    QString shownLabel(const QStyleOptionComboBox& option) const;

    QString selectedText;
    bool popupShown;
    bool popupDisabled;
};

#endif
