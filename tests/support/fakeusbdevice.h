#ifndef VERDALO_TESTS_FAKEUSBDEVICE_H
#define VERDALO_TESTS_FAKEUSBDEVICE_H

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace Verdalo {
namespace Testing {

// One device behind the fake USB driver, scripted by a test: its
// descriptors, what the driver reports about itself, and how each data
// endpoint behaves.
struct FakeUsbDevice
{
    enum class Pipe {
        Answers,             // done at once: IN gives the queued data, OUT keeps what it got
        AnswersLater,        // pends, and is done as soon as the caller waits
        Fails,               // fails at once
        Silent,              // pends and stays so, abort or not
        CompletesAfterAbort, // pends until the pipe is aborted, then fails
    };

    static quint16 descriptorKey(quint8 type, quint8 index) { return static_cast<quint16>((type << 8) | index); }

    QString path;
    // An absent device is not listed and cannot be opened, as when it is
    // unplugged.
    bool present = true;
    // GET_DESCRIPTOR answers by type and index; a missing one stalls.
    QHash<quint16, QByteArray> descriptors;
    // At most this many bytes of a descriptor arrive, whatever was asked.
    QHash<quint16, int> deliveredLimit;

    quint32 driverVersion = 0x01050500;
    bool driverVersionAnswers = true;
    quint8 alternateSetting = 0;
    bool alternateSettingAnswers = true;
    quint32 busSpeed = 2;

    QHash<quint8, Pipe> pipes;       // by endpoint address; Answers when absent
    QHash<quint8, QByteArray> inData; // what an IN endpoint gives
    QHash<quint8, QByteArray> written; // what OUT endpoints got, appended
    // When set, takes what an OUT endpoint got instead of written, as a
    // device that acts on it (and may queue inData) would.
    std::function<void(quint8 address, const QByteArray& bytes)> onWrite;
    // When set, the byte count a data transfer reports instead of the true one.
    qint64 reportedBytes = -1;
    // Status words a buffered transfer writes into its block.
    quint32 firstStatus = 0;
};

} // namespace Testing
} // namespace Verdalo

#endif
