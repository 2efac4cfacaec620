// The Raylink model classes through the facade, against simulated supplies:
// their device-variable properties (type, initial value, writability,
// order), the replies that fill them with their flags and announcements,
// the ids their writes go to, the models' own rules (protocol of the
// Linkwell controller, news-only announcements of the VMQ supply), the
// converter's script slots, and the fixed fixture answers of the pixel
// supplies.

#include "raylink/kdpellisdevice.h"
#include "raylink/raylinkdevice.h"
#include "rigcore.h"
#include "simulatedrig.h"
#include "sleeprecorder.h"
#include "testenvironment.h"

#include <QtTest>

#include <functional>
#include <limits>

using Verdalo::Testing::ReceivedDatagram;
using Verdalo::Testing::SimulatedRig;
using Verdalo::Testing::SimulatedSupply;
using Verdalo::Testing::SleepRecorder;
using Verdalo::Testing::SupplyConfig;
using ZRRigcore::Rigcore;

namespace {

// The order matters: a value of this enum indexes the table in modelReply() and the names in
// modelName(). A new model needs an entry at the same position in both, a case in variablesOf() if
// it has variables, and a place in AllModels to be covered by the table-driven tests.
enum Model { Plain, Linkwell, Converter, Pellis, NewerPellis, Zvmq, Flarion };

const quint16 SetValueType = 0x0103;
const quint16 GetValueType = 0x0105;
const quint16 BlinkEEReadType = 0x0203;

// What a simulated supply has to present to be discovered as a given model, and the text that
// model must then give for itself. The version texts alone don't decide it: Plain and Zvmq share
// the serial type 0x80.
struct ModelReply
{
    quint32 serialType; // the serial number's top byte, or the converter's upper half
    const char* versionText;
    // %1 stands for the device's name and %2 for its ip; textOfEveryModel() fills both from the
    // live device.
    const char* toStringForm;
};

// The table is static, so the returned reference stays valid for the whole run. The model is used
// as an index without a range check.
const ModelReply& modelReply(Model model)
{
    static const ModelReply replies[] = {
        {0x80, "Simulated supply #RVN-000000-00 R:01", "RaylinkDevice: %1 (%2)"},
        {0x7F, "Linkwell #RVN-004480-00 R:02", "LinkwellG2Device: %1 (%2)"},
        {0xFD5A, "Omni #RVN-004470-00 R:01", "Raylink To DMX Converter : %1 (%2)"},
        {0x65, "Pellis #RVN-004400-00 R:02", "KDPellisDevice: %1 (%2)"},
        {0x64, "Pellis #RVN-004493-00 R:01", "nQKDPellisDevice: %1 (%2)"},
        {0x80, "zVMQ #RVN-004441-00 R:03", "zVMQDevice: %1 (%2)"},
        {0x89, "Flarion #RVN-004490-00 R:07", "MirelFlarion HXT: %1 (%2)"},
    };
    return replies[model];
}

// One device-variable property as the configuration frames see it.
struct Variable
{
    Model model;
    QString name;
    int type;          // QMetaType of the value
    quint32 initial;
    int readId;        // -1: the model has no reply for it
    // Several models write a value under another id than they read it, so the two are kept apart
    // and a test can tell a swapped pair: the converter's num_ports is read under 17 and written
    // under 9.
    int writeId;       // -1: read only
    QString flag;      // empty: no read flag
};

const int NoId = -1;

// Gives the expected variables in the order in which the device must list them, because
// propertiesOfEveryModel() compares the whole list position by position. Plain yields an empty
// list: it adds nothing to the common properties.
QList<Variable> variablesOf(Model model)
{
    const int Real = QMetaType::Double;
    const int Long = QMetaType::LongLong;
    QList<Variable> list;
    switch (model) {
    case Plain:
        break;
    case Linkwell:
        list = {{model, "powerMode", Real, 255, 81, 81, "powerModeQueried"},
                {model, "dmxMode", Real, 255, 80, 80, "dmxModeQueried"},
                {model, "powerTime", Long, 0, 82, 82, "powerTimeQueried"},
                {model, "raylinkVersion", Real, 1, 83, 83, "raylinkVersionQueried"}};
        break;
    case Converter:
        // The flag names follow no single pattern (num_portsQueried, dmxOffsetQueried,
        // raylink_version_Queried). They are looked up as property names, so the spelling has to
        // stay exactly as the device has it.
        list = {{model, "numLights", Real, 170, 601, 601, "numLightsQueried"},
                {model, "num_ports", Real, 16, 17, 9, "num_portsQueried"},
                {model, "dmx_offset", Real, 0, 28, 28, "dmxOffsetQueried"},
                {model, "raylink_version", Real, 1, 600, 600, "raylink_version_Queried"}};
        break;
    case Pellis:
    case NewerPellis:
        list = {{model, "pixel_size", Long, 0, 22, 16, "pixel_size_queried"},
                {model, "base_light_number", Long, 0, 23, 17, "base_light_number_queried"},
                {model, "temp_lower", Long, 0, 9, 2, "temp_lower_queried"},
                {model, "temp_upper", Long, 0, 10, 3, "temp_upper_queried"}};
        // The newer model has all four values of the older one and then three start-up colours,
        // which are writable but have no read flag. They must come last, since the list also
        // states the property order.
        if (model == NewerPellis) {
            list.append(Variable{model, "startup_red", Long, 0, 500, 500, ""});
            list.append(Variable{model, "startup_green", Long, 0, 501, 501, ""});
            list.append(Variable{model, "startup_blue", Long, 0, 502, 502, ""});
        }
        break;
    case Zvmq: {
        const char* names[] = {"current_probe", "driver_temp", "rx_overrun", "rtl_ncr", "rtl_cntr0", "rtl_cntr1",
                               "rtl_cntr2", "driver_output", "temp_lower", "temp_upper", "temp_rate",
                               "max_blink_serials", "data_packet_counter", "fault_flags", "blink_threshold",
                               "psu_voltage", "num_ports"};
        // The ids follow from the position: the first name gets 1, fault_flags as the fourteenth
        // gets 14 and num_ports 17. Inserting a name in the middle shifts the ids of all later
        // ones, and vmqAnnouncesOnlyNews() relies on 14 for fault_flags.
        int id = 0;
        for (const char* name : names)
            list.append(Variable{model, name, Long, 0, ++id, NoId, QString::fromLatin1(name) + "_queried"});
        break;
    }
    // Each entry gives the read id first and then the write id. They are equal for many values,
    // but color_control_mode, for one, is read under 349 and written under 337. Only segmentNum
    // has no write id.
    case Flarion: {
        const struct {
            const char* name;
            int readId;
            int writeId;
        } table[] = {
            {"color_control_mode", 349, 337}, {"segmentNum", 301, NoId},
            {"pixel_per_segment", 302, 302},  {"show_input", 310, 310},
            {"ui_display_timeout", 325, 325}, {"led_speed", 326, 326},
            {"led_curve", 328, 328},          {"ui_flip", 330, 330},
            {"segment_order", 329, 329},      {"dmx_offset", 28, 28},
            {"resolution", 348, 336},         {"fan_speed", 332, 332},
            {"fan_mode", 308, 308},           {"current_show", 327, 327},
            {"fixed_color_red", 312, 312},    {"fixed_color_green", 313, 313},
            {"fixed_color_blue", 314, 314},   {"fixed_color_amber", 315, 315},
            {"fixed_color_white", 316, 316},  {"color_wash_speed", 317, 317},
            {"color_wash_direction", 318, 318}, {"color_wash_saturation", 319, 319},
            {"color_wash_brightness", 311, 311}, {"color_rainbow_brightness", 350, 339},
            {"color_rainbow_speed", 320, 320}, {"color_rainbow_direction", 321, 321},
            {"color_rainbow_saturation", 322, 322}, {"color_rainbow_width", 323, 323},
            {"master_mode", 355, 344},        {"master_mode_output", 352, 341},
            {"send_raylink_version", 353, 342}, {"raylink_num_ports", 354, 343},
            {"dmx_trigger", 357, 346},        {"dmx_trigger_slot", 356, 345},
            {"intensity_channel", 358, 347},
        };
        // The values of this model are unsigned and have no read flags; the empty flag text makes
        // the tests skip their flag checks.
        for (const auto& entry : table)
            list.append(Variable{model, entry.name, QMetaType::UInt, 0, entry.readId, entry.writeId, ""});
        break;
    }
    }
    return list;
}

const QList<Model> AllModels = {Plain, Linkwell, Converter, Pellis, NewerPellis, Zvmq, Flarion};

const char* modelName(Model model)
{
    static const char* names[] = {"plain", "Linkwell", "converter", "Pellis", "newer Pellis", "VMQ", "Flarion"};
    return names[model];
}

// A value as the property holds it.
QVariant asProperty(int type, quint32 value)
{
    // The value arrives as an unsigned 32-bit number and widens without a sign: 0x80000051 becomes
    // 2147483729 both as a double and as a 64-bit integer, never a negative number. The default
    // branch keeps it as an unsigned int.
    switch (type) {
    case QMetaType::Double:
        return QVariant(qreal(value));
    case QMetaType::LongLong:
        return QVariant(qlonglong(value));
    default:
        return QVariant(value);
    }
}

// A read flag as the model presents it: the Linkwell controller's are
// numbers.
QVariant asFlag(Model model, bool on)
{
    // With typed() in the comparison, 1.0 and true are different results, so a Linkwell flag that
    // turned into a bool would fail the tests.
    if (model == Linkwell)
        return QVariant(on ? 1.0 : 0.0);
    return QVariant(on);
}

// Puts the type name in front of the value, such as "double(255)". QVariant's own comparison can
// convert between numeric types, so comparing the texts is what makes a property of the wrong type
// fail.
QString typed(const QVariant& value)
{
    return QStringLiteral("%1(%2)").arg(QString::fromLatin1(value.typeName()), value.toString());
}

using FixtureCall = std::function<bool(Rigcore&, int uid, qint64& output)>;

// A fixture read with an output of type T, which starts at 77 so that an
// untouched output can be told apart.
template <typename T>
FixtureCall readInto(bool (Rigcore::*read)(int, int, quint64, T&))
{
    // The lambda keeps only the member pointer, because it runs later in fixtureAnswers(), long
    // after the data function has returned. It widens the output to qint64 so that reads of
    // different output types fit one test column.
    return [read](Rigcore& facade, int uid, qint64& output) {
        // For bool, 77 turns into true, so an untouched output comes back as 1, not 77. The bool
        // rows expect 0 and therefore still show that the call has written its output.
        T value = T(77);
        const bool result = (facade.*read)(uid, 0, 0x12345678u, value);
        output = qint64(value);
        return result;
    };
}

// Args is deduced from the member pointer and from the values passed, and both have to agree. That
// is why the callers write uchar(1) for an operation taking uchar; a plain 1 would not compile.
template <typename... Args>
FixtureCall call(bool (Rigcore::*operation)(int, int, quint64, Args...), Args... args)
{
    // The arguments are copied into the lambda, since it outlives the call that makes it. These
    // operations have no output, so 77 is stored to let them share the output column with the
    // reads.
    return [=](Rigcore& facade, int uid, qint64& output) {
        output = 77;
        return (facade.*operation)(uid, 0, 0x12345678u, args...);
    };
}

} // namespace

// Both types travel through QVariant in addColumn() and QFETCH(), which needs these declarations.
// They have to stand at global scope and before the first use in the class.
Q_DECLARE_METATYPE(Model)
Q_DECLARE_METATYPE(FixtureCall)

class RaylinkModelsTest : public QObject
{
    Q_OBJECT

    SimulatedRig rig;
    // Filled by freshDevice() as devices are discovered. The pointers are borrowed from the
    // simulator; nothing in this class deletes them.
    QHash<int, SimulatedSupply*> supplyOfUid;
    // The uid of the one device per model that sharedDevice() hands out. Its values, flags and
    // supply configuration carry over from test to test, so a test using it has to set up the
    // state it depends on.
    QHash<Model, int> shared;
    // Counts across all models and forms the low part of the serial number, so no two supplies
    // made here have the same one.
    int devicesMade = 0;

    Rigcore& facade() { return rig.facade(); }

    // A device of the model, discovered now from a supply of its own.
    int freshDevice(Model model)
    {
        const ModelReply& reply = modelReply(model);
        const quint32 number = quint32(++devicesMade);
        // A type of one byte goes into the top byte and a larger one into the upper half. As the
        // third device made, a Linkwell gets 0x7F000003 and a converter 0xFD5A0003.
        const quint32 serial = reply.serialType > 0xFF ? (reply.serialType << 16) | number
                                                        : (reply.serialType << 24) | number;
        const int uid = rig.discover(rig.nextSupply(serial, reply.versionText));
        // The new supply is taken to be the simulator's last one, so this lookup has to follow the
        // discovery directly, before another supply is added. After a failed discovery nothing is
        // registered and the negative uid goes back to the caller.
        if (uid >= 0)
            supplyOfUid.insert(uid, rig.simulator().supply(rig.simulator().supplyCount() - 1));
        return uid;
    }

    // One device of the model for the tests that each touch other values.
    int sharedDevice(Model model)
    {
        // The device is made on first use, so each test row can also run by itself.
        if (!shared.contains(model))
            shared.insert(model, freshDevice(model));
        return shared.value(model);
    }

    // Gives a null pointer for a uid that freshDevice() has not registered. requests() and reply()
    // use the result without a check, so they need a valid uid.
    SimulatedSupply* supplyOf(int uid) { return supplyOfUid.value(uid); }

    // The requests of a type that the device's supply has received, as
    // "id=value" for SetValue and "id" for GetValue.
    QStringList requests(int uid, quint16 type)
    {
        // Only what arrived since the last clearDatagrams() is looked at, and init() clears before
        // every test row. The flush comes first because a datagram just sent may still be on its
        // way. If it fails, the returned text matches no expected list and shows the reason in the
        // test output.
        SimulatedSupply* supply = supplyOf(uid);
        if (!rig.simulator().flush(supply->index()))
            return {QStringLiteral("supply did not answer")};
        QStringList list;
        for (const ReceivedDatagram& datagram : rig.simulator().datagramsReceivedBy(supply->index())) {
            if (datagram.type() != type)
                continue;
            // The id is read at offset 12 and, for SetValue, the 32-bit value at offset 16.
            // Writing 12 to the converter's dmx_offset thus gives "28=12", while a query for it
            // gives "28".
            if (type == SetValueType)
                list << QStringLiteral("%1=%2").arg(datagram.u16At(12)).arg(datagram.u32At(16));
            else
                list << QString::number(datagram.u16At(12));
        }
        return list;
    }

    // The supply answers the variable with the value.
    bool reply(int uid, quint16 id, quint32 value)
    {
        // The entry stays in the supply's configuration, so later queries for the same id get the
        // same value until it is replaced. The value counts as received only once askAndSettle()
        // has returned true.
        supplyOf(uid)->config().variables.insert(id, value);
        return askAndSettle(uid, id);
    }

    // Asks the device for the variable and returns once the answer has been
    // handled.
    bool askAndSettle(int uid, quint16 id)
    {
        // The steps depend on each other: the cast gives null for a missing or different device,
        // getValue() sends the query, and only then is there an answer to settle. The first one
        // that fails makes the result false.
        auto* device = qobject_cast<ZRRigcore::RaylinkDevice*>(facade().device(uid));
        return device && device->getValue(id) && rig.settle(supplyOf(uid));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // When this fails, Qt Test skips all test functions, so none of them has to check that the
        // rig is running.
        QVERIFY2(rig.start(), qPrintable(rig.errorText()));
    }

    // Runs before each data row as well as before each test, so requests() never reports messages
    // from an earlier row. Device state is not reset here.
    void init() { rig.simulator().clearDatagrams(); }

    void propertiesOfEveryModel_data()
    {
        QTest::addColumn<Model>("model");
        QTest::addColumn<QStringList>("names");
        for (Model model : AllModels) {
            QStringList names;
            for (const Variable& variable : variablesOf(model)) {
                names << variable.name;
                if (!variable.flag.isEmpty())
                    names << variable.flag;
            }
            QTest::newRow(modelName(model)) << model << names;
        }
    }

    // Listed after the properties of every Raylink device, in the model's
    // order, each value followed by its flag; values start as the model
    // says, flags unread, and only values with a write id are writable.
    void propertiesOfEveryModel()
    {
        QFETCH(Model, model);
        QFETCH(QStringList, names);

        // This has to be a new device: a shared one may already have been filled by replies, and
        // then neither the initial values nor the unread flags could be seen.
        const int uid = freshDevice(model);
        QVERIFY(uid >= 0);
        const QStringList listed = facade().listDeviceProperties(uid);
        QCOMPARE(listed.mid(0, 2), (QStringList{"name", "serial_number"}));
        QCOMPARE(listed.at(10), QStringLiteral("mac_address"));
        // The first 18 properties are common to all Raylink devices, and the checks above pin
        // three of them. From position 18 the list must match completely: for Linkwell it goes on
        // with powerMode, powerModeQueried, dmxMode and so on, and for Plain nothing may follow.
        QCOMPARE(listed.mid(18), names);

        for (const Variable& variable : variablesOf(model)) {
            QCOMPARE(typed(facade().getDeviceProperty(uid, variable.name)),
                     typed(asProperty(variable.type, variable.initial)));
            QCOMPARE(facade().isDevicePropertyEditable(uid, variable.name), variable.writeId != NoId);
            if (!variable.flag.isEmpty()) {
                QCOMPARE(typed(facade().getDeviceProperty(uid, variable.flag)), typed(asFlag(model, false)));
                QCOMPARE(facade().isDevicePropertyEditable(uid, variable.flag), false);
            }
        }
    }

    void repliesFillTheProperties_data()
    {
        QTest::addColumn<Model>("model");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("readId");
        QTest::addColumn<QString>("flag");
        for (Model model : AllModels) {
            for (const Variable& variable : variablesOf(model)) {
                QTest::addRow("%s %s", modelName(model), qPrintable(variable.name))
                    << model << variable.name << variable.type << variable.readId << variable.flag;
            }
        }
        // The older Pellis supply announces its start-up colours without
        // making them properties.
        for (int i = 0; i < 3; ++i) {
            // The ids are 500 to 502, the same that the newer model uses, so startup_blue is asked
            // for under 502. The empty flag leaves out the flag check.
            const char* names[] = {"startup_red", "startup_green", "startup_blue"};
            QTest::addRow("Pellis %s", names[i]) << Pellis << names[i] << int(QMetaType::LongLong) << 500 + i << "";
        }
    }

    void repliesFillTheProperties()
    {
        QFETCH(Model, model);
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(int, readId);
        QFETCH(QString, flag);

        const int uid = sharedDevice(model);
        QVERIFY(uid >= 0);
        // Above 2^31, so that a signed reading would show.
        const quint32 value = 0x80000000u + quint32(readId);
        // The answer is only prepared here, not requested, because the query itself is under test.
        // Its low part is the read id: id 81 is answered with 2147483729, so a value taken from
        // another variable would not match.
        supplyOf(uid)->config().variables.insert(quint16(readId), value);
        // The signal has two overloads. This one carries the uid, name and value; the one with the
        // uid alone is watched in linkwellVersionDecidesTheProtocol().
        QSignalSpy announced(&facade(), qOverload<int, QString, QVariant>(&Rigcore::updatedDevice));

        // The facade asks under the read id of the model's value.
        QVERIFY(facade().queryDeviceVariable(uid, name));
        // Exactly one query may go out. Its arrival at the supply does not mean that the answer
        // has been handled, which is why the checks on the announcement wait for settle().
        QCOMPARE(requests(uid, GetValueType), QStringList{QString::number(readId)});
        QVERIFY(rig.settle(supplyOf(uid)));

        QCOMPARE(announced.count(), 1);
        QCOMPARE(announced.first().at(0).toInt(), uid);
        QCOMPARE(announced.first().at(1).toString(), name);
        QCOMPARE(typed(announced.first().at(2)), typed(asProperty(type, value)));
        // The meta object is asked directly because a name can be queried and announced without
        // being a property. In these rows that holds only for the start-up colours of the older
        // Pellis.
        const bool isProperty = facade().device(uid)->metaObject()->indexOfProperty(qPrintable(name)) >= 0;
        QCOMPARE(isProperty, model != Pellis || !name.startsWith(QLatin1String("startup")));
        if (isProperty)
            QCOMPARE(typed(facade().getDeviceProperty(uid, name)), typed(asProperty(type, value)));
        if (!flag.isEmpty())
            QCOMPARE(typed(facade().getDeviceProperty(uid, flag)), typed(asFlag(model, true)));
    }

    void unknownVariablesAreIgnored()
    {
        for (Model model : AllModels) {
            const int uid = sharedDevice(model);
            QSignalSpy announced(&facade(), qOverload<int, QString, QVariant>(&Rigcore::updatedDevice));
            // None of these ids is in the tables above. Some lie right beside known ones, such as
            // 18 after the VMQ supply's last id 17, and 499 before the start-up colours. The
            // answer must be handled without any announcement.
            for (quint16 id : {quint16(0), quint16(18), quint16(499), quint16(603), quint16(0xFFFE)})
                QVERIFY(reply(uid, id, 1));
            QCOMPARE(announced.count(), 0);
        }
    }

    void writesGoToTheWriteIds_data()
    {
        QTest::addColumn<Model>("model");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QStringList>("sent");
        for (Model model : AllModels) {
            for (const Variable& variable : variablesOf(model)) {
                // The value is the read id plus 1000 but goes out under the write id, so a mix-up
                // of the two shows: num_ports expects "9=1017" and pixel_size "16=1022". A
                // read-only variable expects nothing to be sent.
                const QStringList sent = variable.writeId == NoId
                    ? QStringList{}
                    : QStringList{QStringLiteral("%1=%2").arg(variable.writeId).arg(variable.readId + 1000)};
                QTest::addRow("%s %s", modelName(model), qPrintable(variable.name))
                    << model << variable.name << asProperty(variable.type, quint32(variable.readId + 1000)) << sent;
            }
        }
        // Numbers are cut to whole ones; the device keeps 32 bits.
        QTest::newRow("fraction") << Converter << "dmx_offset" << QVariant(12.9) << QStringList{"28=12"};
        // -1.5 is cut toward zero to -1, whose low 32 bits read as unsigned are 4294967295.
        // Rounding down to -2 would give 4294967294 and fail.
        QTest::newRow("negative fraction") << Converter << "dmx_offset" << QVariant(-1.5) << QStringList{"28=4294967295"};
        // 0x100000007 has one bit above the low 32, and dropping it leaves 7.
        QTest::newRow("past 32 bits") << Linkwell << "powerTime" << QVariant(qlonglong(0x100000007ll))
                                      << QStringList{"82=7"};
        // 1e30 fits no 64-bit integer, and a plain cast of it would be undefined in C++. The
        // expected number is the low half of the largest signed 64-bit value, 0x7FFFFFFFFFFFFFFF.
        QTest::newRow("past 64 bits") << Linkwell << "powerMode" << QVariant(1e30) << QStringList{"81=4294967295"};
        // Not a number has no whole part either, and 0 has to be sent for it.
        QTest::newRow("not a number") << Converter << "numLights"
                                      << QVariant(std::numeric_limits<double>::quiet_NaN()) << QStringList{"601=0"};
        QTest::newRow("text of a number") << Pellis << "pixel_size" << QVariant(QStringLiteral("42"))
                                          << QStringList{"16=42"};
    }

    // A write sends the value and clears the flag; the property keeps the
    // value read before until the device reports the new one.
    void writesGoToTheWriteIds()
    {
        QFETCH(Model, model);
        QFETCH(QString, name);
        QFETCH(QVariant, written);
        QFETCH(QStringList, sent);

        const int uid = sharedDevice(model);
        QVERIFY(uid >= 0);
        // Finds the ids and the flag that belong to the row's name. The empty Variable at the end
        // only satisfies the return type, since each row uses a name from its model's list.
        const Variable variable = [&] {
            for (const Variable& v : variablesOf(model)) {
                if (v.name == name)
                    return v;
            }
            return Variable{};
        }();
        // Brings the shared device to a known state: the value is 3, which no row writes, and the
        // flag is set, so both an early change of the property and the clearing of the flag can be
        // noticed.
        QVERIFY(reply(uid, quint16(variable.readId), 3));
        const QVariant before = facade().getDeviceProperty(uid, name);
        rig.simulator().clearDatagrams();

        // The return value has to agree with what is sent: true with one SetValue, false with
        // none.
        QCOMPARE(facade().setDeviceProperty(uid, name, written), !sent.isEmpty());
        QCOMPARE(requests(uid, SetValueType), sent);
        QCOMPARE(typed(facade().getDeviceProperty(uid, name)), typed(before));
        if (!variable.flag.isEmpty()) {
            // A property that cannot be written keeps its flag.
            QCOMPARE(typed(facade().getDeviceProperty(uid, variable.flag)), typed(asFlag(model, sent.isEmpty())));
        }
    }

    void flagsCannotBeWritten()
    {
        const int uid = sharedDevice(Converter);
        // The flag belongs to num_ports, which is writable itself, so this also shows that a write
        // to the flag is not passed on as a write to the value.
        QVERIFY(!facade().setDeviceProperty(uid, "num_portsQueried", true));
        QCOMPARE(requests(uid, SetValueType), QStringList{});
    }

    void linkwellVersionDecidesTheProtocol_data()
    {
        QTest::addColumn<bool>("byWrite");
        QTest::addColumn<QVariant>("version");
        QTest::addColumn<uint>("protocol");
        // Only version 2 leads to protocol 2; the other versions tried, below and above it, lead
        // to 1. The cut to a whole number comes first, so 2.7 counts as 2.
        QTest::newRow("reply 2") << false << QVariant(2u) << 2u;
        QTest::newRow("reply 5") << false << QVariant(5u) << 1u;
        QTest::newRow("reply 1") << false << QVariant(1u) << 1u;
        QTest::newRow("write 2") << true << QVariant(2.0) << 2u;
        QTest::newRow("write 2.7, sent as 2") << true << QVariant(2.7) << 2u;
        QTest::newRow("write 3") << true << QVariant(3.0) << 1u;
    }

    void linkwellVersionDecidesTheProtocol()
    {
        QFETCH(bool, byWrite);
        QFETCH(QVariant, version);
        QFETCH(uint, protocol);

        const int uid = freshDevice(Linkwell);
        QVERIFY(uid >= 0);
        // Start from the other protocol.
        QVERIFY(reply(uid, 83, protocol == 2 ? 1 : 2));
        // Confirms the starting point, so the later check can't pass merely because the protocol
        // was already right. A row expecting 2 starts with a reply of 1 and protocol 1.
        QCOMPARE(facade().getDeviceProperty(uid, "protocol_version").toUInt(), protocol == 2 ? 1u : 2u);

        // Both spies are made after the preparing reply, so its announcement is not counted.
        QSignalSpy announced(&facade(), qOverload<int, QString, QVariant>(&Rigcore::updatedDevice));
        QSignalSpy changed(&facade(), qOverload<int>(&Rigcore::updatedDevice));
        if (byWrite) {
            QVERIFY(facade().setDeviceProperty(uid, "raylinkVersion", version));
            // At once, before the controller confirms anything.
            QCOMPARE(facade().getDeviceProperty(uid, "protocol_version").toUInt(), protocol);
            QCOMPARE(facade().getDeviceProperty(uid, "raylinkVersionQueried"), QVariant(0.0));
            // A write is not an announcement; updatedDevice with a name and value comes only when
            // the controller reports the version.
            QCOMPARE(announced.count(), 0);
        } else {
            QVERIFY(reply(uid, 83, version.toUInt()));
            QCOMPARE(facade().getDeviceProperty(uid, "protocol_version").toUInt(), protocol);
            QCOMPARE(facade().getDeviceProperty(uid, "raylinkVersion"), QVariant(version.toDouble()));
            QCOMPARE(facade().getDeviceProperty(uid, "raylinkVersionQueried"), QVariant(1.0));
            QCOMPARE(announced.count(), 1);
            QCOMPARE(announced.first().at(1).toString(), QStringLiteral("raylinkVersion"));
        }
        QCOMPARE(changed.count(), 0); // the protocol changes without a signal of its own
    }

    void converterOutputCountIsReadUnderAnotherId()
    {
        const int uid = freshDevice(Converter);
        QVERIFY(uid >= 0);
        QVERIFY(facade().setDeviceProperty(uid, "num_ports", 8));
        QCOMPARE(requests(uid, SetValueType), QStringList{"9=8"});
        // This device has not yet reported its count, so the property still shows the initial 16
        // rather than the 8 just written.
        QCOMPARE(facade().getDeviceProperty(uid, "num_ports"), QVariant(16.0));
        // The simulated converter keeps what it was sent under 9; it
        // reports its count under 17.
        QVERIFY(reply(uid, 17, 8));
        QCOMPARE(facade().getDeviceProperty(uid, "num_ports"), QVariant(8.0));
        // The log covers the test from its start, so this also shows that neither the discovery
        // nor the write asks for a variable on its own; the one query comes from reply().
        QCOMPARE(requests(uid, GetValueType), QStringList{"17"});
    }

    void pellisPixelSizeIsWrittenAndReadUnderTwoIds()
    {
        const int uid = freshDevice(Pellis);
        QVERIFY(uid >= 0);
        QVERIFY(facade().setDeviceProperty(uid, "pixel_size", 4));
        // Asked right after the write, without waiting for an answer. Only the ids matter here,
        // and requests() lists writes and queries separately, so their order is not checked.
        QVERIFY(facade().queryDeviceVariable(uid, "pixel_size"));
        QCOMPARE(requests(uid, SetValueType), QStringList{"16=4"});
        QCOMPARE(requests(uid, GetValueType), QStringList{"22"});
    }

    void vmqAnnouncesOnlyNews()
    {
        const int uid = freshDevice(Zvmq);
        QVERIFY(uid >= 0);
        QSignalSpy announced(&facade(), qOverload<int, QString, QVariant>(&Rigcore::updatedDevice));
        // Gives the last announcement as "name=value", or an empty text when there has been none,
        // so a missing signal fails the comparison instead of reading past an empty list.
        const auto lastAnnounced = [&] {
            return announced.isEmpty() ? QString()
                                       : QStringLiteral("%1=%2").arg(announced.last().at(1).toString(),
                                                                     announced.last().at(2).toString());
        };

        // No fault flags: 0, the same as before any reply, yet read now.
        QVERIFY(reply(uid, 14, 0));
        // A reply is news when the value differs or has not been read before. The replies 0, 3, 3,
        // 0 therefore give counts of 1, 2, 2 and 3: the first 0 counts because the flag was still
        // unset, and only the repeated 3 is silent.
        QCOMPARE(announced.count(), 1);
        QCOMPARE(lastAnnounced(), QStringLiteral("fault_flags=0"));
        QCOMPARE(facade().getDeviceProperty(uid, "fault_flags_queried"), QVariant(true));

        QVERIFY(reply(uid, 14, 3));
        QCOMPARE(announced.count(), 2);
        QCOMPARE(lastAnnounced(), QStringLiteral("fault_flags=3"));

        QVERIFY(reply(uid, 14, 3));
        QCOMPARE(announced.count(), 2);
        QVERIFY(reply(uid, 14, 0));
        QCOMPARE(announced.count(), 3);
        QCOMPARE(facade().getDeviceProperty(uid, "fault_flags"), QVariant(qlonglong(0)));
    }

    void flarionAnnouncesEveryReply()
    {
        const int uid = freshDevice(Flarion);
        QVERIFY(uid >= 0);
        QSignalSpy announced(&facade(), qOverload<int, QString, QVariant>(&Rigcore::updatedDevice));
        QVERIFY(reply(uid, 326, 7));
        // The supply still has 7 configured, so the second answer is identical to the first.
        // Unlike the VMQ supply, this model must announce it again.
        QVERIFY(askAndSettle(uid, 326));
        QCOMPARE(announced.count(), 2);
        for (const QList<QVariant>& signal : qAsConst(announced))
            QCOMPARE(signal, (QList<QVariant>{uid, QStringLiteral("led_speed"), 7u}));
    }

    void converterScriptSlots_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("readId");
        QTest::addColumn<int>("writeId");
        // The names are the middle part of the slot names, as in getNumlights and setNumlights.
        // Slots are found by exact spelling, so the small l has to stay although the property is
        // called numLights.
        QTest::newRow("Numlights") << "Numlights" << 601 << 601;
        QTest::newRow("NumPorts") << "NumPorts" << 17 << 9;
        QTest::newRow("DMXOffset") << "DMXOffset" << 28 << 28;
        QTest::newRow("RaylinkVersion") << "RaylinkVersion" << 600 << 600;
    }

    void converterScriptSlots()
    {
        QFETCH(QString, value);
        QFETCH(int, readId);
        QFETCH(int, writeId);

        const int uid = freshDevice(Converter);
        QVERIFY(uid >= 0);
        QObject* device = facade().device(uid);
        // A slot that doesn't exist also gives false here, because the result of invokeMethod() is
        // dropped. Each check for false therefore needs an earlier one for true on the same slot
        // to mean anything.
        const auto invokeBool = [&](const QString& slot) {
            bool result = false;
            QMetaObject::invokeMethod(device, qPrintable(slot), Q_RETURN_ARG(bool, result));
            return result;
        };

        QVERIFY(reply(uid, quint16(readId), 40));
        qreal read = 0;
        QVERIFY(QMetaObject::invokeMethod(device, qPrintable("get" + value), Q_RETURN_ARG(qreal, read)));
        QCOMPARE(read, 40.0);
        QVERIFY(invokeBool("get" + value + "Queried"));
        QVERIFY(QMetaObject::invokeMethod(device, qPrintable("clear" + value + "Queried")));
        QVERIFY(!invokeBool("get" + value + "Queried"));

        // The flag has just been cleared by its own slot. A new reply sets it again, so the last
        // check can show that the set slot clears it as well.
        QVERIFY(reply(uid, quint16(readId), 41));
        QVERIFY(invokeBool("get" + value + "Queried"));
        bool sent = false;
        QVERIFY(QMetaObject::invokeMethod(device, qPrintable("set" + value), Q_RETURN_ARG(bool, sent),
                                          Q_ARG(qreal, 12.0)));
        QVERIFY(sent);
        // The row for NumPorts expects "9=12" here, although its value was read under 17.
        QCOMPARE(requests(uid, SetValueType), QStringList{QStringLiteral("%1=12").arg(writeId)});
        QVERIFY(!invokeBool("get" + value + "Queried"));
    }

    void writeWithoutEndpointFailsAndClearsTheFlag()
    {
        // Made directly rather than discovered, so it has no supply to send to, and the reply is
        // handed in by a plain call. The failed write still clears the flag but leaves the value
        // at 5, so the caller sees that the value needs reading again.
        ZRRigcore::KDPellisDevice device(this);
        device.handleGetValueReply(22, 5);
        QVERIFY(device.pixelSizeQueried());
        QVERIFY(!device.setPixelSize(6));
        QVERIFY(!device.pixelSizeQueried());
        QCOMPARE(device.pixelSize(), qlonglong(5));
    }

    void textOfEveryModel()
    {
        for (Model model : AllModels) {
            const int uid = sharedDevice(model);
            QObject* device = facade().device(uid);
            QString text;
            // Called by name because the device is held as a plain QObject. The result must come
            // from the model's own toString, since each row of the reply table has a different
            // text.
            QVERIFY(QMetaObject::invokeMethod(device, "toString", Q_RETURN_ARG(QString, text)));
            QCOMPARE(text, QString::fromLatin1(modelReply(model).toStringForm)
                               .arg(facade().getDeviceProperty(uid, "name").toString(),
                                    facade().getDeviceProperty(uid, "ip").toString()));
        }
    }

    void fixtureAnswers_data()
    {
        QTest::addColumn<Model>("model");
        QTest::addColumn<FixtureCall>("operation");
        QTest::addColumn<bool>("result");
        QTest::addColumn<qint64>("output");
        QTest::addColumn<QStringList>("sent");

        using R = Rigcore;
        const QStringList nothing;
        // Expected requests are written as fixtureAnswers() formats them, "EERead" and two small
        // hex digits; other spellings never match.
        const QStringList eeprom05{"EERead 05"};
        // The rows fall into four kinds: reads refused with a fixed output, reads that ask the
        // fixture, writes accepted without sending anything, and operations that fail. A true
        // result with 77 left in the output means that the request went out but the call did not
        // fill the output.
        for (Model model : {Pellis, NewerPellis, Zvmq}) {
            const bool vmq = model == Zvmq;
            const char* m = modelName(model);
            // The models differ here: the two Pellis supplies ask the fixture, while the VMQ
            // supply refuses and sets the output to 0.
            QTest::addRow("%s firmware version", m) << model << readInto<quint16>(&R::fixtureReadFirmwareVersion)
                                                    << !vmq << qint64(vmq ? 0 : 77) << (vmq ? nothing : eeprom05);
            QTest::addRow("%s DMX address", m) << model << readInto<quint16>(&R::fixtureReadDMXAddress) << false
                                               << qint64(0) << nothing;
            QTest::addRow("%s multi-channel mode", m) << model << readInto<bool>(&R::fixtureReadMultiChMode) << false
                                                      << qint64(0) << nothing;
            QTest::addRow("%s 16-bit mode", m) << model << readInto<bool>(&R::fixtureRead16BitMode) << false
                                               << qint64(0) << nothing;
            QTest::addRow("%s LpFIR", m) << model << readInto<bool>(&R::fixtureReadLpFIREnable) << false << qint64(0)
                                         << nothing;
            // The refused output differs by model, -1 for the VMQ supply and 0 for the Pellis
            // ones, so the value can't be shared between them.
            QTest::addRow("%s temperature mode", m) << model << readInto<int>(&R::fixtureReadTemperatureMode) << false
                                                    << qint64(vmq ? -1 : 0) << nothing;
            QTest::addRow("%s channel count", m) << model << readInto<uchar>(&R::fixtureReadNumChannels) << false
                                                 << qint64(0xFF) << nothing;
            QTest::addRow("%s LED mode", m) << model << readInto<uchar>(&R::fixtureReadLEDmode) << false
                                            << qint64(0xFF) << nothing;
            QTest::addRow("%s fixed red", m) << model << readInto<uchar>(&R::fixtureReadFixedRed) << false
                                             << qint64(0xFF) << nothing;
            QTest::addRow("%s fixed white", m) << model << readInto<uchar>(&R::fixtureReadFixedWhite) << false
                                               << qint64(0xFF) << nothing;
            QTest::addRow("%s dim curve", m) << model << readInto<uchar>(&R::fixtureReadDimCurveType) << false
                                             << qint64(0xFF) << nothing;
            QTest::addRow("%s LED speed", m) << model << readInto<uchar>(&R::fixtureReadLEDspeed) << false
                                             << qint64(0xFF) << nothing;
            // The reverse of the firmware version: here the VMQ supply asks the fixture and the
            // Pellis supplies refuse with 0xFF.
            QTest::addRow("%s UI unlock time", m) << model << readInto<uchar>(&R::fixtureReadUiUnlockTime) << vmq
                                                  << qint64(vmq ? 77 : 0xFF)
                                                  << (vmq ? QStringList{"EERead cb"} : nothing);
            QTest::addRow("%s start-up red read", m) << model << readInto<uchar>(&R::fixtureReadStartupRed) << true
                                                     << qint64(77) << QStringList{"EERead 43"};
            // True here means only that the call was accepted, since no message may reach the
            // supply.
            QTest::addRow("%s DMX address written", m) << model << call(&R::fixtureProgramDMXAddress, 10) << true
                                                       << qint64(77) << nothing;
            QTest::addRow("%s fixed blue written", m) << model << call(&R::fixtureProgramFixedBlue, uchar(1)) << true
                                                      << qint64(77) << nothing;
            QTest::addRow("%s LED speed written", m) << model << call(&R::fixtureProgramLEDspeed, uchar(1)) << true
                                                     << qint64(77) << nothing;
            QTest::addRow("%s reset", m) << model << call(&R::fixtureReset) << true << qint64(77) << nothing;
            QTest::addRow("%s identify", m) << model << call(&R::identifyFixture) << true << qint64(77) << nothing;
            QTest::addRow("%s factory settings", m) << model << call(&R::fixtureResetToFactorySettings) << false
                                                    << qint64(77) << nothing;
            // Kept from every Raylink device, and without a programmer they
            // fail.
            QTest::addRow("%s start-up red written", m) << model << call(&R::fixtureProgramStartupRed, uchar(1))
                                                        << false << qint64(77) << nothing;
            QTest::addRow("%s sector saved", m) << model << call(&R::fixtureSaveSector, uchar(0)) << false
                                                << qint64(77) << nothing;
        }
        // The other models keep the Raylink device's: a read asks the fixture.
        for (Model model : {Plain, Linkwell, Converter, Flarion}) {
            // The same read that the pixel supplies refuse with a fixed value, so these rows show
            // that the refusal belongs to those models alone.
            QTest::addRow("%s temperature mode", modelName(model))
                << model << readInto<int>(&R::fixtureReadTemperatureMode) << true << qint64(77)
                << QStringList{"EERead 6c"};
        }
    }

    // Each supply is asked to enter advanced mode first, which the pixel
    // supplies accept without sending anything.
    void fixtureAnswers()
    {
        QFETCH(Model, model);
        QFETCH(FixtureCall, operation);
        QFETCH(bool, result);
        QFETCH(qint64, output);
        QFETCH(QStringList, sent);

        SleepRecorder sleeps;
        const int uid = sharedDevice(model);
        QVERIFY(uid >= 0);
        SimulatedSupply* supply = supplyOf(uid);
        // Only these three models are asked to enter advanced mode; for the others the operation
        // runs without it. The log is cleared afterwards, so only the operation's own messages are
        // compared.
        const bool pixelSupply = model == Pellis || model == NewerPellis || model == Zvmq;
        if (pixelSupply)
            QVERIFY(facade().fixtureEnterAdvancedMode(uid, 0));
        rig.simulator().clearDatagrams();

        qint64 actual = 0;
        QCOMPARE(operation(facade(), uid, actual), result);
        QCOMPARE(actual, output);
        // The operation may return before its datagram has arrived, so without the flush the list
        // could still be empty.
        QVERIFY(rig.simulator().flush(supply->index()));
        QStringList requests;
        for (const ReceivedDatagram& datagram : rig.simulator().datagramsReceivedBy(supply->index())) {
            // The 16-bit number at offset 16 is written as two hex digits, so 0x6c gives "EERead
            // 6c". A message of another type appears as "type" with four digits, such as "type
            // 0103", so an unexpected one fails the comparison and names itself.
            if (datagram.type() == BlinkEEReadType)
                requests << QStringLiteral("EERead %1").arg(datagram.u16At(16), 2, 16, QLatin1Char('0'));
            else
                requests << QStringLiteral("type %1").arg(datagram.type(), 4, 16, QLatin1Char('0'));
        }
        QCOMPARE(requests, sent);
    }
};

// The test class with its Q_OBJECT is defined in this .cpp, so the moc output has to be included
// after it; without that, its slots and meta object would be missing when linking.
VERDALO_TEST_MAIN(RaylinkModelsTest)
#include "tst_raylinkmodels.moc"
