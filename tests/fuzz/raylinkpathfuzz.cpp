// An input is a sequence of steps, each starting with one byte that says
// what it is (its value modulo 4):
//   0  a raw datagram: sender byte, length (u16, little-endian), the bytes
//   1  a reply of a chosen type in a sender's name: sender byte, type byte
//      (an index into the reply types), length, the body after the header;
//      the header's address word names the sender, so that it passes the
//      sender check and reaches the devices
//   2  a call on the facade: call byte, argument byte
//   3  the event loop turns once (deferred deletions run)
// Lengths run to the end of the input when it is shorter. Every input
// starts from two supplies that have answered a discovery.

#include "raylinkpathfuzz.h"

#include "raylink/raylink.h"
#include "raylink/raylinkfactory.h"
#include "raylinktestaccess.h"
#include "rigcore.h"
#include "sleeprecorder.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QtEndian>

#include <memory>

namespace {

using ZRRigcore::Rigcore;

const QHostAddress Senders[] = {QHostAddress(QStringLiteral("10.1.1.1")), QHostAddress(QStringLiteral("10.1.1.2")),
                                QHostAddress(QStringLiteral("10.1.9.9")), QHostAddress(QStringLiteral("::1"))};
const int SenderCount = int(sizeof Senders / sizeof Senders[0]);
const quint16 ReplyTypes[] = {0x0002, 0x000B, 0x000D, 0x0106, 0x010B, 0x0202,
                              0x0204, 0x0205, 0x0206, 0x0208, 0x0207};
const int ReplyTypeCount = int(sizeof ReplyTypes / sizeof ReplyTypes[0]);

class Reader
{
public:
    Reader(const uint8_t* data, size_t size)
        : at(data)
        , end(data + size)
    {
    }

    bool atEnd() const { return at >= end; }
    uint8_t byte() { return at < end ? *at++ : 0; }
    QByteArray bytes()
    {
        const size_t wanted = size_t(byte()) | size_t(byte()) << 8;
        const size_t taken = qMin(wanted, size_t(end - at));
        QByteArray out(reinterpret_cast<const char*>(at), int(taken));
        at += taken;
        return out;
    }

private:
    const uint8_t* at;
    const uint8_t* end;
};

QByteArray header(quint16 type, const QHostAddress& named)
{
    QByteArray out = QByteArray::fromHex("0401dc4a0100");
    out.append(char(type & 0xFF)).append(char(type >> 8));
    QByteArray word(4, '\0');
    qToBigEndian(named.toIPv4Address(), word.data());
    return out + word;
}

QByteArray discoveryReply(int supply)
{
    const QHostAddress& address = Senders[supply];
    QByteArray body(4, '\0');
    qToBigEndian(address.toIPv4Address(), body.data());
    body += QByteArray::fromHex("02524c0001") + char(supply + 1);
    QByteArray fields(10, '\0');
    qToLittleEndian(quint16(2), fields.data());
    qToLittleEndian(quint32(supply == 0 ? 0x80000001u : 0x65000002u), fields.data() + 2);
    return header(0x0002, address) + body + fields + QByteArray("Fuzz supply #RVN-004400-00 R:01") + '\0'
           + QByteArray("Fuzz") + '\0';
}

struct Harness
{
    std::unique_ptr<QCoreApplication> application;
    // EEPROM reads and fixture writes wait on the sleeper: recorded, not spent.
    std::unique_ptr<Verdalo::Testing::SleepRecorder> waits;
    ZRRigcore::Raylink* endpoint = nullptr;

    Harness()
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "raylink-path-fuzz";
            static char* argv[] = {name, nullptr};
            application = std::make_unique<QCoreApplication>(argc, argv);
        }
        waits = std::make_unique<Verdalo::Testing::SleepRecorder>();
        auto* factory = Rigcore::Instance().findChild<ZRRigcore::RaylinkFactory*>();
        endpoint = factory ? factory->findChild<ZRRigcore::Raylink*>() : nullptr;
    }
};

Harness& harness()
{
    static Harness instance;
    return instance;
}

void deliver(const QByteArray& datagram, const QHostAddress& sender)
{
    ZRRigcore::RaylinkTestAccess::deliver(*harness().endpoint, datagram, sender);
}

void callFacade(uint8_t call, uint8_t argument)
{
    Rigcore& facade = Rigcore::Instance();
    const QList<int> uids = facade.listDevices();
    if (uids.isEmpty())
        return;
    const int uid = uids.at(argument % uids.size());
    const int output = argument >> 6;
    const QList<quint64> fixtures = facade.portFixtureList(uid, output);
    const quint64 sn = fixtures.isEmpty() ? quint64(argument) : fixtures.at(argument % fixtures.size());
    uchar frame[512];
    for (int i = 0; i < 512; ++i)
        frame[i] = uchar(i + argument);
    quint16 word = 0;
    uchar value = 0;
    switch (call % 12) {
    case 0:
        facade.queryDevices();
        break;
    case 1:
        facade.discoverPorts(uid);
        break;
    case 2:
        facade.discoverLights(uid);
        break;
    case 3:
        facade.sendBuffer(uid, output, frame, 1 + argument * 2);
        break;
    case 4:
        facade.sendBuffer(uid, output, 0xDD, frame, 512);
        break;
    case 5:
        for (const QString& name : facade.listDeviceProperties(uid))
            facade.getDeviceProperty(uid, name);
        for (const QString& name : facade.listOutputProperties(uid, output))
            facade.getOutputProperty(uid, output, name);
        break;
    case 6:
        facade.getFixtureProperty(uid, output, sn, QStringLiteral("dmx_address"));
        facade.fixtureReadFirmwareVersion(uid, output, sn, word);
        break;
    case 7:
        facade.fixtureEnterAdvancedMode(uid, output);
        facade.fixtureProgramDMXAddress(uid, output, sn, argument);
        facade.fixtureReset(uid, output, sn);
        break;
    case 8:
        facade.identifyFixture(uid, output, sn);
        break;
    case 9:
        facade.fixtureReadLEDmode(uid, output, sn, value);
        facade.clearFixtureQueriedValues(uid, sn);
        break;
    case 10:
        facade.setDeviceProperty(uid, QStringLiteral("name"), QStringLiteral("Fuzz %1").arg(argument));
        break;
    default:
        facade.nodeCountForPortNumber(uid, argument % 4);
        facade.getDeviceMaxPortNumber(uid);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!harness().endpoint)
        return 0;
    deliver(discoveryReply(0), Senders[0]);
    deliver(discoveryReply(1), Senders[1]);

    Reader input(data, size);
    while (!input.atEnd()) {
        switch (input.byte() % 4) {
        case 0: {
            const QHostAddress& sender = Senders[input.byte() % SenderCount];
            deliver(input.bytes(), sender);
            break;
        }
        case 1: {
            const QHostAddress& sender = Senders[input.byte() % SenderCount];
            const quint16 type = ReplyTypes[input.byte() % ReplyTypeCount];
            deliver(header(type, sender) + input.bytes(), sender);
            break;
        }
        case 2: {
            const uint8_t call = input.byte();
            callFacade(call, input.byte());
            break;
        }
        default:
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            break;
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
