#ifndef VERDALO_ADDFIXTURESDLG_H
#define VERDALO_ADDFIXTURESDLG_H

#include <QDialog>
#include <QList>
#include <QPixmap>

class QCloseEvent;
class QEvent;
class QRegularExpressionValidator;

namespace Ui {
class AddFixturesDlg;
}

// The modal "Add Fixtures" dialog: the user lists fixtures by typing their
// serial numbers or by searching for them byte by byte. While the user types
// or searches, the dialog asks its opener to light the fixtures that match
// (trySerialNumber) or to go dark (sendBlack), so the user can see which
// fixture is meant. The opener runs it through Verdalo::Prompts::exec and
// reads getSerialNumbers after an OK.
class AddFixturesDlg : public QDialog
{
    Q_OBJECT

public:
    explicit AddFixturesDlg(QWidget* parent = nullptr);
    ~AddFixturesDlg() override;

    // The listed serial numbers in list order.
    QList<quint64> getSerialNumbers() const;

    // Whether a serial number may go on the list: not a family that is not
    // addressed from the map, and nothing that programming would send to
    // more than one fixture (0 resets every fixture on the output; an RDM
    // device id of all ones is a broadcast).
    static bool isAddable(quint64 sn);
    // How a serial number is written in the list.
    static QString listText(quint64 sn);

Q_SIGNALS:
    // Light the fixtures equal to serialNum in every byte whose mask is set;
    // byte 1 is the most significant of the lower 32 bits.
    void trySerialNumber(quint64 serialNum, bool on, bool maskByte1, bool maskByte2, bool maskByte3,
                         bool maskByte4);
    // Nothing valid is entered, or the dialog is closing: lights off.
    void sendBlack();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private Q_SLOTS:
    void on_addFromEnterButton_clicked();
    void on_addFromSearchButton_clicked();
    void on_removeButton_clicked();
    void on_removeAllButton_clicked();
    void on_SN_lineEdit_textChanged(const QString& text);
    void on_s1_checkBox_stateChanged(int state);
    void on_s2_checkBox_stateChanged(int state);
    void on_s3_checkBox_stateChanged(int state);
    void broadcastSerialNum();

private:
    bool addSerialNumber(quint64 sn);
    quint64 searchSerialNumber() const;
    void setSearchBoxState(int box, bool checked);
    void updateEnteredSerial();
    void updateSearchAddButton();

    Ui::AddFixturesDlg* ui;
    bool lineEditMode;
    QPixmap validPixmap;
    QPixmap invalidPixmap;
    QRegularExpressionValidator* serialValidator;
};

#endif
