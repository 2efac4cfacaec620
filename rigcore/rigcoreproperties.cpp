// Reading, writing and listing the named properties of devices, outputs and
// fixtures, and asking a Raylink device for one of its device variables.

#include "rigcore.h"

#include "device.h"
#include "fixture.h"
#include "port.h"
#include "raylink/raylinkdevice.h"
#include "rigcorelogging.h"

#include <QMetaObject>
#include <QMetaProperty>

namespace ZRRigcore {

namespace {

// One row of the table that queryDeviceVariable scans from the top, so rows need not be sorted by
// name or id.
struct DeviceVariableName
{
    // Goes through tr() before it is compared, so with a translation loaded the caller has to pass
    // the translated text.
    const char* name;
    quint16 id;
};

// Read ids of the device variables, by the property name that announces them.
// The first equal name wins.
const DeviceVariableName deviceVariableNames[] = {
    {"current_probe", 1},        {"driver_temp", 2},           {"rx_overrun", 3},
    {"rtl_ncr", 4},              {"rtl_cntr0", 5},             {"rtl_cntr1", 6},
    {"rtl_cntr2", 7},            {"driver_output", 8},         {"temp_lower", 9},
    {"temp_upper", 10},          {"temp_rate", 11},            {"max_blink_serials", 12},
    {"data_packet_counter", 13}, {"fault_flags", 14},          {"blink_threshold", 15},
    {"psu_voltage", 16},         {"num_ports", 17},            {"base_light_number", 23},
    {"pixel_size", 22},          {"startup_red", 500},         {"startup_green", 501},
    {"startup_blue", 502},       {"powerMode", 81},            {"dmxMode", 80},
    {"powerTime", 82},           {"raylinkVersion", 83},       {"pixel_per_segment", 302},
    {"segmentNum", 301},         {"show_input", 310},          {"ui_display_timeout", 325},
    {"led_speed", 326},          {"led_curve", 328},           {"ui_flip", 330},
    {"segment_order", 329},      {"dmx_offset", 28},           {"current_show", 327},
    {"fixed_color_red", 312},    {"fixed_color_green", 313},   {"fixed_color_blue", 314},
    {"fixed_color_amber", 315},  {"fixed_color_white", 316},   {"color_wash_speed", 317},
    {"color_wash_direction", 318}, {"color_wash_saturation", 319}, {"color_wash_brightness", 311},
    {"color_rainbow_brightness", 350}, {"color_rainbow_speed", 320}, {"color_rainbow_direction", 321},
    {"color_rainbow_saturation", 322}, {"color_rainbow_width", 323}, {"fan_speed", 332},
    {"fan_mode", 308},           {"resolution", 348},          {"color_control_mode", 349},
    {"master_mode", 355},        {"master_mode_output", 352},  {"send_raylink_version", 353},
    {"raylink_num_ports", 354},  {"dmx_trigger", 357},         {"dmx_trigger_slot", 356},
    {"intensity_channel", 358},  {"raylink_version", 600},     {"numLights", 601},
};

// Shared by the device, output and fixture getters; label is the getter's name, for the log line.
// QObject::property also finds dynamic properties, so a name the class never declared can still
// return a value.
QVariant readProperty(const QObject* object, const QString& name, const char* label)
{
    // The byte array from toLatin1 is a temporary that lives until the end of this statement,
    // which is long enough for the lookup but not for keeping the pointer.
    const QVariant value = object->property(name.toLatin1().constData());
    if (!value.isValid())
        qCDebug(lcRigcore).nospace().noquote() << label << ": unknown property: " << name;
    return value;
}

} // namespace

// An unknown uid and an unknown property both give an invalid QVariant; only the debug log tells
// them apart.
QVariant Rigcore::getDeviceProperty(int uid, const QString& name)
{
    Device* dev = getDevice(uid);
    if (!dev) {
        qCDebug(lcRigcore).nospace().noquote() << "getDeviceProperty " << name << " : NULL object for uid: " << uid;
        return QVariant();
    }
    return readProperty(dev, name, "getDeviceProperty");
}

// The result is that of QObject::setProperty: true when the class declares the property and the
// value could be converted and set. For an undeclared name Qt stores the value as a dynamic
// property and still returns false, and getDeviceProperty would then read that value back.
bool Rigcore::setDeviceProperty(int uid, const QString& name, const QVariant& value)
{
    Device* dev = getDevice(uid);
    if (!dev) {
        qCDebug(lcRigcore).nospace().noquote() << "setDeviceProperty: NULL object for uid: " << uid;
        return false;
    }
    return dev->setProperty(name.toLatin1().constData(), value);
}

// False covers an unknown uid as well as a property that is unknown or read-only.
bool Rigcore::isDevicePropertyEditable(int uid, const QString& name)
{
    Device* dev = getDevice(uid);
    if (!dev) {
        qCDebug(lcRigcore).nospace().noquote() << "isDevicePropertyEditable: NULL object for uid: " << uid;
        return false;
    }
    return isPropertyEditable(dev, name);
}

QVariant Rigcore::getOutputProperty(int uid, int outputIndex, const QString& name)
{
    Port* port = getOutputByIndex(uid, outputIndex);
    if (!port) {
        qCDebug(lcRigcore).nospace().noquote() << "getOutputProperty: NULL object for uid: " << uid
                                     << ", outputIndex: " << outputIndex;
        return QVariant();
    }
    return readProperty(port, name, "getOutputProperty");
}

// Follows the same QObject::setProperty rules as setDeviceProperty, so false does not prove that
// nothing was stored: an undeclared name leaves a dynamic property on the port.
bool Rigcore::setOutputProperty(int uid, int outputIndex, const QString& name, const QVariant& value)
{
    Port* port = getOutputByIndex(uid, outputIndex);
    if (!port) {
        qCDebug(lcRigcore).nospace().noquote() << "setOutputProperty: NULL object for uid: " << uid
                                     << ", outputIndex: " << outputIndex;
        return false;
    }
    return port->setProperty(name.toLatin1().constData(), value);
}

bool Rigcore::isOutputPropertyEditable(int uid, int outputIndex, const QString& name)
{
    Port* port = getOutputByIndex(uid, outputIndex);
    if (!port) {
        qCDebug(lcRigcore).nospace().noquote() << "isOutputPropertyEditable: NULL object for uid: " << uid
                                     << ", outputIndex: " << outputIndex;
        return false;
    }
    return isPropertyEditable(port, name);
}

QVariant Rigcore::getFixtureProperty(int uid, int outputIndex, quint64 sn, const QString& name)
{
    Fixture* fixture = getFixtureBySN(uid, outputIndex, sn);
    if (!fixture) {
        // The serial is logged in hexadecimal here, while isFixturePropertyEditable logs it in
        // decimal; keep that in mind when matching the two lines.
        qCDebug(lcRigcore).nospace().noquote() << "getFixtureProperty: NULL object for uid:" << uid
                                     << "  outputIndex:" << outputIndex << "  sn:" << QString::number(sn, 16);
        return QVariant();
    }
    return readProperty(fixture, name, "getFixtureProperty");
}

bool Rigcore::isFixturePropertyEditable(int uid, int outputIndex, quint64 sn, const QString& name)
{
    Fixture* fixture = getFixtureBySN(uid, outputIndex, sn);
    if (!fixture) {
        qCDebug(lcRigcore).nospace().noquote() << "isFixturePropertyEditable: NULL object for uid:" << uid
                                     << "  outputIndex:" << outputIndex << "  sn:" << sn;
        return false;
    }
    return isPropertyEditable(fixture, name);
}

// Decides from the class's meta-object, not from the object's current values. A dynamic property
// therefore counts as unknown here even though readProperty can return it, and a property that can
// be written but not read counts as not editable.
bool Rigcore::isPropertyEditable(const QObject* object, const QString& name)
{
    const QMetaObject* meta = object ? object->metaObject() : nullptr;
    if (!meta) {
        qCDebug(lcRigcore) << "isPropertyEditable: NULL meta-object";
        return false;
    }
    const int index = meta->indexOfProperty(name.toLatin1().constData());
    if (index < 0) {
        qCDebug(lcRigcore).nospace().noquote() << "isPropertyEditable: unknown property: " << name;
        return false;
    }
    const QMetaProperty property = meta->property(index);
    if (!property.isReadable()) {
        qCDebug(lcRigcore).nospace().noquote() << "isPropertyEditable: invalid property: " << name;
        return false;
    }
    return property.isWritable();
}

// Appends the readable property names from stopClass down to the class of meta, base class first.
// For a class X derived directly from Device, with Device as stopClass, the call for X first
// recurses to Device, which matches and goes no higher; Device's names are appended, then X's.
// QObject's own objectName is thus left out. If stopClass is not among the ancestors, the
// recursion runs past QObject to a null meta-object, logs that, and the list includes QObject's
// properties too.
void Rigcore::appendPropertiesUpToClass(QStringList& list, const QMetaObject* meta, const QString& stopClass)
{
    if (!meta) {
        qCDebug(lcRigcore) << "appendPropertiesUpToClass: NULL meta-object";
        return;
    }
    if (QLatin1String(meta->className()) != stopClass)
        appendPropertiesUpToClass(list, meta->superClass(), stopClass);
    // propertyCount includes inherited properties and propertyOffset is the index of the first one
    // this class declares. With 5 inherited and 3 own properties the loop covers 5 to 7, so no
    // class repeats its base's names.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.isReadable())
            list.append(QString::fromLatin1(property.name()));
    }
}

QStringList Rigcore::listDeviceProperties(int uid)
{
    Device* dev = getDevice(uid);
    if (!dev) {
        qCDebug(lcRigcore).nospace().noquote() << "listDeviceProperties: NULL object for uid: " << uid;
        return QStringList();
    }
    const QMetaObject* meta = dev->metaObject();
    if (!meta) {
        qCDebug(lcRigcore) << "listDeviceProperties: NULL meta-object";
        return QStringList();
    }
    QStringList names;
    // className() includes the namespace, so the stop name must be fully qualified to match.
    appendPropertiesUpToClass(names, meta, QStringLiteral("ZRRigcore::Device"));
    return names;
}

QStringList Rigcore::listOutputProperties(int uid, int outputIndex)
{
    Port* port = getOutputByIndex(uid, outputIndex);
    if (!port) {
        qCDebug(lcRigcore).nospace().noquote() << "listOutputProperties: NULL object for uid: " << uid
                                     << ", outputIndex: " << outputIndex;
        return QStringList();
    }
    const QMetaObject* meta = port->metaObject();
    if (!meta) {
        qCDebug(lcRigcore) << "listOutputProperties: NULL meta-object";
        return QStringList();
    }
    QStringList names;
    appendPropertiesUpToClass(names, meta, QStringLiteral("ZRRigcore::Port"));
    return names;
}

// The serial is handed to the device unchecked; only an unknown uid is caught here.
void Rigcore::clearFixtureQueriedValues(int uid, quint64 sn)
{
    Device* dev = getDevice(uid);
    if (!dev) {
        qCDebug(lcRigcore).nospace().noquote() << "clearFixtureQueriedValues: NULL object for uid: " << uid;
        return;
    }
    dev->clearFixtureQueriedValues(sn);
}

void Rigcore::clearReadDeviceProperties(int uid)
{
    // Only the compact controller keeps values fetched from the player;
    // every other device holds nothing to drop.
    Device* dev = getDevice(uid);
    // The method is called by name through the meta-object, so this file needs no header for that
    // device class. Renaming the method would still compile, but the call would then fail at run
    // time with only a Qt warning.
    if (dev && dev->deviceType() == 6)
        QMetaObject::invokeMethod(dev, "clearReadDeviceProperty");
}

// Turns a property name into a variable id and passes it to the device: "fan_speed", for instance,
// becomes getValue(332), whose result is returned. False also means an unknown uid, a device that
// is not a Raylink one, or a name that is not in the table.
bool Rigcore::queryDeviceVariable(int uid, const QString& propertyName)
{
    Device* dev = getDevice(uid);
    if (!dev || dev->interfaceType() != 1)
        return false;
    // The cast checks the actual class, so an interface type of 1 alone is not enough to reach
    // getValue.
    auto* raylinkDevice = qobject_cast<RaylinkDevice*>(dev);
    if (!raylinkDevice)
        return false;

    for (const DeviceVariableName& entry : deviceVariableNames) {
        if (propertyName == tr(entry.name))
            return raylinkDevice->getValue(entry.id);
    }
    return false;
}

} // namespace ZRRigcore
