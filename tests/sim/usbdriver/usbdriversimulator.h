#ifndef VERDALO_SIM_USBDRIVERSIMULATOR_H
#define VERDALO_SIM_USBDRIVERSIMULATOR_H

#include <QByteArray>
#include <QList>
#include <QObject>

#include <functional>

class QLocalServer;
class QLocalSocket;

// A device behind the generic USB driver, served on a Unix stream socket
// the way the driver's socket folder expects: it answers the driver's own
// requests and GET_DESCRIPTOR, keeps what arrives on its bulk OUT pipe and
// gives it back on its bulk IN pipe. An IN transfer with nothing to give
// waits until data comes or the pipe is aborted, when it fails ahead of the
// abort's own answer. The message form is written out here on its own, so
// a change to the driver's side shows up as a failing exchange.
class UsbDriverSimulator : public QObject
{
    Q_OBJECT

public:
    UsbDriverSimulator(const QString& socketPath, quint16 productId, QObject* parent = nullptr);
    bool listen();
    void setVendorId(quint16 vendorId) { vendor = vendorId; }
    // When set, what arrives on the bulk OUT pipe goes through the handler,
    // and what it returns is given on the bulk IN pipe (a device acting on
    // commands rather than echoing them).
    void setOutHandler(std::function<QByteArray(const QByteArray&)> handler) { outHandler = std::move(handler); }

    static constexpr quint16 VendorId = 0x1234;
    static constexpr quint8 BulkIn = 0x81;
    static constexpr quint8 BulkOut = 0x02;

private:
    struct Request
    {
        quint32 code = 0;
        quint32 capacity = 0;
        QByteArray input;
    };

    void accept();
    void readRequests(QLocalSocket* socket);
    void handle(QLocalSocket* socket, const Request& request);
    void answer(QLocalSocket* socket, quint32 status, quint32 bytes, const QByteArray& output = QByteArray());
    QByteArray descriptor(quint8 type, quint8 index) const;
    void releaseWaitingRequests(QLocalSocket* socket);

    QString path;
    quint16 product;
    quint16 vendor = VendorId;
    std::function<QByteArray(const QByteArray&)> outHandler;
    QLocalServer* server;
    QByteArray inbox;
    QByteArray pipeData;
    bool inWaiting = false;
    quint32 inCapacity = 0;
    QList<Request> held; // requests that came in behind a waiting IN transfer
};

#endif
