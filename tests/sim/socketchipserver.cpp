/*
 * Carries framed messages between local-socket clients and one simulated chip. Incoming bytes
 * collect in their connection's reader in readFrom(), and handle() turns each complete message
 * into a chip call, with a reply for some types. The state all this depends on is holder, the
 * connection that has the chip open: apart from the identity request and opening itself, messages
 * reach the chip only when they come from it. Data from the chip takes a separate way back,
 * through the reply listener to the holder alone, and is discarded when there is none.
 */
#include "socketchipserver.h"

#include "fakeftdichip.h"
#include "socketbusmessage.h"

#include <QDebug>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

namespace Verdalo {
namespace Testing {

using namespace Ftdi;
namespace Message = SocketBusMessage;

struct SocketChipServer::Connection {
    Message::Reader reader;
};

SocketChipServer::SocketChipServer(FakeFtdiChip& chip, QObject* parent)
    : QObject(parent), chip(chip), server(new QLocalServer(this))
{
    connect(server, &QLocalServer::newConnection, this, &SocketChipServer::accept);
    chip.setReplyListener([this](const QByteArray& bytes) {
        if (!holder)
            return;
        for (int offset = 0; offset < bytes.size(); offset += Message::MaxPayload)
            send(holder, Message::Read, bytes.mid(offset, Message::MaxPayload));
    });
}

SocketChipServer::~SocketChipServer()
{
    // The listener captures this object, and the chip, held by reference, may outlive it, so the
    // callback has to go.
    chip.setReplyListener(nullptr);
    qDeleteAll(connections);
}

bool SocketChipServer::listen(const QString& path)
{
    QLocalServer::removeServer(path);
    return server->listen(path);
}

void SocketChipServer::accept()
{
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        connections.insert(socket, new Connection);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
    }
}

void SocketChipServer::readFrom(QLocalSocket* socket)
{
    Connection* connection = connections.value(socket);
    if (!connection)
        return;
    const QByteArray bytes = socket->readAll();
    connection->reader.append(bytes.constData(), bytes.size());
    char type = 0;
    QByteArray payload;
    // If handling a message leads to drop(), the connection and its reader are deleted, so
    // membership is checked before the reader is touched again.
    while (connections.contains(socket) && connection->reader.next(&type, &payload))
        handle(socket, type, payload);
}

void SocketChipServer::handle(QLocalSocket* socket, char type, const QByteArray& payload)
{
    const bool holds = socket == holder;
    DWORD done = 0;
    switch (type) {
    case Message::Identity: {
        Message::ChipIdentity identity;
        identity.eeprom = chip.eeprom();
        identity.userArea = chip.userArea();
        identity.userAreaSize = chip.userArea().size();
        send(socket, Message::IdentityReply, Message::encodeIdentity(identity));
        return;
    }
    case Message::Open: {
        // While the chip is held, even by this same socket, a further open fails without reaching
        // openChip().
        const bool opened = !holder && chip.openChip() == FT_OK;
        if (opened)
            holder = socket;
        send(socket, Message::OpenReply, QByteArray(1, opened ? Message::Ok : Message::Failed));
        return;
    }
    case Message::Close:
        if (holds) {
            holder = nullptr;
            chip.closeChip();
        }
        return;
    case Message::Write:
        if (holds)
            chip.write(reinterpret_cast<const UCHAR*>(payload.constData()), DWORD(payload.size()), &done);
        return;
    case Message::Purge:
        // The size check covers the read of payload[0]; the mask lets only the two purge flags
        // through, so 0x07 becomes 0x03.
        if (holds && payload.size() == 1)
            chip.purge(DWORD(quint8(payload[0])) & (FT_PURGE_RX | FT_PURGE_TX));
        return;
    case Message::Latency:
        if (holds && payload.size() == 1)
            chip.setLatencyTimer(UCHAR(payload[0]));
        return;
    case Message::UserAreaWrite: {
        const bool written = holds
            && chip.writeUserArea(reinterpret_cast<const UCHAR*>(payload.constData()), DWORD(payload.size())) == FT_OK;
        send(socket, Message::UserAreaReply, QByteArray(1, written ? Message::Ok : Message::Failed));
        return;
    }
    case Message::Program: {
        FtdiEeprom eeprom;
        // Evaluated left to right: without the chip, or with a payload that does not decode, the
        // client gets Failed and programEeprom() is not called.
        const bool programmed = holds && Message::decodeProgram(payload, &eeprom) && chip.programEeprom(eeprom) == FT_OK;
        send(socket, Message::ProgramReply, QByteArray(1, programmed ? Message::Ok : Message::Failed));
        return;
    }
    default:
        qDebug() << "chip server: unknown message" << type << "dropped";
    }
}

void SocketChipServer::drop(QLocalSocket* socket)
{
    if (socket == holder) {
        holder = nullptr;
        chip.closeChip();
    }
    delete connections.take(socket);
    // This runs from a signal of the socket itself, which must survive until control is back in
    // the event loop.
    socket->deleteLater();
}

void SocketChipServer::send(QLocalSocket* socket, char type, const QByteArray& payload)
{
    socket->write(Message::encode(type, payload));
    socket->flush();
}

} // namespace Testing
} // namespace Verdalo
