#ifndef VERDALO_PREFERENCESDLG_H
#define VERDALO_PREFERENCESDLG_H

#include <QDialog>
#include <QList>
#include <QNetworkAddressEntry>
#include <QString>

#include <memory>

namespace Ui {
class PreferencesDlg;
}

class DeviceManager;

// The modal options dialog: effect timing, DMX frame size and controller
// list options; the network interface Raylink uses; the update check with
// its HTTP proxy. Most values are written when the user presses OK; the
// automatic-check switch is written at once, "Check Now" checks with the
// values on screen, and the reset writes the defaults and asks the main
// window to restore its own. The proxy password goes to the credential
// store, never to the settings.
class PreferencesDlg : public QDialog
{
    Q_OBJECT

public:
    PreferencesDlg(DeviceManager* deviceManager, QWidget* parent = nullptr);
    ~PreferencesDlg() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    // Both only from the reset: the main window restores its own defaults
    // and applies what changed.
    void restore();
    void updateSettings();

public Q_SLOTS:
    void resetUpdateLabel();
    void acceptSettings();

private Q_SLOTS:
    void on_autoCheckForUpdatesCheck_stateChanged(int state);
    void on_defaultTimingButton_clicked();
    void on_checkForUpdatesNowButton_clicked();
    void on_resetButton_clicked();
    void handleNetworkInterfaceSelectionChanged();
    void handleFinished(int inResult);

private:
    void fillNetworkInterfaceTable();
    void showLastChecked();
    void applyNetworkInterface();

    std::unique_ptr<Ui::PreferencesDlg> ui;
    DeviceManager* deviceManager;
    QList<QNetworkAddressEntry> networkEntries;
    int selectedInterfaceRow;
};

#endif
