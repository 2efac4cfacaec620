#ifndef VERDALO_TESTS_RDMTESTWIDGET_H
#define VERDALO_TESTS_RDMTESTWIDGET_H

#include "enttec/enttecdevice.h"
#include "enttec/enttecfactory.h"
#include "enttec/rdmprotocol.h"
#include "enttecwidgetpeer.h"
#include "fakeftdibus.h"
#include "rigcore.h"
#include "rigcoretestaccess.h"
#include "sleeprecorder.h"

namespace Verdalo {
namespace Testing {

// One simulated widget on the in-process chip bus, found by the facade's
// factory and connected, with the waits recorded. Every test gives it a
// serial of its own: the facade keeps its devices for the process.
struct RdmTestWidget {
    FakeFtdiBus bus;
    EnttecWidgetPeer peer;
    SleepRecorder sleeps;
    ZRRigcore::EnttecDevice* device = nullptr;

    explicit RdmTestWidget(quint32 serial, quint16 firmware = 0x0203)
    {
        FakeFtdiChip& chip = bus.addChip();
        chip.setDescription("DMX USB PRO");
        peer.serial = serial;
        peer.firmwareVersion = firmware;
        chip.setPeer(&peer);
        ZRRigcore::EnttecFactory& factory = *ZRRigcore::RigcoreTestAccess::enttecFactory(facade());
        factory.queryDevices();
        device = factory.deviceBySerial((Q_UINT64_C(0x454E) << 32) | serial);
        if (device && facade().usbConnect(device->getUid()) != 1)
            device = nullptr;
        peer.clearMessages();
        sleeps.clear();
    }

    static ZRRigcore::Rigcore& facade() { return ZRRigcore::Rigcore::Instance(); }

    quint64 ownUid() const { return (Q_UINT64_C(0x454E) << 32) | peer.serial; }

    // The RDM messages the host sent (label 7 with the RDM start code, and
    // label 11), in order.
    QList<QByteArray> rdmRequests() const
    {
        QList<QByteArray> requests;
        for (const EnttecWidgetPeer::Message& message : peer.messages()) {
            if ((message.label == 7 || message.label == 11) && !message.data.isEmpty()
                && quint8(message.data[0]) == ZRRigcore::RdmProtocol::StartCode)
                requests.append(message.data);
        }
        return requests;
    }
};

} // namespace Testing
} // namespace Verdalo

#endif
