/*
 * Turns the bytes arriving on each socket into requests and answers them from a table of paths.
 * readFrom appends to the connection's buffer, takeRequest cuts complete requests off its front
 * and queues them, and answerQueued writes the responses in order until it meets a silent path.
 * The connections hash holds the buffer and queue of each socket and loses its entry when the
 * socket disconnects, so functions look the socket up afresh instead of keeping a reference across
 * calls that may close it.
 */
#include "testhttpserver.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace Verdalo {
namespace Testing {

namespace {

// A client that never ends its request head must not grow the buffer without
// bound.
const int maxHeadBytes = 64 * 1024;
// Inclusive limit on the declared length: 1048576 is accepted, 1048577 gets a 400 before the body
// is waited for.
const int maxBodyBytes = 1024 * 1024;

// Unlisted codes still give a well-formed status line, for example "HTTP/1.1 418 Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 407:
        return "Proxy Authentication Required";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

TestHttpServer::TestHttpServer(QObject* parent)
    : QObject(parent)
    , server(new QTcpServer(this))
{
    connect(server, &QTcpServer::newConnection, this, &TestHttpServer::acceptConnections);
}

TestHttpServer::~TestHttpServer()
{
    // Sockets closing during destruction must not call back into a server
    // whose members are already gone.
    for (QTcpSocket* socket : connections.keys()) {
        socket->disconnect(this);
        socket->abort();
    }
    // Deleted here, not left to the QObject destructor, so that the server and the sockets it owns
    // go while this object's members still exist.
    delete server;
}

bool TestHttpServer::listen(const QHostAddress& address, quint16 port)
{
    return server->listen(address, port);
}

quint16 TestHttpServer::port() const
{
    return server->serverPort();
}

void TestHttpServer::serve(const QString& path, int status, const QByteArray& body, const QByteArray& contentType)
{
    table.insert(path, Response{status, body, contentType, QByteArray()});
}

void TestHttpServer::serveRedirect(const QString& path, int status, const QByteArray& location)
{
    // responseFor appends the extra headers as they are, so each must bring its own line ending.
    table.insert(path, Response{status, QByteArray(), QByteArrayLiteral("text/plain"), "Location: " + location + "\r\n"});
}

void TestHttpServer::setSilent(const QString& path, bool silent)
{
    if (silent) {
        silentPaths.insert(path);
        return;
    }
    // The path has to leave the set before the queues are run, or its requests would stay held.
    silentPaths.remove(path);
    answerEveryConnection();
}

void TestHttpServer::requireProxyCredentials(const QString& user, const QString& password)
{
    // For user "a" and password "b" this is "Basic YTpi". Even two empty strings give a non-empty
    // value, so a call always switches the check on.
    expectedProxyAuthorization = "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
}

// Counts requests that were parsed, including held ones and those answered 407; malformed ones are
// not recorded.
int TestHttpServer::requestCount(const QString& path) const
{
    int count = 0;
    for (const TestHttpRequest& request : received) {
        if (request.path == path)
            ++count;
    }
    return count;
}

void TestHttpServer::acceptConnections()
{
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        // The entry must exist before readFrom runs, as it ignores unknown sockets.
        connections.insert(socket, Connection());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            connections.remove(socket);
            // Deferred because the socket is still emitting its signal here.
            socket->deleteLater();
        });
        // Bytes that came before readyRead was connected raise no signal of their own, so they are
        // fetched now.
        readFrom(socket);
    }
}

void TestHttpServer::readFrom(QTcpSocket* socket)
{
    auto found = connections.find(socket);
    if (found == connections.end())
        return;
    found->buffer.append(socket->readAll());
    // One read may bring several requests or only part of one; the loop ends when no complete
    // request is left.
    while (takeRequest(socket, *found)) {
    }
    answerQueued(socket);
}

bool TestHttpServer::takeRequest(QTcpSocket* socket, Connection& connection)
{
    const int headEnd = connection.buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (connection.buffer.size() > maxHeadBytes)
            socket->abort();
        return false;
    }

    // Splitting at the line feed leaves a carriage return on each line, which the trimming
    // removes.
    const QList<QByteArray> lines = connection.buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    QHash<QByteArray, QByteArray> headers;
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines.at(i).indexOf(':');
        // Lines without a name before the colon are skipped. Names are stored in lower case for
        // the lookups below, and a repeated header keeps its last value.
        if (colon > 0)
            headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }

    bool lengthOk = true;
    const int bodyLength = headers.value("content-length", "0").toInt(&lengthOk);
    // Bodies are measured by Content-Length alone, so a transfer encoding is refused. The request
    // line must split into exactly three parts; a doubled space makes four and is refused too.
    if (requestLine.size() != 3 || !lengthOk || bodyLength < 0 || bodyLength > maxBodyBytes
        || headers.contains("transfer-encoding")) {
        // Nothing this server understands: say so and end the connection.
        socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        connection.buffer.clear();
        return false;
    }
    // With headEnd 40 and a body of 10, 54 bytes are needed. Until then nothing is consumed, and
    // the head is parsed again on the next read.
    if (connection.buffer.size() < headEnd + 4 + bodyLength)
        return false;
    connection.buffer.remove(0, headEnd + 4 + bodyLength);

    PendingRequest pending;
    TestHttpRequest& request = pending.request;
    request.method = requestLine.at(0);
    request.target = requestLine.at(1);
    const QUrl url = QUrl::fromEncoded(request.target);
    request.path = url.path();
    request.absoluteTarget = !url.scheme().isEmpty();
    if (request.absoluteTarget) {
        request.host = url.host();
    } else {
        const QByteArray hostHeader = headers.value("host");
        // Parsing as a URL drops the port: "localhost:8080" becomes "localhost".
        request.host = QUrl::fromEncoded("http://" + hostHeader).host();
    }
    request.proxyAuthorized = !expectedProxyAuthorization.isEmpty()
        && headers.value("proxy-authorization") == expectedProxyAuthorization;

    const QByteArray version = requestLine.at(2);
    const QByteArray connectionHeader = headers.value("connection").toLower();
    // HTTP/1.0 closes unless asked to keep alive; other versions stay open unless asked to close.
    pending.closeAfter = version == "HTTP/1.0" ? !connectionHeader.contains("keep-alive")
                                               : connectionHeader.contains("close");

    // Recorded before the signal, so a slot already sees the request in the count.
    received.append(request);
    connection.queue.append(pending);
    emit requestReceived(request.path);
    return true;
}

void TestHttpServer::answerQueued(QTcpSocket* socket)
{
    auto found = connections.find(socket);
    if (found == connections.end())
        return;
    // Answers leave in the order the requests came, so a held request also
    // holds the ones behind it on the same connection.
    while (!found->queue.isEmpty() && !silentPaths.contains(found->queue.first().request.path)) {
        const PendingRequest pending = found->queue.takeFirst();
        socket->write(responseFor(pending.request, pending.closeAfter));
        if (pending.closeAfter) {
            // Requests queued behind a closing one are dropped unanswered, though they remain
            // counted.
            found->queue.clear();
            socket->disconnectFromHost();
            return;
        }
    }
}

void TestHttpServer::answerEveryConnection()
{
    // keys() returns a copy, so the loop survives an entry being removed when an answer closes its
    // socket.
    for (QTcpSocket* socket : connections.keys())
        answerQueued(socket);
}

QByteArray TestHttpServer::responseFor(const TestHttpRequest& request, bool closeAfter) const
{
    Response response;
    // Checked before the table, so without credentials even an unknown path gets 407, not 404.
    if (!expectedProxyAuthorization.isEmpty() && !request.proxyAuthorized) {
        response.status = 407;
        response.contentType = "text/plain";
        response.body = "proxy credentials required";
        response.extraHeaders = "Proxy-Authenticate: Basic realm=\"verdalo-test\"\r\n";
    } else if (table.contains(request.path)) {
        response = table.value(request.path);
    } else {
        response.contentType = "text/plain";
        response.body = "not found";
    }

    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    head += "Content-Type: " + response.contentType + "\r\n";
    // HEAD reports the length of the body it leaves out, as GET would.
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += response.extraHeaders;
    if (closeAfter)
        head += "Connection: close\r\n";
    head += "\r\n";
    return request.method == "HEAD" ? head : head + response.body;
}

} // namespace Testing
} // namespace Verdalo
