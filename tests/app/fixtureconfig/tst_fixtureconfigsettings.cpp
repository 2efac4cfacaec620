// The fixture configuration frame's stored editor values on the real form:
// a first run, a save and load of every key, stored values the widgets
// cannot hold, and the reset to defaults.

#include "fixtureconfig/fixtureconfigsettings.h"
#include "formowner.h"
#include "testenvironment.h"
#include "ui_fixtureconfigurationframe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSettings>
#include <QSpinBox>
#include <QtTest>

#include <memory>

namespace {

// Every stored key with the widget it belongs to, as the form names it.
const QList<QPair<QString, QString>> KeyWidgets{
    {"DMX_NUMBER", "dmxSpin"},
    {"AUTO_INCREMENT", "incrementDmxCheckBox"},
    {"INCREMENT_NUMBER", "incrementDmxSpin"},
    {"LIGHT_NUMBER", "lightNumberSpin"},
    {"AUTO_INCREMENT_LIGHT_NUMBER", "incrementLightNumberCheckBox"},
    {"BIT_DEPTH_INDEX", "resolutionCombo"},
    {"NUMBER_CHANNELS_INDEX", "modeCombo"},
    {"HXT_LED_MODE", "ledModeComboBox"},
    {"HXT_CURVE", "dimmingCurveComboBox"},
    {"HXT_SPEED", "hxtTransitionComboBox"},
    {"HXT_RESOLUTION", "hxtResolutionCombo"},
    {"HXT_UNLOCK_TIME", "unlockComboBox"},
    {"G2_LED_SPEED", "g2TransitionComboBox"},
    {"G2_CURVE", "dimmingG2CurveComboBox"},
    {"PELLIS_BASE_LIGHT", "baseLightNumberSpinBox"},
    {"PELLIS_RESOLUTION", "resolutionSpinBox"},
    {"NQ_PELLIS_BASE_LIGHT", "nQPellisLightNumberSpinBox"},
    {"NQ_PELLIS_RESOLUTION", "nQPellisResolutionSpinBox"},
    {"NQ_PELLIS_BRIGHTNESS", "nQPellisBrightnessSpinBox"},
};

// None of these boxes has an entry in KeyWidgets. Their ticks are expected to be neither stored
// nor restored, so after a load they must be clear even if they were ticked before it.
const QStringList ProgramAllBoxes{"allQPellisCheckBox",          "allKDPellisCheckBox",
                                  "programAllResolutionCheckBox", "programAllTalvoModesCheckBox",
                                  "programAllHXTCheckBox",        "programAllG2CheckBox"};

// A widget's value as the settings would hold it: a spin box's value, a
// combo box's index, 1 or 0 for a check box.
int valueOf(const FormOwner& owner, const QString& name)
{
    // The three editor classes do not derive from one another, so at most one cast succeeds and
    // their order is free. A name that finds no widget gives null, fails each cast and ends at
    // qFatal.
    QWidget* widget = owner.findChild<QWidget*>(name);
    if (auto* spin = qobject_cast<QSpinBox*>(widget))
        return spin->value();
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->currentIndex();
    if (auto* check = qobject_cast<QCheckBox*>(widget))
        return check->isChecked() ? 1 : 0;
    // qFatal ends the program, so a misspelt name stops the run here and the -1 cannot be mistaken
    // for a combo box without a selection.
    qFatal("no editor %s", qPrintable(name));
    return -1;
}

// Goes through the widgets' own setters, so a value outside a spin box's range is clamped and the
// change signals are emitted as usual.
void setValueOf(FormOwner& owner, const QString& name, int value)
{
    QWidget* widget = owner.findChild<QWidget*>(name);
    if (auto* spin = qobject_cast<QSpinBox*>(widget))
        spin->setValue(value);
    else if (auto* combo = qobject_cast<QComboBox*>(widget))
        combo->setCurrentIndex(value);
    else if (auto* check = qobject_cast<QCheckBox*>(widget))
        check->setChecked(value != 0);
    else
        qFatal("no editor %s", qPrintable(name));
}

// A value for each editor that is none of the defaults and that each
// widget can hold.
int unusualValue(const FormOwner& owner, const QString& name)
{
    // One below the maximum, and not the maximum itself, because the brightness default of 100 is
    // its maximum: the box gets 99. The DMX address gets 511 and the increment 510. Combo boxes
    // take their last index, and check boxes are ticked.
    QWidget* widget = owner.findChild<QWidget*>(name);
    if (auto* spin = qobject_cast<QSpinBox*>(widget))
        return spin->maximum() - 1;
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->count() - 1;
    return 1;
}

// Precondition: each listed name exists on the form, since the result of the lookup is used
// directly.
void tickProgramAll(FormOwner& owner)
{
    for (const QString& name : ProgramAllBoxes)
        owner.findChild<QCheckBox*>(name)->setChecked(true);
}

// A combo box with items must have one selected, whatever was stored. Boxes without items, such as
// serialCombo on a fresh form, rest at -1 and are left out of the check.
void verifyNoComboWithoutItem(const FormOwner& owner)
{
    for (const QComboBox* combo : owner.findChildren<QComboBox*>()) {
        if (combo->count() > 0)
            QVERIFY2(combo->currentIndex() >= 0, qPrintable(combo->objectName()));
    }
}

} // namespace

// The tests talk to FixtureConfigSettings on one side through a real form and on the other through
// QSettings, so both what is stored and what the widgets show are checked. The store is the state
// the tests share, and init empties it.
class TestFixtureConfigSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A default-constructed QSettings picks its store from these two names, so they have to be set
    // before the first one is made. Otherwise init would clear a store that does not belong to
    // this test.
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("VerdaloTests"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_fixtureconfigsettings"));
    }

    // Qt Test calls this before each test function and each data row, so a value stored by one row
    // cannot serve the next.
    void init() { QSettings().clear(); }

    void firstRun()
    {
        FormOwner owner;
        // A fresh form already shows the defaults, so a load that did nothing would pass. Moving
        // each editor away first means that the load itself must bring the defaults back.
        for (const auto& entry : KeyWidgets)
            setValueOf(owner, entry.second, unusualValue(owner, entry.second));
        tickProgramAll(owner);

        FixtureConfigSettings(owner.ui).load();

        QCOMPARE(owner.ui.dmxSpin->value(), 1);
        QVERIFY(!owner.ui.incrementDmxCheckBox->isChecked());
        QCOMPARE(owner.ui.incrementDmxSpin->value(), 3);
        // The increment can be edited only while auto-increment is ticked, and loading has to
        // bring that state into line with the box.
        QVERIFY(!owner.ui.incrementDmxSpin->isEnabled());
        QCOMPARE(owner.ui.lightNumberSpin->value(), 1);
        QVERIFY(!owner.ui.incrementLightNumberCheckBox->isChecked());
        QCOMPARE(owner.ui.resolutionCombo->currentText(), QStringLiteral("8-bit"));
        QCOMPARE(owner.ui.baseLightNumberSpinBox->value(), 1);
        QCOMPARE(owner.ui.resolutionSpinBox->value(), 1);
        QCOMPARE(owner.ui.nQPellisLightNumberSpinBox->value(), 1);
        QCOMPARE(owner.ui.nQPellisResolutionSpinBox->value(), 1);
        QCOMPARE(owner.ui.nQPellisBrightnessSpinBox->value(), 100);
        for (QComboBox* combo : {owner.ui.modeCombo, owner.ui.ledModeComboBox, owner.ui.dimmingCurveComboBox,
                                 owner.ui.hxtTransitionComboBox, owner.ui.hxtResolutionCombo,
                                 owner.ui.unlockComboBox, owner.ui.g2TransitionComboBox,
                                 owner.ui.dimmingG2CurveComboBox})
            QCOMPARE(combo->currentIndex(), 0);
        for (const QString& name : ProgramAllBoxes)
            QVERIFY2(!owner.findChild<QCheckBox*>(name)->isChecked(), qPrintable(name));
        // Loading writes nothing.
        QVERIFY(QSettings().allKeys().isEmpty());
    }

    void saveAndLoadEveryKey()
    {
        // Holds what each widget really took, read back after setting, so the comparison at the
        // end does not depend on a value the widget may have clamped. The form that saves is gone
        // before the second one is built, and the values can travel only through the store.
        QMap<QString, int> saved;
        {
            FormOwner owner;
            for (const auto& entry : KeyWidgets) {
                setValueOf(owner, entry.second, unusualValue(owner, entry.second));
                saved.insert(entry.second, valueOf(owner, entry.second));
            }
            tickProgramAll(owner);
            FixtureConfigSettings(owner.ui).save();
        }

        QSettings settings;
        QStringList keys;
        for (const auto& entry : KeyWidgets)
            keys << entry.first;
        QStringList stored = settings.allKeys();
        stored.sort();
        keys.sort();
        // Both lists are sorted because allKeys has its own order. Equality works both ways: no
        // key is missing, and none was added, for instance for the ticked program-all boxes.
        QCOMPARE(stored, keys);
        // save is expected to store the flag as "true", while writeDefaults below leaves "0".
        // Loading therefore has to understand both spellings.
        QCOMPARE(settings.value(QStringLiteral("AUTO_INCREMENT")).toString(), QStringLiteral("true"));

        // This form starts at the defaults, with the DMX address at 1 where the saved one is 511,
        // so a match can come only from the load.
        FormOwner owner;
        FixtureConfigSettings(owner.ui).load();
        for (const auto& entry : KeyWidgets)
            QVERIFY2(valueOf(owner, entry.second) == saved.value(entry.second), qPrintable(entry.first));
        QVERIFY(owner.ui.incrementDmxSpin->isEnabled());
        for (const QString& name : ProgramAllBoxes)
            QVERIFY2(!owner.findChild<QCheckBox*>(name)->isChecked(), qPrintable(name));
    }

    // The rows spell out three rules. A combo index that is out of range or not a whole number
    // becomes 0. A spin box number out of range goes to the nearest limit, as 600 becomes 512.
    // Text that is no number gives the default, so "abc" sets the brightness to 100, where -5 sets
    // it to 0.
    void unusableStoredValues_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("expected");

        QTest::newRow("index 7 of a 2-item combo") << "HXT_LED_MODE" << QVariant(7) << 0;
        QTest::newRow("combo index -1") << "HXT_LED_MODE" << QVariant(-1) << 0;
        QTest::newRow("index 7 as text, as a settings file holds it") << "HXT_LED_MODE" << QVariant("7") << 0;
        QTest::newRow("a usable index as text") << "HXT_CURVE" << QVariant("2") << 2;
        QTest::newRow("combo index not a number") << "HXT_LED_MODE" << QVariant("abc") << 0;
        QTest::newRow("a usable combo index") << "HXT_LED_MODE" << QVariant(1) << 1;
        QTest::newRow("unlock time past its items") << "HXT_UNLOCK_TIME" << QVariant(3) << 0;
        QTest::newRow("resolution past its items") << "BIT_DEPTH_INDEX" << QVariant(2) << 0;
        QTest::newRow("mode index -1") << "NUMBER_CHANNELS_INDEX" << QVariant(-1) << 0;
        QTest::newRow("curve as a fraction") << "G2_CURVE" << QVariant("1.5") << 0;
        QTest::newRow("DMX address past 512") << "DMX_NUMBER" << QVariant(600) << 512;
        QTest::newRow("DMX address -1") << "DMX_NUMBER" << QVariant(-1) << 1;
        QTest::newRow("DMX address not a number") << "DMX_NUMBER" << QVariant("abc") << 1;
        QTest::newRow("increment 512") << "INCREMENT_NUMBER" << QVariant(512) << 511;
        QTest::newRow("brightness below 0") << "NQ_PELLIS_BRIGHTNESS" << QVariant(-5) << 0;
        QTest::newRow("brightness not a number") << "NQ_PELLIS_BRIGHTNESS" << QVariant("abc") << 100;
        QTest::newRow("flag not a flag") << "AUTO_INCREMENT" << QVariant("abc") << 0;
        QTest::newRow("flag as text") << "AUTO_INCREMENT" << QVariant("true") << 1;
        QTest::newRow("flag as 0") << "AUTO_INCREMENT_LIGHT_NUMBER" << QVariant(0) << 0;
    }

    void unusableStoredValues()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(int, expected);

        QString widget;
        for (const auto& entry : KeyWidgets) {
            if (entry.first == key)
                widget = entry.second;
        }
        // Guards against a misspelt key in a row, which would otherwise test a widget with no
        // name.
        QVERIFY(!widget.isEmpty());

        QSettings().setValue(key, stored);
        FormOwner owner;
        // The start value must differ from the expected one, or a load that does nothing would
        // pass. For HXT_LED_MODE with 0 expected, the box starts at 1; where 1 is expected, that
        // is the unusual value itself, so it starts at 0.
        const int away = unusualValue(owner, widget) == expected ? 0 : unusualValue(owner, widget);
        setValueOf(owner, widget, away);

        FixtureConfigSettings(owner.ui).load();
        QCOMPARE(valueOf(owner, widget), expected);
        // Checks the whole form, since a bad value under one key must not leave some other combo
        // box without a selection.
        verifyNoComboWithoutItem(owner);
        if (key == QLatin1String("AUTO_INCREMENT"))
            QCOMPARE(owner.ui.incrementDmxSpin->isEnabled(), expected != 0);
    }

    void resetToDefaults()
    {
        {
            FormOwner owner;
            for (const auto& entry : KeyWidgets)
                setValueOf(owner, entry.second, unusualValue(owner, entry.second));
            // Fills the store with unusual values under each key, so the defaults found afterwards
            // must have replaced them.
            FixtureConfigSettings(owner.ui).save();
        }
        // Index 2 is what save already wrote for this three-item box; setting it outright keeps
        // the last checks independent of unusualValue. The reset is expected to leave this key
        // alone.
        QSettings().setValue(QStringLiteral("HXT_UNLOCK_TIME"), 2);

        FixtureConfigSettings::writeDefaults();

        // This is not the list in KeyWidgets: HXT_UNLOCK_TIME is absent because the reset does not
        // write it, and the four BEAMORA keys are written although no widget is listed for them.
        const QList<QPair<QString, QString>> defaults{
            {"DMX_NUMBER", "1"},
            {"AUTO_INCREMENT", "0"},
            {"INCREMENT_NUMBER", "3"},
            {"LIGHT_NUMBER", "1"},
            {"AUTO_INCREMENT_LIGHT_NUMBER", "0"},
            {"BIT_DEPTH_INDEX", "0"},
            {"NUMBER_CHANNELS_INDEX", "0"},
            {"HXT_LED_MODE", "0"},
            {"HXT_CURVE", "0"},
            {"HXT_SPEED", "0"},
            {"HXT_RESOLUTION", "0"},
            {"G2_LED_SPEED", "0"},
            {"G2_CURVE", "0"},
            {"BEAMORA_LED_SPEED", "0"},
            {"BEAMORA_CURVE", "0"},
            {"BEAMORA_FAN_SPEED", "0"},
            {"BEAMORA_PIXEL_SIZE", "1"},
            {"PELLIS_BASE_LIGHT", "1"},
            {"PELLIS_RESOLUTION", "1"},
            {"NQ_PELLIS_BASE_LIGHT", "1"},
            {"NQ_PELLIS_RESOLUTION", "1"},
            {"NQ_PELLIS_BRIGHTNESS", "100"},
        };
        QSettings settings;
        // Starts with the one key that survives from before the reset; the loop adds those the
        // reset writes. The comparison of both sorted lists then catches a key written in excess.
        QStringList expectedKeys{"HXT_UNLOCK_TIME"};
        for (const auto& entry : defaults) {
            QCOMPARE(settings.value(entry.first).toString(), entry.second);
            expectedKeys << entry.first;
        }
        QStringList keys = settings.allKeys();
        keys.sort();
        expectedKeys.sort();
        QCOMPARE(keys, expectedKeys);
        QCOMPARE(settings.value(QStringLiteral("HXT_UNLOCK_TIME")).toInt(), 2);

        FormOwner owner;
        // The stored defaults are also read back through a form: the reset values appear in the
        // widgets, while the unlock time keeps its index of 2.
        FixtureConfigSettings(owner.ui).load();
        QCOMPARE(owner.ui.unlockComboBox->currentIndex(), 2);
        QCOMPARE(owner.ui.dmxSpin->value(), 1);
        QCOMPARE(owner.ui.nQPellisBrightnessSpinBox->value(), 100);
        QVERIFY(!owner.ui.incrementDmxSpin->isEnabled());
    }
};

VERDALO_TEST_MAIN(TestFixtureConfigSettings)
#include "tst_fixtureconfigsettings.moc"
