// The options dialog as the user meets it: its form and what it shows with
// empty settings, what OK, Cancel and the reset write, the refresh delay's
// Return key, the table of the namespace's real network interfaces with the
// chosen one applied through the controller manager (over the recording
// fake facade), and the proxy password, which only the credential store (an
// in-memory one here) may keep.

#include "common/prompts.h"
#include "controllers/devicemanager.h"
#include "credentialstore.h"
#include "fakerigcore.h"
#include "formcontrol.h"
#include "mainwindow/preferencesdlg.h"
#include "memorycredentialstore.h"
#include "messagecapture.h"
#include "promptscript.h"
#include "proxypassword.h"
#include "secretprobe.h"
#include "testenvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include <functional>

using Verdalo::CredentialStore;
using Verdalo::MemoryCredentialStore;
using Verdalo::ProxyPassword;
using Verdalo::Testing::FakeRigcore;
using Verdalo::Testing::control;
using Verdalo::Testing::MessageCapture;
using Verdalo::Testing::PromptScript;
using Verdalo::Testing::proxyPasswordKept;
using Verdalo::Testing::settingsFileContains;

namespace {

// Both names come from ProxyPassword's own constants, so the tests seed and clear the same store
// entry and settings key that the class names. init() clears the entry; the legacy key goes with
// the rest of the settings.
const QString entry = QLatin1String(ProxyPassword::CredentialEntry);
const QString legacyKey = QLatin1String(ProxyPassword::LegacySettingsKey);
// Three different values, none contained in another, so a mismatch tells which source won (the
// store, the settings or the typing) and a text search for one cannot hit on another.
const QString keptPassword = QStringLiteral("Kept-Pr0xy-1");
const QString legacyPassword = QStringLiteral("Legacy-Pr0xy-2");
const QString typedPassword = QStringLiteral("Typed-Pr0xy-3");

// The usable IPv4 entries of the private namespace, in the order the system
// lists its interfaces: lo's second address (127.0.0.1 is left out), then
// veth0.
const QList<QStringList> interfaceRows{{"10.1.0.1/255.255.0.0", "10.1.255.255"},
                                       {"10.0.0.1/255.255.255.0", "10.0.0.255"}};

// Every key OK writes when the update interval stays as stored.
const QStringList keysWrittenByOk{"SORT_BY_IP",
                                  "dmx_full_range",
                                  "network_interface/default",
                                  "network_interface/ip",
                                  "proxy_host",
                                  "proxy_port",
                                  "proxy_user",
                                  "send_black_when_changing_supplies",
                                  "timer_interval",
                                  "use_proxy"};

QAbstractButton* dialogButton(QWidget& dialog, QDialogButtonBox::StandardButton which)
{
    // QDialogButtonBox::button() returns null for a button the box does not have, and the callers
    // click the result unchecked. formTabsAndLabels() holds the box to exactly OK and Cancel, the
    // two that are asked for here.
    return control<QDialogButtonBox>(dialog, "mButtonBox")->button(which);
}

using SettingsList = QList<QPair<QString, QVariant>>;

// Every key the dialog edits, each set to something other than its default.
const SettingsList changedSettings{
    {"timer_interval", 120},
    {"dmx_full_range", false},
    {"send_black_when_changing_supplies", true},
    {"SORT_BY_IP", true},
    {"network_interface/default", false},
    {"network_interface/ip", QStringLiteral("10.0.0.1")},
    {"use_proxy", true},
    {"proxy_host", QStringLiteral("proxy.site.lan")},
    {"proxy_port", 3128},
    {"proxy_user", QStringLiteral("installer")},
    {"check_updates_vdp", false},
    {"update_interval", 30},
};

// The first key whose stored value is not the listed one, with what is
// stored; empty when all match.
QString firstDifference(const SettingsList& expected)
{
    // Values are compared in the type of the expected one, because a settings file may hand
    // numbers and booleans back as text: a stored "120" becomes the int 120 before the comparison.
    // A missing key yields an invalid QVariant, whose conversion fails, so it is reported too,
    // with nothing after the colon.
    QSettings settings;
    for (const auto& key : expected) {
        // A copy, because convert() changes the variant in place and clears it on failure. The
        // message below therefore reads the setting again, to show what is really stored.
        QVariant stored = settings.value(key.first);
        if (!stored.convert(key.second.userType()) || stored != key.second)
            return key.first + QStringLiteral(": ") + settings.value(key.first).toString();
    }
    return QString();
}

QStringList sortedKeys()
{
    // Sorted because the callers compare whole lists. The sort is case-sensitive, so SORT_BY_IP
    // comes before the lower-case keys; a list of expected keys has to be in this same order.
    QStringList keys = QSettings().allKeys();
    keys.sort();
    return keys;
}

QList<QStringList> tableRows(QTableWidget* table)
{
    // Gives one pair of texts per row, in table order. Each cell must have an item, since item()
    // returns null for an empty cell and the result is used unchecked.
    QList<QStringList> rows;
    for (int row = 0; row < table->rowCount(); ++row)
        rows << QStringList{table->item(row, 0)->text(), table->item(row, 1)->text()};
    return rows;
}

// The rows shown bold, the selected row of the table, -1 for none.
QList<int> boldRows(QTableWidget* table)
{
    QList<int> rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        const bool first = table->item(row, 0)->font().bold();
        // A row counts as bold only when both of its cells are. If they disagree the whole result
        // becomes -1, which no test expects, so a half-bold row fails the comparison. A table
        // without a bold row gives an empty list.
        if (first != table->item(row, 1)->font().bold())
            return {-1};
        if (first)
            rows << row;
    }
    return rows;
}

// The interface the controller manager handed the library, as the fake
// facade keeps it: IP address, netmask and broadcast address.
QStringList appliedInterface(DeviceManager& manager)
{
    QHostAddress ip;
    quint32 netmask = 0;
    QHostAddress broadcast;
    manager.getRaylinkInterface(ip, netmask, broadcast);
    return {ip.toString(), QHostAddress(netmask).toString(), broadcast.toString()};
}

} // namespace

// Each test builds its own DeviceManager and dialog, while the settings, the fake facade's records
// and the credential store are shared by all of them. init() puts these back before every data
// row, so no test may count on what another one left. Most tests drive the dialog through
// runDialog(); those that need real keyboard focus, mouse positions or visibility show it first.
class PreferencesDlgTest : public QObject
{
    Q_OBJECT

    MemoryCredentialStore store;

    // Runs the dialog as the main window does, the user doing edit and then
    // pressing the button. Returns the dialog's result.
    int runDialog(PreferencesDlg& dialog, QDialogButtonBox::StandardButton press,
                  const std::function<void()>& edit = {})
    {
        // The answer has to be scripted before exec() is called, because exec() returns only when
        // the dialog has ended. The handler then works on the running dialog: first the edits,
        // then a click on the real button, so the dialog's own accept or reject path runs rather
        // than a result set from outside.
        PromptScript user;
        user.answerDialog(press == QDialogButtonBox::Ok ? QDialog::Accepted : QDialog::Rejected, [&](QDialog*) {
            // The default argument is an empty std::function, and calling that would throw; a test
            // that only presses the button passes none.
            if (edit)
                edit();
            dialogButton(dialog, press)->click();
        });
        const int result = Verdalo::Prompts::exec(&dialog);
        // Exactly one prompt is allowed. A further one raised by an edit or by OK, such as a
        // warning about the password, would end the run here. It is qFatal() because QVERIFY
        // returns without a value, which a function returning int cannot do.
        const auto asked = user.prompts();
        if (asked.size() != 1 || asked.at(0).dialogClass != QLatin1String("PreferencesDlg"))
            qFatal("the dialog did not run through the prompts");
        return result;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A default-constructed QSettings takes its location from these two names, so they must be
        // set before the first one is made, here or in the dialog. The store must likewise be
        // installed before a dialog opens.
        QCoreApplication::setOrganizationName(QStringLiteral("Lumivex"));
        QCoreApplication::setApplicationName(QStringLiteral("Verdalo Pro"));
        CredentialStore::install(&store);
    }

    void cleanupTestCase()
    {
        // The installed pointer refers to a member of this object, so it is taken back while the
        // object still exists.
        CredentialStore::install(nullptr);
    }

    void init()
    {
        // Runs before every test function and, for the data-driven ones, before every row. The
        // store is made reachable before it is cleared, because a row of proxyPassword() that
        // failed halfway may have left it unreachable.
        FakeRigcore::reset();
        QSettings().clear();
        store.setReachable(true);
        store.clear(entry);
    }

    void formWithEmptySettings_data()
    {
        // Each row checks one property of one object, looked up by object name, so a new check on
        // the form needs only a new row. The values are the ones shown while no setting is stored.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("expected");

        // The row name joins object and property, as several rows share an object: "tabWidget
        // currentIndex", for example. The values are streamed in the order of the columns above,
        // and their types must match the columns.
        const auto row = [](const char* name, const char* property, const QVariant& value) {
            QTest::addRow("%s %s", name, property) << QString::fromLatin1(name) << QByteArray(property) << value;
        };
        row("PreferencesDlg", "windowTitle", QStringLiteral("Options"));
        row("PreferencesDlg", "size", QSize(596, 414));
        row("PreferencesDlg", "minimumWidth", 500);
        row("tabWidget", "currentIndex", 0);
        row("refreshDelaySpinbox", "minimum", 24);
        row("refreshDelaySpinbox", "maximum", 500);
        row("refreshDelaySpinbox", "value", 50);
        row("refreshDelaySpinbox", "minimumHeight", 27);
        row("defaultTimingButton", "text", QStringLiteral("Default"));
        row("universeRadioButton", "text", QStringLiteral("Full 512 channel universe"));
        row("universeRadioButton", "checked", true);
        row("channelsRadioButton", "text", QStringLiteral("Use selected range"));
        row("channelsRadioButton", "checked", false);
        row("sortByIPcheckBox", "text", QStringLiteral("Sort devices by IP Address/ Serial Number"));
        row("sortByIPcheckBox", "checked", false);
        row("previousSupplyBlackCheckBox", "text", QStringLiteral("Reset to black when changing controllers"));
        row("previousSupplyBlackCheckBox", "checked", false);
        row("resetButton", "text", QStringLiteral("Reset Verdalo Pro..."));
        row("mDefaultNetworkInterfaceRadio", "text", QStringLiteral("Use default network interface"));
        row("mDefaultNetworkInterfaceRadio", "checked", true);
        row("mSelectedNetworkInterfaceRadio", "text", QStringLiteral("Use selected:"));
        row("mSelectedNetworkInterfaceRadio", "checked", false);
        row("mNetworkInterfaceTable", "selectionMode", int(QAbstractItemView::SingleSelection));
        row("mNetworkInterfaceTable", "selectionBehavior", int(QAbstractItemView::SelectRows));
        row("autoCheckForUpdatesCheck", "text", QStringLiteral("Automatically check for updates"));
        // The box and its key run opposite ways: it is checked while check_updates_vdp is false.
        // Clicking it from this state writes false, as saveAndReopen() and okVersusCancel()
        // expect.
        row("autoCheckForUpdatesCheck", "checked", false);
        row("autoCheckForUpdatesCheck", "enabled", true);
        row("checkForUpdatesNowButton", "text", QStringLiteral("Check Now"));
        row("checkForUpdatesNowButton", "enabled", true);
        row("updateLabel_2", "text", QStringLiteral("Check every"));
        row("checkForUpdateEveryNDays", "minimum", 0);
        row("checkForUpdateEveryNDays", "maximum", 365);
        row("checkForUpdateEveryNDays", "value", 14);
        row("updateLabel_3", "text", QStringLiteral("days"));
        row("lastCheckedOnLabel", "text", QStringLiteral("Last checked: never"));
        row("proxyCheckBox", "text", QStringLiteral("Use a proxy to access the internet"));
        row("proxyCheckBox", "checked", false);
        // The frame follows the proxy box, which starts unchecked. formTabsAndLabels() goes on to
        // click the box and see the frame change.
        row("proxyFrame", "enabled", false);
        row("proxyLineEdit", "text", QString());
        row("proxyPortSpinBox", "minimum", 0);
        row("proxyPortSpinBox", "maximum", 65535);
        row("proxyPortSpinBox", "value", 8080);
        row("usernameLineEdit", "text", QString());
        row("passwordLineEdit", "text", QString());
        row("passwordLineEdit", "echoMode", int(QLineEdit::Password));
    }

    void formWithEmptySettings()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, property);
        QFETCH(QVariant, expected);
        DeviceManager manager;
        PreferencesDlg dialog(&manager, nullptr);

        // findChild() searches only the descendants, so the rows about the dialog itself are
        // matched by its own object name first. An unknown name gives null and fails with that
        // name in the message.
        QObject* object = name == dialog.objectName() ? &dialog : dialog.findChild<QObject*>(name);
        QVERIFY2(object, qPrintable(name));
        QVariant value = object->property(property.constData());
        // Enum properties such as selectionMode carry their own type, while the rows hold an int,
        // so the value is brought to the expected type first. A property that does not exist gives
        // an invalid value, which stays as it is and fails the comparison.
        if (value.userType() != expected.userType() && value.canConvert(expected.userType()))
            value.convert(expected.userType());
        QCOMPARE(value, expected);
        // Opening alone writes nothing.
        QCOMPARE(sortedKeys(), QStringList());
    }

    void formTabsAndLabels()
    {
        DeviceManager manager;
        PreferencesDlg dialog(&manager, nullptr);

        auto* tabs = control<QTabWidget>(dialog, "tabWidget");
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(0), QStringLiteral("General"));
        // Comparing the page widgets as well as the titles ties each index to a named page.
        // interfaceChosenByClicking() relies on it when it opens the network page by its index, 1.
        QCOMPARE(tabs->widget(1), control<QWidget>(dialog, "mNetworkTab"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Network"));
        QCOMPARE(tabs->widget(2), control<QWidget>(dialog, "mUpdatesTab"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("Updates"));

        auto* buttons = control<QDialogButtonBox>(dialog, "mButtonBox");
        QCOMPARE(buttons->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

        // Labels are found by their text rather than by object name, so their place in the layout
        // does not matter. The match is on the whole text: a changed word, space or full stop
        // fails, and the message is the text that was not found.
        QStringList labels;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            labels << label->text();
        for (const char* text : {"Refresh Delay:", "ms",
                                 "* Timing is not exact, and will vary by machine and operating system.",
                                 "* Different devices have different data rate limits. Please check the "
                                 "specifications for your device.",
                                 "DMX frame size:",
                                 "* Minimum frame size is 24 channels. Frames smaller than 24 channels will be "
                                 "padded with black up to the 24th channel.",
                                 "* Sending fewer than a full set of channels to some fixtures might cause display "
                                 "irregularities.",
                                 "HTTP Proxy:", "Username:", "Password:"})
            QVERIFY2(labels.contains(QLatin1String(text)), text);
        QCOMPARE(control<QGroupBox>(dialog, "proxyGroupBox")->title(), QStringLiteral("HTTP Proxy"));
        QVERIFY(control<QGroupBox>(dialog, "proxyGroupBox")->isAncestorOf(control<QWidget>(dialog, "proxyFrame")));

        // One point smaller than the form's font.
        const QLabel reference;
        // The reference label has no parent and so takes the application's font for labels. The
        // check thus holds for whatever default size the platform uses.
        QCOMPARE(control<QLabel>(dialog, "lastCheckedOnLabel")->font().pointSizeF(),
                 reference.font().pointSizeF() - 1);

        auto* table = control<QTableWidget>(dialog, "mNetworkInterfaceTable");
        QCOMPARE(table->columnCount(), 2);
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("IP Address"));
        QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Broadcast Address"));
        // isHidden() tells whether the header itself was hidden. isVisible() would be false in any
        // case here, since this dialog is never shown.
        QVERIFY(table->verticalHeader()->isHidden());
        QCOMPARE(table->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
        QCOMPARE(table->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);

        // The proxy fields follow the box as the user clicks it.
        auto* proxyBox = control<QCheckBox>(dialog, "proxyCheckBox");
        // With empty settings the box starts unchecked, so the first click must enable the frame
        // and the second disable it again.
        proxyBox->click();
        QVERIFY(control<QWidget>(dialog, "proxyFrame")->isEnabled());
        proxyBox->click();
        QVERIFY(!control<QWidget>(dialog, "proxyFrame")->isEnabled());

        // 200 is merely a value other than the default within the range of 24 to 500; the button
        // has to bring it back to 50.
        control<QSpinBox>(dialog, "refreshDelaySpinbox")->setValue(200);
        control<QPushButton>(dialog, "defaultTimingButton")->click();
        QCOMPARE(control<QSpinBox>(dialog, "refreshDelaySpinbox")->value(), 50);
    }

    void saveAndReopen()
    {
        {
            // The inner block destroys the first dialog and its manager before anything is
            // checked. The second dialog can then get its values only from what was stored, not
            // from objects still alive.
            DeviceManager manager;
            PreferencesDlg dialog(&manager, nullptr);
            const int result = runDialog(dialog, QDialogButtonBox::Ok, [&] {
                control<QSpinBox>(dialog, "refreshDelaySpinbox")->setValue(120);
                control<QRadioButton>(dialog, "channelsRadioButton")->click();
                control<QCheckBox>(dialog, "sortByIPcheckBox")->click();
                control<QCheckBox>(dialog, "previousSupplyBlackCheckBox")->click();
                control<QRadioButton>(dialog, "mSelectedNetworkInterfaceRadio")->click();
                control<QTableWidget>(dialog, "mNetworkInterfaceTable")->selectRow(1);
                control<QCheckBox>(dialog, "autoCheckForUpdatesCheck")->click();
                control<QSpinBox>(dialog, "checkForUpdateEveryNDays")->setValue(30);
                control<QCheckBox>(dialog, "proxyCheckBox")->click();
                control<QLineEdit>(dialog, "proxyLineEdit")->setText(QStringLiteral("proxy.site.lan"));
                control<QSpinBox>(dialog, "proxyPortSpinBox")->setValue(3128);
                control<QLineEdit>(dialog, "usernameLineEdit")->setText(QStringLiteral("installer"));
                control<QLineEdit>(dialog, "passwordLineEdit")->setText(typedPassword);
            });
            QCOMPARE(result, int(QDialog::Accepted));
        }

        // The values are checked first, then the exact set of keys: the ten that OK always writes
        // plus check_updates_vdp and update_interval. The second check catches any extra key, such
        // as the password's, which changedSettings leaves out on purpose.
        QCOMPARE(firstDifference(changedSettings), QString());
        QStringList expectedKeys;
        for (const auto& key : changedSettings)
            expectedKeys << key.first;
        expectedKeys.sort();
        QCOMPARE(sortedKeys(), expectedKeys);
        // The answer is one string, either "not found" or "found " followed by the password, so a
        // single comparison covers both whether one is kept and which.
        QCOMPARE(proxyPasswordKept(), QStringLiteral("found ") + typedPassword);

        DeviceManager manager;
        PreferencesDlg reopened(&manager, nullptr);
        QCOMPARE(control<QSpinBox>(reopened, "refreshDelaySpinbox")->value(), 120);
        QVERIFY(control<QRadioButton>(reopened, "channelsRadioButton")->isChecked());
        QVERIFY(!control<QRadioButton>(reopened, "universeRadioButton")->isChecked());
        QVERIFY(control<QCheckBox>(reopened, "sortByIPcheckBox")->isChecked());
        QVERIFY(control<QCheckBox>(reopened, "previousSupplyBlackCheckBox")->isChecked());
        QVERIFY(control<QRadioButton>(reopened, "mSelectedNetworkInterfaceRadio")->isChecked());
        QVERIFY(!control<QRadioButton>(reopened, "mDefaultNetworkInterfaceRadio")->isChecked());
        QCOMPARE(boldRows(control<QTableWidget>(reopened, "mNetworkInterfaceTable")), QList<int>{1});
        QVERIFY(control<QCheckBox>(reopened, "autoCheckForUpdatesCheck")->isChecked());
        QCOMPARE(control<QSpinBox>(reopened, "checkForUpdateEveryNDays")->value(), 30);
        QVERIFY(control<QCheckBox>(reopened, "proxyCheckBox")->isChecked());
        QVERIFY(control<QWidget>(reopened, "proxyFrame")->isEnabled());
        QCOMPARE(control<QLineEdit>(reopened, "proxyLineEdit")->text(), QStringLiteral("proxy.site.lan"));
        QCOMPARE(control<QSpinBox>(reopened, "proxyPortSpinBox")->value(), 3128);
        QCOMPARE(control<QLineEdit>(reopened, "usernameLineEdit")->text(), QStringLiteral("installer"));
        QCOMPARE(control<QLineEdit>(reopened, "passwordLineEdit")->text(), typedPassword);
    }

    void okVersusCancel_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("toggleAutomaticCheck");
        QTest::addColumn<bool>("changeInterval");
        QTest::addColumn<QStringList>("keys");

        // The added keys do not belong at the end or the front, so both lists are sorted again to
        // match sortedKeys(): update_interval goes between timer_interval and use_proxy,
        // check_updates_vdp between SORT_BY_IP and dmx_full_range.
        QStringList withInterval = keysWrittenByOk + QStringList{"update_interval"};
        withInterval.sort();
        QStringList withSwitch = QStringList{"check_updates_vdp"} + keysWrittenByOk;
        withSwitch.sort();
        QTest::newRow("OK, interval as stored: no update_interval written")
            << true << false << false << keysWrittenByOk;
        QTest::newRow("OK, interval changed") << true << false << true << withInterval;
        QTest::newRow("OK after the switch") << true << true << false << withSwitch;
        // The interval is changed here as well, so the empty list shows that Cancel drops an edit
        // that OK would have written.
        QTest::newRow("Cancel writes nothing") << false << false << true << QStringList();
        QTest::newRow("Cancel keeps the switch already written")
            << false << true << true << QStringList{"check_updates_vdp"};
    }

    void okVersusCancel()
    {
        QFETCH(bool, accept);
        QFETCH(bool, toggleAutomaticCheck);
        QFETCH(bool, changeInterval);
        QFETCH(QStringList, keys);
        DeviceManager manager;
        PreferencesDlg dialog(&manager, nullptr);
        // The spies must be connected before the dialog runs, as a signal sent earlier would not
        // be counted.
        QSignalSpy restore(&dialog, &PreferencesDlg::restore);
        QSignalSpy updateSettings(&dialog, &PreferencesDlg::updateSettings);

        const int result = runDialog(dialog, accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel, [&] {
            // 80 and the 7 below differ from the defaults of 50 and 14, so a write can be told
            // from a value that was merely left alone.
            control<QSpinBox>(dialog, "refreshDelaySpinbox")->setValue(80);
            control<QLineEdit>(dialog, "passwordLineEdit")->setText(typedPassword);
            if (changeInterval)
                control<QSpinBox>(dialog, "checkForUpdateEveryNDays")->setValue(7);
            if (toggleAutomaticCheck) {
                // The switch is written by the click itself, which is why Cancel cannot take it
                // back. A comparison that fails in this lambda returns only from the lambda; the
                // button is still pressed, so the dialog ends instead of hanging the test.
                control<QCheckBox>(dialog, "autoCheckForUpdatesCheck")->click();
                // At once, before the dialog ends.
                QCOMPARE(QSettings().value("check_updates_vdp"), QVariant(false));
            }
        });

        QCOMPARE(result, int(accept ? QDialog::Accepted : QDialog::Rejected));
        QCOMPARE(sortedKeys(), keys);
        // After Cancel the key does not exist and the fallback of 50 is returned; after OK the
        // typed 80 is.
        QCOMPARE(QSettings().value("timer_interval", 50).toInt(), accept ? 80 : 50);
        QCOMPARE(proxyPasswordKept(), accept ? QStringLiteral("found ") + typedPassword : QStringLiteral("not found"));
        // OK applies an interface at once, Cancel none; neither is a reset.
        QCOMPARE(FakeRigcore::callCount("setRaylinkInterface"), accept ? 1 : 0);
        QCOMPARE(restore.count() + updateSettings.count(), 0);
    }

    void refreshDelayReturnKey_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("delay");

        // The minimum is 24. Values below it are raised to it: 10, 23, and 2, which could still
        // have become 24 or 200 with more typing. 24 is the edge that stays as typed and 75 an
        // ordinary value. Enter is the keypad's key, which Qt reports separately from Return.
        QTest::newRow("10, Return") << "10" << int(Qt::Key_Return) << 24;
        QTest::newRow("10, Enter") << "10" << int(Qt::Key_Enter) << 24;
        QTest::newRow("2, Return") << "2" << int(Qt::Key_Return) << 24;
        QTest::newRow("23, Return") << "23" << int(Qt::Key_Return) << 24;
        QTest::newRow("24, Return") << "24" << int(Qt::Key_Return) << 24;
        QTest::newRow("75, Return") << "75" << int(Qt::Key_Return) << 75;
    }

    void refreshDelayReturnKey()
    {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(int, delay);
        DeviceManager manager;
        PreferencesDlg dialog(&manager, nullptr);
        // Key events are sent to the widget that has the focus, so the dialog must really be on
        // screen before the spin box can take it. The dialog is shown, not run with exec(), so the
        // test keeps control between the keys.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* spin = control<QSpinBox>(dialog, "refreshDelaySpinbox");
        spin->setFocus();
        // Selecting the text makes the typing replace the 50 shown at first instead of adding
        // digits to it.
        spin->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), typed);
        // The box leaves "10" or "2" standing while it is being typed, though both are under the
        // minimum. This makes sure of the starting point: the correction to 24 comes from the key
        // below and not from the typing.
        QCOMPARE(spin->text(), typed);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));

        QCOMPARE(spin->value(), delay);
        // The key went on to the dialog, whose default button is OK.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(QSettings().value("timer_interval").toInt(), delay);
    }

    void networkInterfaceTable_data()
    {
        QTest::addColumn<QVariant>("storedAddress");
        QTest::addColumn<bool>("useSelected");
        QTest::addColumn<int>("selectedRow");
        QTest::addColumn<QStringList>("applied");

        // What reaches the library for the default interface: no address, no netmask and the
        // general broadcast address. The row chosen in the table makes no difference then, as the
        // second row of data shows.
        const QStringList anyInterface{"0.0.0.0", "0.0.0.0", "255.255.255.255"};
        const QStringList loAddress{"10.1.0.1", "255.255.0.0", "10.1.255.255"};
        const QStringList vethAddress{"10.0.0.1", "255.255.255.0", "10.0.0.255"};
        QTest::newRow("nothing stored, default interface") << QVariant() << false << 0 << anyInterface;
        QTest::newRow("veth0 stored, default interface") << QVariant("10.0.0.1") << false << 1 << anyInterface;
        QTest::newRow("veth0 stored and used") << QVariant("10.0.0.1") << true << 1 << vethAddress;
        QTest::newRow("lo's address stored and used") << QVariant("10.1.0.1") << true << 0 << loAddress;
        QTest::newRow("an address no interface has: row 0 used")
            << QVariant("10.9.9.9") << true << 0 << loAddress;
        QTest::newRow("the local host address is no row: row 0 used")
            << QVariant("127.0.0.1") << true << 0 << loAddress;
    }

    void networkInterfaceTable()
    {
        QFETCH(QVariant, storedAddress);
        QFETCH(bool, useSelected);
        QFETCH(int, selectedRow);
        QFETCH(QStringList, applied);
        // QSettings objects for the same location within one process see each other's changes at
        // once, so this one both prepares the values before the dialog opens and reads what OK
        // wrote.
        QSettings settings;
        if (storedAddress.isValid())
            settings.setValue("network_interface/ip", storedAddress);
        // The key says whether the default interface is used, so it is the opposite of
        // useSelected. It is written in every row; only the address may be absent.
        settings.setValue("network_interface/default", !useSelected);
        DeviceManager manager;
        PreferencesDlg dialog(&manager, nullptr);
        auto* table = control<QTableWidget>(dialog, "mNetworkInterfaceTable");

        // This depends on the machine: the test must run in the namespace that has exactly these
        // two entries, in this order. The row numbers in the data rest on it as well.
        QCOMPARE(tableRows(table), interfaceRows);
        QCOMPARE(boldRows(table), QList<int>{selectedRow});
        // selectedRows() counts a row only when all its columns are selected, so this also shows
        // that the selection covers the whole row and not a single cell.
        QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(table->selectionModel()->selectedRows().at(0).row(), selectedRow);
        // The flags are compared as a whole: without ItemIsEditable the user cannot type over an
        // address.
        for (int row = 0; row < table->rowCount(); ++row)
            QCOMPARE(table->item(row, 0)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        // Opening the dialog and choosing a row must not touch the library. The single call
        // expected further down can then come only from OK.
        QCOMPARE(FakeRigcore::callCount("setRaylinkInterface"), 0);

        QCOMPARE(runDialog(dialog, QDialogButtonBox::Ok), int(QDialog::Accepted));

        QCOMPARE(FakeRigcore::callCount("setRaylinkInterface"), 1);
        QCOMPARE(appliedInterface(manager), applied);
        QCOMPARE(settings.value("network_interface/default").toBool(), !useSelected);
        QCOMPARE(settings.value("network_interface/ip").toString(),
                 interfaceRows.at(selectedRow).at(0).section(QLatin1Char('/'), 0, 0));
    }

    void interfaceChosenByClicking()
    {
        DeviceManager manager;
        PreferencesDlg dialog(&manager, nullptr);
        // The network page must be in front and the dialog shown before the click, as the cell's
        // rectangle is meaningful only once the table has been laid out.
        control<QTabWidget>(dialog, "tabWidget")->setCurrentIndex(1);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* table = control<QTableWidget>(dialog, "mNetworkInterfaceTable");
        QCOMPARE(boldRows(table), QList<int>{0});

        // Item views take mouse events on their viewport, and visualItemRect() is in its
        // coordinates. The click lands in the broadcast column, to show that any cell chooses its
        // row.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                          table->visualItemRect(table->item(1, 1)).center());
        QCOMPARE(boldRows(table), QList<int>{1});
        // Ctrl-click takes the selection away: the row chosen last stays.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          table->visualItemRect(table->item(1, 0)).center());
        // Nothing is selected any more, yet row 1 remains bold. OK below must therefore use the
        // remembered row: reading the selection at that point would find none.
        QVERIFY(table->selectedItems().isEmpty());
        QCOMPARE(boldRows(table), QList<int>{1});

        QCOMPARE(runDialog(dialog, QDialogButtonBox::Ok,
                           [&] { control<QRadioButton>(dialog, "mSelectedNetworkInterfaceRadio")->click(); }),
                 int(QDialog::Accepted));
        QCOMPARE(QSettings().value("network_interface/ip").toString(), QStringLiteral("10.0.0.1"));
        QCOMPARE(appliedInterface(manager), (QStringList{"10.0.0.1", "255.255.255.0", "10.0.0.255"}));
    }

    // An invalid variant means "not there": nothing in the store, no legacy key, or the field left
    // untouched. That differs from QVariant(QString()), which is valid and means that the user
    // emptied the field.
    void proxyPassword_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QVariant>("kept");
        QTest::addColumn<QVariant>("legacy");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QVariant>("typed");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("keptAfter");
        QTest::addColumn<QVariant>("legacyAfter");

        const QVariant none;
        const QVariant legacy(legacyPassword);
        const QString notFound = QStringLiteral("not found");
        const QString found = QStringLiteral("found ");
        QTest::newRow("kept one shown and kept") << true << QVariant(keptPassword) << none << keptPassword << none
                                                 << true << found + keptPassword << none;
        QTest::newRow("typed, OK: into the store")
            << true << none << none << QString() << QVariant(typedPassword) << true << found + typedPassword << none;
        QTest::newRow("typed, Cancel: store unchanged") << true << QVariant(keptPassword) << none << keptPassword
                                                        << QVariant(typedPassword) << false << found + keptPassword
                                                        << none;
        QTest::newRow("emptied, OK: nothing kept") << true << QVariant(keptPassword) << none << keptPassword
                                                   << QVariant(QString()) << true << notFound << none;
        // Cancel is pressed here, and still the password ends up in the store and leaves the
        // settings. The move happens when the dialog opens and does not wait for OK.
        QTest::newRow("legacy value moved into the store at opening")
            << true << none << legacy << legacyPassword << none << false << found + legacyPassword << none;
        QTest::newRow("store holds one: it is shown, stale legacy value removed")
            << true << QVariant(keptPassword) << legacy << keptPassword << none << false << found + keptPassword
            << none;
        QTest::newRow("legacy value replaced by a typed one")
            << true << none << legacy << legacyPassword << QVariant(typedPassword) << true << found + typedPassword
            << none;
        // With the store out of reach the legacy value is the only copy, so OK without typing
        // leaves it in the settings. Once another password is typed, as in the next row, the old
        // value goes and the new one is not written to the settings in its place.
        QTest::newRow("store unreachable: legacy value shown and left")
            << false << none << legacy << legacyPassword << none << true << notFound << legacy;
        QTest::newRow("store unreachable: typed one kept nowhere, the replaced one dropped")
            << false << none << legacy << legacyPassword << QVariant(typedPassword) << true << notFound << none;
        QTest::newRow("store unreachable, nothing stored: typed one kept nowhere")
            << false << none << none << QString() << QVariant(typedPassword) << true << notFound << none;
    }

    void proxyPassword()
    {
        QFETCH(bool, reachable);
        QFETCH(QVariant, kept);
        QFETCH(QVariant, legacy);
        QFETCH(QString, shown);
        QFETCH(QVariant, typed);
        QFETCH(bool, accept);
        QFETCH(QString, keptAfter);
        QFETCH(QVariant, legacyAfter);
        // The store is filled while init() still has it reachable; only afterwards is it set to
        // the state that the row asks for.
        if (kept.isValid())
            QVERIFY(store.store(entry, kept.toString()));
        if (legacy.isValid())
            QSettings().setValue(legacyKey, legacy);
        store.setReachable(reachable);
        // Capturing starts before the dialog is built, so messages written while it opens and
        // moves a legacy password are searched as well.
        MessageCapture capture;

        {
            // The block ends the dialog and its manager before the checks, so anything written
            // while they are destroyed is covered too.
            DeviceManager manager;
            PreferencesDlg dialog(&manager, nullptr);
            auto* password = control<QLineEdit>(dialog, "passwordLineEdit");
            QCOMPARE(password->text(), shown);
            QCOMPARE(password->echoMode(), QLineEdit::Password);
            runDialog(dialog, accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel, [&] {
                if (typed.isValid())
                    password->setText(typed.toString());
            });
        }

        // A missing key reads as an invalid variant, which equals the invalid legacyAfter of the
        // rows that expect the value to be gone.
        QCOMPARE(QSettings().value(legacyKey), legacyAfter);
        // Made reachable again so that the next check tells what was kept, not whether the store
        // answers. "not found" in the unreachable rows thus means that nothing was written.
        store.setReachable(true);
        QCOMPARE(proxyPasswordKept(), keptAfter);
        // In the settings file only where earlier versions left it.
        for (const QString& secret : {keptPassword, typedPassword})
            QVERIFY2(!settingsFileContains(secret), qPrintable(secret));
        // The legacy password may be in the file exactly when the row expects its key to remain,
        // which is why it is left out of the loop above. The captured messages below must not
        // contain any of the three.
        QCOMPARE(settingsFileContains(legacyPassword), legacyAfter.isValid());
        for (const QString& line : capture.lines()) {
            for (const QString& secret : {keptPassword, legacyPassword, typedPassword})
                QVERIFY2(!line.contains(secret), qPrintable(line));
        }
    }

    void reset_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("reset");

        QTest::newRow("Yes") << int(QMessageBox::Yes) << true;
        QTest::newRow("No") << int(QMessageBox::No) << false;
    }

    void reset()
    {
        QFETCH(int, answer);
        QFETCH(bool, reset);
        const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
        // Every setting starts away from its default, so a reset that forgets one shows up as a
        // difference. The date of the last check is added because the reset goes back on that as
        // well.
        const SettingsList stored = changedSettings + SettingsList{{"last_check", yesterday}};
        QSettings settings;
        for (const auto& key : stored)
            settings.setValue(key.first, key.second);
        QVERIFY(store.store(entry, keptPassword));
        // The values a reset writes. They are stored explicitly, not removed: a missing key would
        // count as a difference even where an empty text is expected. A last check at second 0 of
        // the epoch is what the label shows as "never".
        const SettingsList defaults{
            {"timer_interval", 50},
            {"dmx_full_range", true},
            {"send_black_when_changing_supplies", false},
            {"SORT_BY_IP", false},
            {"network_interface/default", true},
            // The row stays chosen; only the radio button goes back.
            {"network_interface/ip", QStringLiteral("10.0.0.1")},
            {"use_proxy", false},
            {"proxy_host", QString()},
            {"proxy_port", 8080},
            {"proxy_user", QString()},
            {"check_updates_vdp", true},
            {"update_interval", 14},
            {"last_check", QDateTime::fromSecsSinceEpoch(0, Qt::UTC)},
        };

        // The dialog is built only after the settings and the password are in place, since it
        // reads them when it opens.
        DeviceManager manager;
        PreferencesDlg dialog(&manager, nullptr);
        // Both signals go into one list, because their order matters: updateSettings has to come
        // before restore. Two separate spies would give the counts but not the order.
        QStringList emitted;
        connect(&dialog, &PreferencesDlg::updateSettings, this, [&] { emitted << "updateSettings"; });
        connect(&dialog, &PreferencesDlg::restore, this, [&] { emitted << "restore"; });
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(control<QLabel>(dialog, "lastCheckedOnLabel")->text(), QStringLiteral("Last checked: 1 day ago"));
        // The answer must be waiting before the click, as the question is asked and answered
        // within click(), before that call returns.
        PromptScript user;
        user.answerButton(QMessageBox::StandardButton(answer));

        control<QPushButton>(dialog, "resetButton")->click();

        QCOMPARE(user.prompts().size(), 1);
        const PromptScript::Prompt asked = user.prompts().at(0);
        QCOMPARE(asked.icon, QMessageBox::Question);
        // The prompt must belong to the dialog itself. The cast gives both sides the same pointer
        // type, which QCOMPARE needs.
        QCOMPARE(asked.parent.data(), static_cast<QWidget*>(&dialog));
        QCOMPARE(asked.title, QStringLiteral("Reset Verdalo Pro..."));
        QCOMPARE(asked.text, QStringLiteral("Are you sure you want to reset Verdalo Pro to its default state? "));
        QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::No);

        // After No, everything must still be as stored, including the time of the last check.
        // After Yes, each listed default must be there without OK having been pressed.
        QCOMPARE(firstDifference(reset ? defaults : stored), QString());
        QCOMPARE(proxyPasswordKept(), reset ? QStringLiteral("not found") : QStringLiteral("found ") + keptPassword);
        QCOMPARE(emitted, reset ? (QStringList{"updateSettings", "restore"}) : QStringList());
        QCOMPARE(FakeRigcore::callCount("setRaylinkInterface"), reset ? 1 : 0);
        if (reset)
            QCOMPARE(appliedInterface(manager), (QStringList{"0.0.0.0", "0.0.0.0", "255.255.255.255"}));
        QCOMPARE(control<QLabel>(dialog, "lastCheckedOnLabel")->text(),
                 reset ? QStringLiteral("Last checked: never") : QStringLiteral("Last checked: 1 day ago"));

        // The controls show what was written; the dialog stays open.
        QVERIFY(dialog.isVisible());
        // From here on each expectation is written in terms of reset: the defaults after Yes, the
        // values of changedSettings after No. That shows both that a reset reloads the open form
        // and that a refusal leaves it alone.
        QCOMPARE(control<QSpinBox>(dialog, "refreshDelaySpinbox")->value(), reset ? 50 : 120);
        QCOMPARE(control<QRadioButton>(dialog, "universeRadioButton")->isChecked(), reset);
        QCOMPARE(control<QRadioButton>(dialog, "channelsRadioButton")->isChecked(), !reset);
        QCOMPARE(control<QCheckBox>(dialog, "sortByIPcheckBox")->isChecked(), !reset);
        QCOMPARE(control<QCheckBox>(dialog, "previousSupplyBlackCheckBox")->isChecked(), !reset);
        QCOMPARE(control<QRadioButton>(dialog, "mDefaultNetworkInterfaceRadio")->isChecked(), reset);
        QCOMPARE(control<QRadioButton>(dialog, "mSelectedNetworkInterfaceRadio")->isChecked(), !reset);
        // Unchecked after the reset, although the reset writes true to check_updates_vdp: the box
        // shows the opposite of its key.
        QCOMPARE(control<QCheckBox>(dialog, "autoCheckForUpdatesCheck")->isChecked(), !reset);
        QCOMPARE(control<QSpinBox>(dialog, "checkForUpdateEveryNDays")->value(), reset ? 14 : 30);
        QCOMPARE(control<QCheckBox>(dialog, "proxyCheckBox")->isChecked(), !reset);
        QCOMPARE(control<QWidget>(dialog, "proxyFrame")->isEnabled(), !reset);
        QCOMPARE(control<QLineEdit>(dialog, "proxyLineEdit")->text().isEmpty(), reset);
        QCOMPARE(control<QLineEdit>(dialog, "usernameLineEdit")->text().isEmpty(), reset);
        QCOMPARE(control<QLineEdit>(dialog, "passwordLineEdit")->text().isEmpty(), reset);
        QCOMPARE(control<QSpinBox>(dialog, "proxyPortSpinBox")->value(), reset ? 8080 : 3128);
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it. Qt Test finds the private slots by name through that meta-object, including the _data
// functions that belong to the tests.
VERDALO_TEST_MAIN(PreferencesDlgTest)
#include "tst_preferencesdlg.moc"
