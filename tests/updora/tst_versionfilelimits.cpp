// What a version file server can send that must not take the program down:
// an endless body, a huge announced length, a huge valid file, a slow drip.
// Each is served for real over TCP on the namespace's loopback; the fetch
// must fail within its time-out, read nothing, and keep the process's memory
// bounded (its peak resident size, reset before each case). Files within the
// size limit that are nested too deep or carry too many attributes on one
// element arrive, and nothing of them is read.

#include "autoupdatetool.h"
#include "autoupdatetooltestaccess.h"
#include "messagecapture.h"
#include "peakresident.h"
#include "testenvironment.h"
#include "testhttpserver.h"
#include "updatesignalrecorder.h"
#include "versionfiles.h"
#include "xmlattributecheck.h"
#include "xmlnestingcheck.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include <memory>

using Verdalo::Testing::MessageCapture;
using Verdalo::Testing::nestedElements;
using Verdalo::Testing::peakResidentKb;
using Verdalo::Testing::resetPeakResident;
using Verdalo::Testing::releaseXml;
using Verdalo::Testing::TestHttpServer;
using Verdalo::Testing::UpdateSignalRecorder;
using Verdalo::Testing::versionFile;
using ZRCommonUtils::AutoUpdateTool;
using ZRCommonUtils::AutoUpdateToolTestAccess;

namespace {

const QString filePath = QStringLiteral("/software/VerdaloProVersions.xml");
const QString app = QStringLiteral("VerdaloPro");
const int TimeoutMs = 3000;

// What the stream server sends after the request: a head, then a body made
// of a start, filler and an end, at full speed or one byte at a time.
struct Stream
{
    QByteArray head;
    QByteArray start;
    // Bytes of filler between start and end; -1 for no end at all.
    qint64 filler = 0;
    QByteArray end;
    int dripMs = 0;
};

// A server that streams one response per connection without holding it in
// memory: the body is produced as the socket takes it.
class StreamServer : public QObject
{
public:
    explicit StreamServer(Stream plan)
        : stream(std::move(plan))
    {
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection())
                accept(socket);
        });
    }

    bool listen() { return server.listen(QHostAddress::LocalHost, 80); }

private:
    struct Sent
    {
        QByteArray request;
        qint64 offset = 0;
        bool answering = false;
    };

    void accept(QTcpSocket* socket)
    {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            Sent& sent = progress[socket];
            sent.request += socket->readAll();
            if (sent.answering || !sent.request.contains("\r\n\r\n"))
                return;
            sent.answering = true;
            socket->write(stream.head);
            if (stream.dripMs > 0) {
                auto* drip = new QTimer(socket);
                connect(drip, &QTimer::timeout, socket, [this, socket] { pump(socket, 1); });
                drip->start(stream.dripMs);
            } else {
                pump(socket, 64 * 1024);
            }
        });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
            if (stream.dripMs == 0)
                pump(socket, 64 * 1024);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            progress.remove(socket);
            socket->deleteLater();
        });
    }

    // Keeps a little ahead of the socket, never the whole body.
    void pump(QTcpSocket* socket, qint64 chunk)
    {
        Sent& sent = progress[socket];
        while (socket->bytesToWrite() < 256 * 1024) {
            const QByteArray piece = bytesAt(sent.offset, chunk);
            if (piece.isEmpty()) {
                socket->disconnectFromHost();
                return;
            }
            socket->write(piece);
            sent.offset += piece.size();
            if (stream.dripMs > 0)
                return;
        }
    }

    QByteArray bytesAt(qint64 offset, qint64 length) const
    {
        QByteArray piece;
        const qint64 startSize = stream.start.size();
        if (offset < startSize) {
            piece = stream.start.mid(int(offset), int(length));
            return piece;
        }
        offset -= startSize;
        if (stream.filler < 0)
            return QByteArray(int(length), 'x');
        if (offset < stream.filler)
            return QByteArray(int(qMin(length, stream.filler - offset)), 'x');
        offset -= stream.filler;
        return stream.end.mid(int(offset), int(length));
    }

    QTcpServer server;
    Stream stream;
    QHash<QTcpSocket*, Sent> progress;
};

QByteArray goldFile(uint major, const QString& url)
{
    return versionFile(app, releaseXml(QStringLiteral("Gold"), major, 0, 0, 1, url));
}

// A well-formed version file padded with a comment to the given size.
Stream paddedValidFile(qint64 size, bool announced)
{
    const QByteArray file = goldFile(9, QStringLiteral("http://padded"));
    Stream stream;
    stream.start = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!--");
    stream.end = QByteArrayLiteral("-->\n") + file.mid(file.indexOf('\n') + 1);
    stream.filler = size - stream.start.size() - stream.end.size();
    stream.head = QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n");
    stream.head += announced ? QByteArrayLiteral("Content-Length: ") + QByteArray::number(size) + "\r\n"
                             : QByteArrayLiteral("Connection: close\r\n");
    stream.head += "\r\n";
    return stream;
}

} // namespace

Q_DECLARE_METATYPE(Stream)

class VersionFileLimitsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<AutoUpdateTool> tool;
    std::unique_ptr<UpdateSignalRecorder> recorder;

    void makeTool()
    {
        recorder.reset();
        tool = std::make_unique<AutoUpdateTool>();
        tool->setHost(QStringLiteral("127.0.0.1"));
        tool->setUpdateFile(filePath);
        AutoUpdateToolTestAccess::setBusyTimeout(*tool, TimeoutMs);
        recorder = std::make_unique<UpdateSignalRecorder>(tool.get());
    }

    QStringList checkResult()
    {
        recorder->clear();
        MessageCapture capture;
        tool->checkForUpdate(app, AutoUpdateTool::Gold, 0, 0, 0, 0);
        return recorder->events() + capture.linesStartingWith(QStringLiteral("AUT::checkForUpdate()"));
    }

private Q_SLOTS:
    void init() { makeTool(); }

    void cleanup()
    {
        recorder.reset();
        tool.reset();
    }

    void hostileServers_data()
    {
        QTest::addColumn<Stream>("stream");
        QTest::addColumn<QString>("reason");

        Stream endless;
        endless.head = QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\n\r\n");
        endless.start = QByteArrayLiteral("<?xml version=\"1.0\"?>\n<!--");
        endless.filler = -1;
        QTest::newRow("endless body") << endless << QStringLiteral("AUT: version file of");

        Stream huge = endless;
        huge.head = QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 2147483648\r\n\r\n");
        QTest::newRow("2 GiB announced") << huge << QStringLiteral("AUT: version file of 2147483648 bytes");

        QTest::newRow("300 MB valid file, announced")
            << paddedValidFile(300 * 1000 * 1000, true) << QStringLiteral("AUT: version file of 300000000 bytes");
        QTest::newRow("300 MB valid file, not announced")
            << paddedValidFile(300 * 1000 * 1000, false) << QStringLiteral("AUT: version file of");

        Stream drip = paddedValidFile(4096, true);
        drip.dripMs = 20;
        QTest::newRow("slow drip") << drip << QStringLiteral("AUT: Busy Timer fired");
    }

    void hostileServers()
    {
        QFETCH(Stream, stream);
        QFETCH(QString, reason);
        StreamServer server(stream);
        QVERIFY(server.listen());
        MessageCapture capture;

        // The event loop must keep turning while the data streams.
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(50);

        QVERIFY2(resetPeakResident(), "the peak resident size cannot be reset");
        const qint64 before = peakResidentKb();
        tool->getVersionInfo();
        QVERIFY(QTest::qWaitFor([&] { return recorder->fetchesEnded() == 1; }, TimeoutMs + 10000));
        const qint64 grownKb = peakResidentKb() - before;

        QCOMPARE(recorder->events(), QStringList{"unableToRetrieveFile"});
        QVERIFY2(!capture.linesStartingWith(reason).isEmpty(), qPrintable(capture.lines().join('\n')));
        QVERIFY2(grownKb < 64 * 1024, qPrintable(QStringLiteral("peak resident size grew by %1 kB").arg(grownKb)));
        QVERIFY(ticks > 0);
        // Nothing of it was read.
        QCOMPARE(checkResult(),
                 QStringList{"AUT::checkForUpdate() No version information for application named VerdaloPro"});
    }

    void sizeLimit_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("taken");
        const qint64 size = goldFile(2, QStringLiteral("http://fits")).size();
        QTest::newRow("one byte under the file") << size - 1 << false;
        QTest::newRow("exactly the file") << size << true;
        QTest::newRow("the default") << AutoUpdateTool::DefaultMaxFileSize << true;
    }

    void sizeLimit()
    {
        QFETCH(qint64, limit);
        QFETCH(bool, taken);
        TestHttpServer origin;
        QVERIFY(origin.listen(QHostAddress::LocalHost, 80));
        origin.serve(filePath, 200, goldFile(2, QStringLiteral("http://fits")));
        tool->setMaxFileSize(limit);

        tool->getVersionInfo();
        QVERIFY(QTest::qWaitFor([&] { return recorder->fetchesEnded() == 1; }, 20000));

        QCOMPARE(recorder->events(), QStringList{taken ? "fileDownloadSuccess" : "unableToRetrieveFile"});
        if (taken)
            QCOMPARE(checkResult(), (QStringList{"latest 2.0.0.1", "available 2.0.0 build 1 | http://fits"}));
        else
            QCOMPARE(checkResult(),
                     QStringList{"AUT::checkForUpdate() No version information for application named VerdaloPro"});
    }


    // Nesting deep enough to overflow the stack of the DOM reader (and
    // slow enough to read), and more attributes on one element than the
    // stream reader can compare in time, are refused before either reader
    // runs: the fetch ends as one of a file that is not well-formed, with
    // nothing read. A file within both limits is read.
    void structureLimits_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("read");

        const QString release = releaseXml(QStringLiteral("Gold"), 2, 0, 0, 1, QStringLiteral("http://nested"));
        const QString prolog = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
        const QString plain = QString::fromUtf8(versionFile(app, release));
        // Application, OS and Release are three levels; the rest is nesting
        // inside the release, which the reader would otherwise ignore.
        auto nestedInRelease = [&](int extraLevels) {
            QString file = plain;
            file.replace(QStringLiteral("</Release>"), nestedElements(extraLevels) + QStringLiteral("</Release>"));
            return file.toUtf8();
        };
        const int limit = ZRCommonUtils::XmlNestingCheck::MaxDepth;

        QTest::newRow("40,000 levels inside a release") << nestedInRelease(40000) << false;
        QTest::newRow("40,000 levels as the document")
            << (prolog + nestedElements(40000)).toUtf8() << false;
        QTest::newRow("40,000 levels inside the Application")
            << (prolog + QStringLiteral("<Application name=\"VerdaloPro\">") + nestedElements(40000)
                + QStringLiteral("</Application>"))
                   .toUtf8()
            << false;
        QTest::newRow("40,000 levels never closed") << (prolog + QStringLiteral("<x>").repeated(40000)).toUtf8() << false;
        QTest::newRow("one level past the limit") << nestedInRelease(limit - 3 + 1) << false;
        QTest::newRow("as deep as the limit") << nestedInRelease(limit - 3) << true;
        QTest::newRow("a plain version file") << goldFile(2, QStringLiteral("http://nested")) << true;

        // Attributes added to an element's tag, beside the ones it has.
        auto withAttributes = [&](const QString& tagStart, int count, const QString& file) {
            QString attributes;
            for (int i = 0; i < count; ++i)
                attributes += QStringLiteral(" a%1=\"\"").arg(i);
            QString result = file;
            result.replace(tagStart, tagStart + attributes);
            return result;
        };
        const QString application = QStringLiteral("<Application name=\"VerdaloPro\"");
        const int attributeLimit = ZRCommonUtils::XmlAttributeCheck::MaxAttributes;
        QTest::newRow("10,000 attributes on the Application")
            << withAttributes(application, 10000, plain).toUtf8() << false;
        // As many as fit in the largest file fetched.
        const int perAttribute = QStringLiteral(" a99999=\"\"").size();
        const int filling = int((AutoUpdateTool::DefaultMaxFileSize - plain.size()) / perAttribute) - 1;
        QTest::newRow("a mebibyte of attributes on the Application")
            << withAttributes(application, filling, plain).toUtf8() << false;
        QTest::newRow("10,000 attributes on a Release")
            << withAttributes(QStringLiteral("<Release type=\"Gold\""), 10000, plain).toUtf8() << false;
        QTest::newRow("one attribute past the limit")
            << withAttributes(application, attributeLimit, plain).toUtf8() << false;
        QTest::newRow("as many attributes as the limit")
            << withAttributes(application, attributeLimit - 1, plain).toUtf8() << true;
        // The count is made on the text as the reader decodes it.
        auto utf16 = [](QString file) {
            file.replace(QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"UTF-16\""));
            return QByteArray("\xff\xfe", 2)
                + QByteArray(reinterpret_cast<const char*>(file.utf16()), file.size() * 2);
        };
        QTest::newRow("10,000 attributes, UTF-16") << utf16(withAttributes(application, 10000, plain)) << false;
        QTest::newRow("a plain version file, UTF-16") << utf16(plain) << true;
        // A document type's own declarations give elements attributes too.
        QString declared = QStringLiteral("<!ATTLIST Application");
        for (int i = 0; i < 10000; ++i)
            declared += QStringLiteral(" a%1 CDATA \"v\"").arg(i);
        QString withDeclarations = plain;
        withDeclarations.replace(QStringLiteral("?>\n"), QStringLiteral("?>\n<!DOCTYPE Application [") + declared
                                     + QStringLiteral(">]>\n"));
        QTest::newRow("10,000 attributes declared by the document type") << withDeclarations.toUtf8() << false;
        QString external = plain;
        external.replace(QStringLiteral("?>\n"), QStringLiteral("?>\n<!DOCTYPE Application SYSTEM \"versions.dtd\">\n"));
        QTest::newRow("a document type without declarations") << external.toUtf8() << true;
        // "=" is only counted inside a tag, outside its values.
        const QString equals = QStringLiteral("a=b").repeated(100);
        QString elsewhere = plain;
        elsewhere.replace(QStringLiteral("<Release type=\"Gold\">"),
                          QStringLiteral("<!-- %1 --><Release type=\"Gold\" note='%1>'><Notes>%1</Notes>"
                                         "<![CDATA[<x %1>]]><?note %1?>")
                              .arg(equals));
        QTest::newRow("\"=\" in values, text, comments") << elsewhere.toUtf8() << true;
    }

    void structureLimits()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, read);
        QVERIFY(body.size() < AutoUpdateTool::DefaultMaxFileSize);
        TestHttpServer origin;
        QVERIFY(origin.listen(QHostAddress::LocalHost, 80));
        origin.serve(filePath, 200, body);

        tool->getVersionInfo();
        QVERIFY(QTest::qWaitFor([&] { return recorder->fetchesEnded() == 1; }, 20000));

        QCOMPARE(origin.requestCount(filePath), 1);
        QCOMPARE(recorder->events(), QStringList{"fileDownloadSuccess"});
        if (read)
            QCOMPARE(checkResult(), (QStringList{"latest 2.0.0.1", "available 2.0.0 build 1 | http://nested"}));
        else
            QCOMPARE(checkResult(),
                     QStringList{"AUT::checkForUpdate() No version information for application named VerdaloPro"});
    }
};

VERDALO_TEST_MAIN(VersionFileLimitsTest)
#include "tst_versionfilelimits.moc"
