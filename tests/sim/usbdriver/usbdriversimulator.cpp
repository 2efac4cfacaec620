/*
 * Plays a USB device for a driver client on a local socket, driven by the event loop. Incoming
 * bytes collect in inbox until a whole request is there; handle() then decodes its code and
 * answer() frames the reply. Bulk OUT data lands in pipeData, through the handler if one is set,
 * and bulk IN takes it from there. An IN that finds pipeData empty gets no answer yet and sets
 * inWaiting, which makes later requests queue in held until an abort ends the wait. No client can
 * connect before listen() succeeds.
 */
#include "usbdriversimulator.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

namespace {

// Goes from the top byte down, so 44 00 22 00 gives 0x00220044. The caller makes sure that four
// bytes are there.
quint32 le32(const QByteArray& bytes, int at)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

quint16 le16(const QByteArray& bytes, int at)
{
    return static_cast<quint16>(quint8(bytes.at(at)) | (quint8(bytes.at(at + 1)) << 8));
}

void putLe32(QByteArray& bytes, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void putLe16(QByteArray& bytes, quint16 value)
{
    bytes.append(static_cast<char>(value & 0xFF));
    bytes.append(static_cast<char>(value >> 8));
}

// The first byte counts itself, the type byte and two bytes per UTF-16 unit: a text of 15 units
// gives 32. One byte has to hold this, so a text can have at most 126 units.
QByteArray utf16Descriptor(const QString& text)
{
    QByteArray d;
    d.append(static_cast<char>(2 + 2 * text.size())).append(char(3));
    for (QChar c : text)
        putLe16(d, c.unicode());
    return d;
}

// Control and bulk transfer input starts with a block of this size. A control answer sends it back
// ahead of the data, while a bulk IN answer carries the data alone.
constexpr int BlockSize = 38;

} // namespace

UsbDriverSimulator::UsbDriverSimulator(const QString& socketPath, quint16 productId, QObject* parent)
    : QObject(parent)
    , path(socketPath)
    , product(productId)
    , server(new QLocalServer(this))
{
    connect(server, &QLocalServer::newConnection, this, &UsbDriverSimulator::accept);
}

bool UsbDriverSimulator::listen()
{
    // A socket file left by an earlier run would make listening fail with the address in use.
    QFile::remove(path);
    return server->listen(path);
}

void UsbDriverSimulator::accept()
{
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        // One client at a time, as the driver gives one handle per open.
        inbox.clear();
        // A wait left by the last client would hold back the new one's requests. pipeData stays,
        // so bytes not yet read go to the next client.
        inWaiting = false;
        held.clear();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequests(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void UsbDriverSimulator::readRequests(QLocalSocket* socket)
{
    inbox.append(socket->readAll());
    while (inbox.size() >= 3) {
        // The length counts what follows the three leading bytes: code and capacity take 8, the
        // input the rest. A request without input has length 8 and takes 11 bytes in all.
        const int length = le16(inbox, 1);
        if (inbox.at(0) != 'Q' || length < 8) {
            socket->abort();
            return;
        }
        if (inbox.size() < 3 + length)
            return;
        Request request;
        request.code = le32(inbox, 3);
        request.capacity = le32(inbox, 7);
        request.input = inbox.mid(3 + 8, length - 8);
        inbox.remove(0, 3 + length);
        // Only the abort gets past a waiting IN, since it ends the wait; other requests queue to
        // keep their order.
        if (inWaiting && request.code != 0x220044)
            held.append(request);
        else
            handle(socket, request);
    }
}

void UsbDriverSimulator::answer(QLocalSocket* socket, quint32 status, quint32 bytes, const QByteArray& output)
{
    QByteArray message;
    message.append('q');
    putLe16(message, static_cast<quint16>(8 + output.size()));
    putLe32(message, status);
    putLe32(message, bytes);
    message.append(output);
    socket->write(message);
    socket->flush();
}

QByteArray UsbDriverSimulator::descriptor(quint8 type, quint8 index) const
{
    if (type == 1) {
        QByteArray d;
        d.append(char(18)).append(char(1));
        putLe16(d, 0x0200);
        d.append(char(0)).append(char(0)).append(char(0)).append(char(64));
        putLe16(d, vendor);
        putLe16(d, product);
        putLe16(d, 0x0100);
        d.append(char(1)).append(char(2)).append(char(3)).append(char(1));
        return d;
    }
    if (type == 2 && index == 0) {
        QByteArray body;
        body.append(char(9)).append(char(4)).append(char(0)).append(char(0)).append(char(2));
        body.append(char(0xFF)).append(char(0)).append(char(0)).append(char(0));
        for (quint8 address : {BulkIn, BulkOut}) {
            body.append(char(7)).append(char(5)).append(static_cast<char>(address)).append(char(2));
            putLe16(body, 512);
            body.append(char(0));
        }
        QByteArray d;
        d.append(char(9)).append(char(2));
        // Counts this 9-byte header and the whole body: 9 + 9 + 2 * 7 = 32.
        putLe16(d, static_cast<quint16>(9 + body.size()));
        d.append(char(1)).append(char(1)).append(char(0)).append(char(0x80)).append(char(50));
        return d + body;
    }
    if (type == 3) {
        switch (index) {
        case 0:
            return QByteArray::fromHex("04030904");
        case 1:
            return utf16Descriptor(QStringLiteral("Simulated maker"));
        case 2:
            return utf16Descriptor(QStringLiteral("Simulated box"));
        case 3:
            return utf16Descriptor(QStringLiteral("SIM%1").arg(product));
        default:
            break;
        }
    }
    return QByteArray();
}

void UsbDriverSimulator::handle(QLocalSocket* socket, const Request& request)
{
    auto word = [](quint32 value, int width) {
        QByteArray bytes;
        putLe32(bytes, value);
        return bytes.left(width);
    };
    switch (request.code) {
    case 0x220000:
        answer(socket, 0, 4, word(0x01050500, 4));
        return;
    case 0x220004:
        answer(socket, 0, 4, word(0x00010000, 4));
        return;
    case 0x220008:
        answer(socket, 0, 1, word(0, 1));
        return;
    case 0x220010:
        answer(socket, 0, 1, word(1, 1));
        return;
    case 0x22004C:
        answer(socket, 0, 4, word(2, 4));
        return;
    case 0x22003C:
    case 0x220040: {
        QByteArray name("simulator");
        name.resize(static_cast<int>(request.capacity));
        answer(socket, 0, request.capacity, name);
        return;
    }
    case 0x220020: {
        if (request.input.size() < BlockSize) {
            answer(socket, 1, 0);
            return;
        }
        const quint8 requestType = quint8(request.input.at(0));
        const quint8 code = quint8(request.input.at(1));
        const quint16 value = le16(request.input, 2);
        const quint16 length = le16(request.input, 6);
        const QByteArray d = descriptor(static_cast<quint8>(value >> 8), static_cast<quint8>(value & 0xFF));
        if (requestType != 0x80 || code != 6 || d.isEmpty() || BlockSize + length > int(request.capacity)) {
            answer(socket, 1, 0, request.input.left(BlockSize));
            return;
        }
        // A client may ask for less than the whole descriptor: 9 bytes of the configuration return
        // just its header, whose total of 32 tells how much to ask for next.
        const QByteArray data = d.left(length);
        answer(socket, 0, static_cast<quint32>(BlockSize + data.size()), request.input.left(BlockSize) + data);
        return;
    }
    case 0x22004B: {
        if (request.input.size() < BlockSize) {
            answer(socket, 1, 0);
            return;
        }
        const quint8 endpoint = quint8(request.input.at(13));
        const QByteArray buffer = request.input.mid(BlockSize);
        if (endpoint == BulkOut) {
            const QByteArray got = buffer.left(static_cast<int>(request.capacity));
            pipeData.append(outHandler ? outHandler(got) : got);
            answer(socket, 0, request.capacity);
            return;
        }
        if (endpoint == BulkIn) {
            if (pipeData.isEmpty()) {
                inWaiting = true;
                inCapacity = request.capacity;
                return;
            }
            // What does not fit stays for the next IN: with 100 bytes kept and room for 64, the
            // first transfer gets 64 and the second 36.
            const QByteArray out = pipeData.left(static_cast<int>(request.capacity));
            pipeData.remove(0, out.size());
            answer(socket, 0, static_cast<quint32>(out.size()), out);
            return;
        }
        answer(socket, 1, 0);
        return;
    }
    case 0x220044:
        if (inWaiting && request.input.size() >= 1 && quint8(request.input.at(0)) == BulkIn) {
            inWaiting = false;
            // The waiting transfer fails before the abort itself is answered. inWaiting is off by
            // then, or the held requests could not go on.
            answer(socket, 1, 0);
        }
        answer(socket, 0, 0);
        releaseWaitingRequests(socket);
        return;
    default:
        answer(socket, 1, 0);
        return;
    }
}

void UsbDriverSimulator::releaseWaitingRequests(QLocalSocket* socket)
{
    // A held IN that finds no data waits again and stops the loop, leaving the rest in held.
    // Aborts are never held, so handle() does not reenter this loop.
    while (!inWaiting && !held.isEmpty())
        handle(socket, held.takeFirst());
}
