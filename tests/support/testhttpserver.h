#ifndef VERDALO_TESTS_TESTHTTPSERVER_H
#define VERDALO_TESTS_TESTHTTPSERVER_H

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

class QTcpServer;
class QTcpSocket;

namespace Verdalo {
namespace Testing {

// One request as the server read it.
struct TestHttpRequest
{
    QByteArray method;
    // The request target as sent: "/path" from a client, "http://host/path"
    // from a client that talks to a proxy.
    QByteArray target;
    QString path;
    // From an absolute target, else from the Host header (port dropped).
    QString host;
    bool absoluteTarget = false;
    // Proxy-Authorization carried the credentials the server requires.
    bool proxyAuthorized = false;
};

// A small HTTP/1.1 server on a real TCP port, for tests that fetch over HTTP
// inside the private network namespace. It answers GET and HEAD from a table
// of paths (anything else in the table's absence: 404), keeps connections
// alive as HTTP/1.1 does, counts every request, and can hold the requests of
// a path unanswered. With proxy credentials set it behaves as an
// authenticating HTTP proxy that answers from the same table: requests
// without the right Basic credentials get 407.
class TestHttpServer : public QObject
{
    Q_OBJECT

public:
    explicit TestHttpServer(QObject* parent = nullptr);
    ~TestHttpServer() override;

    // Port 80 needs the root of the test's user namespace, which netns-run
    // provides. Port 0 picks a free port (see port()).
    bool listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 80);
    quint16 port() const;

    // What a request for path gets; replaces an earlier entry.
    void serve(const QString& path, int status, const QByteArray& body = QByteArray(),
               const QByteArray& contentType = QByteArrayLiteral("text/xml"));
    // A redirection status with a Location header and no body.
    void serveRedirect(const QString& path, int status, const QByteArray& location);
    // While a path is silent its requests are read and counted but not
    // answered; making it audible again answers the held ones with what the
    // table then holds for the path.
    void setSilent(const QString& path, bool silent = true);
    // Turns the server into an authenticating proxy for these credentials.
    void requireProxyCredentials(const QString& user, const QString& password);

    int requestCount() const { return received.size(); }
    int requestCount(const QString& path) const;
    QList<TestHttpRequest> requests() const { return received; }

Q_SIGNALS:
    void requestReceived(const QString& path);

private:
    struct Response
    {
        int status = 404;
        QByteArray body;
        QByteArray contentType;
        QByteArray extraHeaders;
    };
    struct PendingRequest
    {
        TestHttpRequest request;
        bool closeAfter = false;
    };
    struct Connection
    {
        QByteArray buffer;
        QList<PendingRequest> queue;
    };

    void acceptConnections();
    void readFrom(QTcpSocket* socket);
    bool takeRequest(QTcpSocket* socket, Connection& connection);
    void answerQueued(QTcpSocket* socket);
    void answerEveryConnection();
    QByteArray responseFor(const TestHttpRequest& request, bool closeAfter) const;

    QTcpServer* server;
    QHash<QString, Response> table;
    QSet<QString> silentPaths;
    QHash<QTcpSocket*, Connection> connections;
    QList<TestHttpRequest> received;
    QByteArray expectedProxyAuthorization;
};

} // namespace Testing
} // namespace Verdalo

#endif
