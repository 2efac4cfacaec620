#ifndef VERDALO_TESTS_SOCKETCHIPSERVER_H
#define VERDALO_TESTS_SOCKETCHIPSERVER_H

#include <QHash>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace Verdalo {
namespace Testing {

class FakeFtdiChip;

// Serves one simulated chip on a Unix stream socket of a VERDALO_FTDI_BUS
// folder, so that a program run beside it sees the chip. One connection at a
// time holds the chip open; a connection that goes away closes it.
class SocketChipServer : public QObject
{
    Q_OBJECT
public:
    SocketChipServer(FakeFtdiChip& chip, QObject* parent = nullptr);
    ~SocketChipServer() override;

    // Listens on path (an existing socket file there is replaced).
    bool listen(const QString& path);

private:
    struct Connection;

    void accept();
    void readFrom(QLocalSocket* socket);
    void handle(QLocalSocket* socket, char type, const QByteArray& payload);
    void drop(QLocalSocket* socket);
    void send(QLocalSocket* socket, char type, const QByteArray& payload);

    FakeFtdiChip& chip;
    QLocalServer* server;
    QHash<QLocalSocket*, Connection*> connections;
    QLocalSocket* holder = nullptr;
};

} // namespace Testing
} // namespace Verdalo

#endif
