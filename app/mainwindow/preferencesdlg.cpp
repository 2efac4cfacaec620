/*
 * Shows the stored preferences in a dialog and writes them back when it is accepted or reset. The
 * constructor fills the widgets from the settings, and acceptSettings() is the way back for nearly
 * all of them; the automatic update check is the exception and is stored as soon as its box
 * changes. The table of network interfaces mirrors networkEntries row by row, so
 * selectedInterfaceRow indexes both. The dialog hands the chosen interface to the device manager
 * itself, while the timer interval and the DMX range are left to whoever listens to
 * updateSettings() or reads the settings afterwards.
 */
#include "common/applogging.h"
#include "common/settingskeys.h"
#include "common/storedtimerinterval.h"
#include "mainwindow/preferencesdlg.h"
#include "ui_preferencesdlg.h"

#include "common/prompts.h"
#include "controllers/devicemanager.h"
#include "mainwindow/wrappedtextfit.h"
#include "proxypassword.h"
#include "update/updater.h"

#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QHeaderView>
#include <QHostAddress>
#include <QKeyEvent>
#include <QNetworkInterface>
#include <QSettings>
#include <QTableWidgetItem>

namespace {

// Applied in eventFilter() when Return or Enter is pressed in the delay box.
const int MinimumRefreshDelay = 24;
// Beyond a year the last check no longer tells the user anything.
const qint64 NeverCheckedAfterDays = 365;

// The tools "Check Now" gives the proxy on screen. The compact controller's
// firmware tool is not among them: it keeps whatever proxy it had.
const char* const proxiedProducts[] = {"VerdaloPro", "Cuebox3 Firmware", "Linkwell Pro Firmware",
                                       "Flarion HXT Firmware", "Omnibridge Firmware"};

// The epoch stands for "no check yet". It lies far more than 365 days back, so lastCheckedText()
// turns it into "never" without a special case.
QDateTime neverChecked()
{
    return QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
}

// The limit itself still counts as a number of days: 365 gives "365 days ago", 366 gives "never".
QString lastCheckedText(qint64 days)
{
    if (days == 0)
        return QStringLiteral("Last checked: today");
    if (days == 1)
        return QStringLiteral("Last checked: 1 day ago");
    if (days > NeverCheckedAfterDays)
        return QStringLiteral("Last checked: never");
    // Also a negative count, when the last check lies in the future.
    return QStringLiteral("Last checked: %1 days ago").arg(days);
}

// Setting the flags outright drops the editable one that a new item has by default. The item must
// stay selectable, since the interface is chosen by selecting its row. The table takes ownership
// when the item is set into it.
QTableWidgetItem* readOnlyItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

PreferencesDlg::PreferencesDlg(DeviceManager* manager, QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::PreferencesDlg)
    , deviceManager(manager)
    , selectedInterfaceRow(0)
{
    // setupUi() also connects the on_ slots by object name, so renaming a widget in the form cuts
    // it off from its slot here.
    ui->setupUi(this);
    // The notes wrap; their pages must grow to show them whole.
    for (int tab = 0; tab < ui->tabWidget->count(); ++tab)
        WrappedTextFit::keep(ui->tabWidget->widget(tab));
    // Lets eventFilter() see the key presses of the delay box before the box does.
    ui->refreshDelaySpinbox->installEventFilter(this);
    connect(Updater::instance(), &Updater::updateLabelShouldReset, this, &PreferencesDlg::resetUpdateLabel);

    QSettings settings;
    const bool fullRange = settings.value(MainWindowKeys::DmxFullRange, MainWindowKeys::DefaultDmxFullRange).toBool();
    ui->universeRadioButton->setChecked(fullRange);
    ui->channelsRadioButton->setChecked(!fullRange);
    ui->refreshDelaySpinbox->setValue(storedTimerInterval(settings));
    ui->previousSupplyBlackCheckBox->setChecked(
        settings.value(DeviceManagerKeys::SendBlackWhenChangingSupplies, DeviceManagerKeys::DefaultSendBlackWhenChangingSupplies).toBool());
    ui->sortByIPcheckBox->setChecked(settings.value(DeviceManagerKeys::SortByIp, DeviceManagerKeys::DefaultSortByIp).toBool());
    const bool defaultInterface = settings.value(DeviceManagerKeys::NetworkInterfaceDefault, DeviceManagerKeys::DefaultNetworkInterfaceDefault).toBool();
    ui->mDefaultNetworkInterfaceRadio->setChecked(defaultInterface);
    ui->mSelectedNetworkInterfaceRadio->setChecked(!defaultInterface);

    fillNetworkInterfaceTable();
    ui->mNetworkInterfaceTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui->mNetworkInterfaceTable->verticalHeader()->hide();
    // The table's selection signal is connected only further down, so the row selected while
    // filling is taken over by hand. This sets selectedInterfaceRow and makes the row bold.
    handleNetworkInterfaceSelectionChanged();

    // Without a usable interface no check can be started from here.
    if (networkEntries.isEmpty()) {
        ui->autoCheckForUpdatesCheck->setEnabled(false);
        ui->checkForUpdatesNowButton->setEnabled(false);
    }

    // clicked is emitted for the user's clicks, not for setChecked(). Code that changes the box
    // must therefore set the frame's enabled state as well, as the lines below, the update check
    // and the reset do.
    connect(ui->proxyCheckBox, &QCheckBox::clicked, ui->proxyFrame, &QWidget::setEnabled);
    const bool useProxy = settings.value(UpdaterKeys::UseProxy, false).toBool();
    ui->proxyLineEdit->setText(settings.value(UpdaterKeys::ProxyHost, QString()).toString());
    ui->proxyPortSpinBox->setValue(settings.value(UpdaterKeys::ProxyPort, UpdaterKeys::DefaultProxyPort).toInt());
    ui->usernameLineEdit->setText(settings.value(UpdaterKeys::ProxyUser, QString()).toString());
    ui->passwordLineEdit->setText(Verdalo::ProxyPassword::read());
    ui->proxyCheckBox->setChecked(useProxy);
    ui->proxyFrame->setEnabled(useProxy);

    connect(ui->mNetworkInterfaceTable, &QTableWidget::itemSelectionChanged, this,
            &PreferencesDlg::handleNetworkInterfaceSelectionChanged);
    // Accepting, cancelling and closing all end in finished; handleFinished() tells them apart by
    // the result.
    connect(this, &QDialog::finished, this, &PreferencesDlg::handleFinished);

    // The key says whether the automatic check is off; the box asks whether
    // it is on.
    ui->autoCheckForUpdatesCheck->setChecked(!settings.value(UpdaterKeys::CheckUpdates, UpdaterKeys::DefaultCheckUpdates).toBool());
    ui->checkForUpdateEveryNDays->setValue(
        settings.value(UpdaterKeys::UpdateInterval, UpdaterKeys::DefaultUpdateInterval).toInt());
    QFont smaller = ui->lastCheckedOnLabel->font();
    // pointSizeF() is -1 for a font sized in pixels, and a point size must stay above zero, so
    // such fonts are left alone. A 9 point label becomes 8 point.
    if (smaller.pointSizeF() > 1)
        smaller.setPointSizeF(smaller.pointSizeF() - 1);
    ui->lastCheckedOnLabel->setFont(smaller);
    showLastChecked();
}

PreferencesDlg::~PreferencesDlg() = default;

// One interface can add several rows, one for each IPv4 address that passes the test. Table rows
// and networkEntries are filled in the same order and must stay that way, because the row number
// is later used as an index into the list.
void PreferencesDlg::fillNetworkInterfaceTable()
{
    const QString storedAddress = QSettings().value(DeviceManagerKeys::NetworkInterfaceIp, QString()).toString();

    networkEntries.clear();
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        if (!iface.isValid())
            continue;
        const QList<QNetworkAddressEntry> entries = iface.addressEntries();
        for (const QNetworkAddressEntry& entry : entries) {
            // Raylink broadcasts over IPv4: an entry without a broadcast
            // address cannot reach a controller.
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol
                && entry.ip() != QHostAddress(QHostAddress::LocalHost) && !entry.broadcast().isNull())
                networkEntries.append(entry);
        }
    }

    QTableWidget* table = ui->mNetworkInterfaceTable;
    table->setRowCount(networkEntries.size());
    // Row 0 is the fallback when the stored address is empty or no longer belongs to an interface
    // of this machine.
    int storedRow = 0;
    for (int row = 0; row < networkEntries.size(); ++row) {
        const QNetworkAddressEntry& entry = networkEntries.at(row);
        QString address = entry.ip().toString();
        const QString netmask = entry.netmask().toString();
        if (!netmask.isEmpty())
            address += QLatin1Char('/') + netmask;
        table->setItem(row, 0, readOnlyItem(address));
        table->setItem(row, 1, readOnlyItem(entry.broadcast().toString()));
        // Compares the bare address, not the cell text, which may have the netmask appended after
        // a slash. acceptSettings() stores the bare form too.
        if (entry.ip().toString() == storedAddress)
            storedRow = row;
    }
    if (!networkEntries.isEmpty())
        table->selectRow(storedRow);
}

// Keeps selectedInterfaceRow in step with the table and shows the choice in bold, so it can still
// be seen once the selection is cleared.
void PreferencesDlg::handleNetworkInterfaceSelectionChanged()
{
    if (networkEntries.isEmpty()) {
        selectedInterfaceRow = 0;
        return;
    }
    QTableWidget* table = ui->mNetworkInterfaceTable;
    const QList<QTableWidgetItem*> selected = table->selectedItems();
    // A selection the user cleared chooses nothing new: the row chosen last
    // stays the one that is saved and applied, and stays bold.
    if (selected.isEmpty())
        return;
    // The row of the first selected item decides; the loop then resets the weight of every other
    // row, so only one is bold.
    selectedInterfaceRow = selected.first()->row();
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            QTableWidgetItem* item = table->item(row, column);
            if (!item)
                continue;
            QFont font = item->font();
            font.setWeight(row == selectedInterfaceRow ? QFont::Bold : QFont::Normal);
            item->setFont(font);
        }
    }
}

void PreferencesDlg::showLastChecked()
{
    // A missing key gives the epoch, which shows as "never".
    QDateTime lastCheck = QSettings().value(UpdaterKeys::LastCheck, neverChecked()).toDateTime();
    // A value that is no time at all tells of no check.
    if (!lastCheck.isValid())
        lastCheck = neverChecked();
    // Calendar days, as the updater counts them for the automatic check.
    const qint64 days = lastCheck.toLocalTime().date().daysTo(QDate::currentDate());
    // The count goes by dates, not by hours: a check at 23:50 reads "1 day ago" twenty minutes
    // later.
    ui->lastCheckedOnLabel->setText(lastCheckedText(days));
}

// Called on the updater's signal. It sets the text directly and does not read the stored time of
// the last check.
void PreferencesDlg::resetUpdateLabel()
{
    ui->lastCheckedOnLabel->setText(QStringLiteral("Last checked today"));
}

// Corrects the value and then lets the key go on to the box as usual. The test reads the text,
// because value() can still hold the last valid number while the user types. Typing 10 and
// pressing Enter gives 24; an empty box reads as 0 and gives 24 as well.
bool PreferencesDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->refreshDelaySpinbox && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The spin box would otherwise fall back to its last valid value
        // rather than to the shortest delay the user evidently wanted.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter)
            && ui->refreshDelaySpinbox->text().toInt() < MinimumRefreshDelay)
            ui->refreshDelaySpinbox->setValue(MinimumRefreshDelay);
    }
    return QDialog::eventFilter(watched, event);
}

// Changes only the box; the delay is stored when the dialog is accepted.
void PreferencesDlg::on_defaultTimingButton_clicked()
{
    ui->refreshDelaySpinbox->setValue(MainWindowKeys::DefaultTimerInterval);
}

void PreferencesDlg::on_autoCheckForUpdatesCheck_stateChanged(int state)
{
    // Written at once: Cancel does not take it back.
    QSettings().setValue(UpdaterKeys::CheckUpdates, state != Qt::Checked);
}

// Passes the proxy on screen to the updater before starting the check. None of the proxy fields is
// written to the settings here, so a later Cancel leaves the stored ones as they were, although
// the updater has already been given the new values.
void PreferencesDlg::on_checkForUpdatesNowButton_clicked()
{
    Updater* updater = Updater::instance();
    if (ui->proxyCheckBox->isChecked()) {
        if (!ui->proxyLineEdit->text().isEmpty()) {
            // The values on screen, saved or not.
            for (const char* product : proxiedProducts)
                updater->setProxy(QLatin1String(product), ui->proxyLineEdit->text(), ui->proxyPortSpinBox->value(),
                                  ui->usernameLineEdit->text(), ui->passwordLineEdit->text());
        } else {
            // A proxy without a host is no proxy; the tools keep theirs.
            ui->proxyCheckBox->setChecked(false);
            ui->proxyFrame->setEnabled(false);
        }
    } else {
        // An unticked box takes the proxy away from the listed tools, unlike a ticked box without
        // a host, which leaves them untouched.
        for (const char* product : proxiedProducts)
            updater->clearProxy(QLatin1String(product));
    }
    updater->checkForUpdates(true, false);
}

void PreferencesDlg::on_resetButton_clicked()
{
    const QMessageBox::StandardButton answer = Verdalo::Prompts::question(
        this, QStringLiteral("Reset Verdalo Pro..."),
        QStringLiteral("Are you sure you want to reset Verdalo Pro to its default state? "),
        QMessageBox::Yes | QMessageBox::No);
    // Any answer other than Yes, including closing the question, changes nothing.
    if (answer != QMessageBox::Yes)
        return;

    ui->sortByIPcheckBox->setChecked(false);
    ui->previousSupplyBlackCheckBox->setChecked(false);
    ui->refreshDelaySpinbox->setValue(MainWindowKeys::DefaultTimerInterval);
    ui->universeRadioButton->setChecked(true);
    ui->channelsRadioButton->setChecked(false);
    ui->mDefaultNetworkInterfaceRadio->setChecked(true);
    ui->mSelectedNetworkInterfaceRadio->setChecked(false);
    ui->autoCheckForUpdatesCheck->setChecked(false);
    ui->checkForUpdateEveryNDays->setValue(UpdaterKeys::DefaultUpdateInterval);
    ui->proxyCheckBox->setChecked(false);
    ui->proxyFrame->setEnabled(false);
    ui->proxyLineEdit->clear();
    ui->usernameLineEdit->clear();
    ui->passwordLineEdit->clear();
    ui->proxyPortSpinBox->setValue(UpdaterKeys::DefaultProxyPort);

    QSettings settings;
    settings.setValue(UpdaterKeys::CheckUpdates, UpdaterKeys::DefaultCheckUpdates);
    settings.setValue(UpdaterKeys::LastCheck, neverChecked());
    showLastChecked();

    // The order matters: the settings must be stored before updateSettings is emitted, because the
    // main window's slot reads them from there. restore follows and resets the window's frames and
    // controllers. The dialog stays open, and Cancel does not undo the reset.
    acceptSettings();
    emit updateSettings();
    emit restore();
}

void PreferencesDlg::handleFinished(int inResult)
{
    if (inResult == QDialog::Accepted)
        acceptSettings();
}

// Called when the dialog is accepted and from the reset, which stores its defaults without closing
// the dialog. It reads the widgets, so they must hold the wanted values before the call.
void PreferencesDlg::acceptSettings()
{
    QSettings settings;
    settings.setValue(DeviceManagerKeys::SendBlackWhenChangingSupplies,
                      ui->previousSupplyBlackCheckBox->isChecked());
    settings.setValue(MainWindowKeys::TimerInterval, ui->refreshDelaySpinbox->value());
    settings.setValue(MainWindowKeys::DmxFullRange, ui->universeRadioButton->isChecked());
    settings.setValue(DeviceManagerKeys::SortByIp, ui->sortByIPcheckBox->isChecked());
    settings.setValue(UpdaterKeys::UseProxy, ui->proxyCheckBox->isChecked());
    settings.setValue(UpdaterKeys::ProxyHost, ui->proxyLineEdit->text());
    settings.setValue(UpdaterKeys::ProxyPort, ui->proxyPortSpinBox->value());
    settings.setValue(UpdaterKeys::ProxyUser, ui->usernameLineEdit->text());
    // Into the credential store only; without a reachable store it is not
    // kept at all.
    Verdalo::ProxyPassword::write(ui->passwordLineEdit->text());

    // Left unwritten while unchanged, so the default can still move.
    if (settings.value(UpdaterKeys::UpdateInterval, UpdaterKeys::DefaultUpdateInterval).toInt()
        != ui->checkForUpdateEveryNDays->value())
        settings.setValue(UpdaterKeys::UpdateInterval, ui->checkForUpdateEveryNDays->value());

    // The address is stored even while the default interface is in use, so the table can preselect
    // it next time. With no entries the row is 0 and the size 0, so the range test fails and the
    // address stored earlier is kept.
    settings.setValue(DeviceManagerKeys::NetworkInterfaceDefault, ui->mDefaultNetworkInterfaceRadio->isChecked());
    if (selectedInterfaceRow >= 0 && selectedInterfaceRow < networkEntries.size())
        settings.setValue(DeviceManagerKeys::NetworkInterfaceIp,
                          networkEntries.at(selectedInterfaceRow).ip().toString());

    applyNetworkInterface();
}

// Hands the device manager either the selected entry or one that stands for all interfaces. The
// dialog also works without a manager; then the choice is only stored.
void PreferencesDlg::applyNetworkInterface()
{
    if (!deviceManager)
        return;
    if (ui->mSelectedNetworkInterfaceRadio->isChecked()) {
        // Also true for an empty list, where row 0 is already out of range; the manager then keeps
        // the interface it has.
        if (selectedInterfaceRow < 0 || selectedInterfaceRow >= networkEntries.size()) {
            qCDebug(lcApp).noquote() << QStringLiteral("BUG: The requested network interface index is bigger than the "
                                                 "network interface list size.");
            return;
        }
        QNetworkAddressEntry chosen = networkEntries.at(selectedInterfaceRow);
        deviceManager->setRaylinkInterface(chosen);
        return;
    }
    // Every interface: Raylink then binds the any-address and broadcasts to
    // all.
    QNetworkAddressEntry anyInterface;
    anyInterface.setIp(QHostAddress(QHostAddress::AnyIPv4));
    anyInterface.setBroadcast(QHostAddress(QHostAddress::Broadcast));
    deviceManager->setRaylinkInterface(anyInterface);
}
