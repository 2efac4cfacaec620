#ifndef ZRRIGCORE_PORT_H
#define ZRRIGCORE_PORT_H

#include "rigcoreexport.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QScriptValue>
#include <QScriptable>
#include <QStringList>

namespace ZRRigcore {

class Device;
class Fixture;

// One output of a device: its numbering, node count and type, the channel
// data last sent to it, and the fixtures found behind it. The device that
// creates the output is its Qt parent; the fixtures are not owned here.
class RIGCORE_EXPORT Port : public QObject, public QScriptable
{
    Q_OBJECT
    Q_PROPERTY(uint node_count READ nodeCount)
    Q_PROPERTY(int port_type READ portTypeCode)
    Q_PROPERTY(QString port_type_name READ portTypeName)
    Q_PROPERTY(int number READ number)
    Q_PROPERTY(int index READ index)
    Q_PROPERTY(QScriptValue buffer READ bufferValue WRITE setBufferValue)

public:
    static const int ChannelCount = 512;
    // A port error code: a fixture with that serial is already on the output.
    static const quint64 DuplicateFixtureError = 16;

    Port(int portNumber, QObject* parent);

    int number() const;
    int index() const;
    void setIndex(int index);
    uint nodeCount() const;
    void setNodeCount(uint count);
    uchar portType() const;
    void setPortType(uchar type);
    QString portTypeName() const;

    // Outputs whose channel data a Raylink supply sends together in one frame.
    bool isDiscoverable() const;

    Fixture* getFixture(quint64 sn) const;
    bool addFixture(Fixture* fixture);
    QList<Fixture*> fixtures() const;

    uchar* channelBuffer();
    const uchar* channelBuffer() const;

public Q_SLOTS:
    QString toString();
    QScriptValue sendBuffer(QScriptValue bufferArray);

Q_SIGNALS:
    void portError(quint64 portErrorCode, quint64 data);
    void portError(quint64 portErrorCode);

private:
    int portTypeCode() const;
    QScriptValue bufferValue() const;
    void setBufferValue(const QScriptValue& bufferArray);

    // Tells the device that owns the output of a change to it.
    void changed();

    uchar channelData[ChannelCount];
    QObject* owner;
    // The owner when it is a device, which keeps count of its outputs'
    // changes.
    Device* device;
    int portNumber;
    int outputIndex;
    uint node_count;
    uchar port_type;
    QStringList portTypeNames;
    QHash<quint64, Fixture*> fixtureTable;
};

} // namespace ZRRigcore

#endif
