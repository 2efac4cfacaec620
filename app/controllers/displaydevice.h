#ifndef VERDALO_DISPLAYDEVICE_H
#define VERDALO_DISPLAYDEVICE_H

#include <QObject>
#include <QString>

// One entry of the controller list as the program shows it: a plain value
// holder that never talks to the device library. Placeholders for USB
// products that are not plugged in are entries of this kind with a
// negative uid.
class DisplayDevice : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(int uid READ uid)
    Q_PROPERTY(int productType READ productType)
    Q_PROPERTY(int device_type READ deviceType WRITE setDeviceType)
    Q_PROPERTY(quint32 interface_type READ interfaceType)
    Q_PROPERTY(bool discovered READ isDiscovered WRITE setDiscovered)
    Q_PROPERTY(bool fake READ isFake WRITE setFake)

public:
    DisplayDevice(const QString& name, int uid, bool fake, int productType, quint32 interfaceType, int deviceType,
                  bool discovered, QObject* parent);
    explicit DisplayDevice(QObject* parent);
    ~DisplayDevice() override;

    QString name() const { return deviceName; }
    void setName(const QString& name) { deviceName = name; }
    int uid() const { return deviceUid; }
    int productType() const { return product; }
    int deviceType() const { return type; }
    void setDeviceType(int deviceType) { type = deviceType; }
    quint32 interfaceType() const { return busType; }
    bool isDiscovered() const { return discovered; }
    void setDiscovered(bool on) { discovered = on; }
    bool isFake() const { return fake; }
    void setFake(bool on) { fake = on; }

protected:
    // A USB product that is not plugged in: a fake, undiscovered entry.
    void describePlaceholder(int uid, const QString& name, int productType, int deviceType);

private:
    QString deviceName;
    int deviceUid;
    int product;
    int type;
    quint32 busType;
    bool discovered;
    bool fake;
};

#endif
