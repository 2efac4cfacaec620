// The credential store: the in-memory store the tests stand on, the
// process-wide store the program reaches, and the desktop backend, which must
// give up at once (or by its own limit) wherever no usable keyring is found,
// as in the test namespace.

#include "credentialstore.h"
#include "memorycredentialstore.h"
#include "messagecapture.h"
#include "secretservicestore.h"
#include "testenvironment.h"

#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using Verdalo::CredentialStore;
using Verdalo::MemoryCredentialStore;
using Verdalo::SecretServiceStore;
using Verdalo::Testing::MessageCapture;

namespace {

using Status = CredentialStore::Status;

// Runs lookup, store and clear against the stores and compares the answers, and for the desktop
// backend also the diagnostic lines, as text. The memory rows are lists of steps that run carries
// out one by one. The desktop rows first change the two environment variables that lead to a
// session bus, then create the store and expect all three operations to fail with one captured
// line each. init saves those variables and cleanup puts them back, so a row's bus does not reach
// the next row.
const QString entry = QStringLiteral("http_proxy_password");
const QString other = QStringLiteral("other_entry");
const QString secret = QStringLiteral("S3cret-for-the-proxy");

// One operation on a store and what it answered, as one line:
//   "store x -> true", "lookup x -> found S", "lookup x -> not found",
//   "lookup x -> unavailable", "clear x -> true", "reach false".
// Lays out the environment for a row (anything it starts is kept alive in
// the given holder) and returns the reason the diagnostic line starts with.
using Layout = std::function<QString(QTemporaryDir&, std::unique_ptr<QObject>&)>;

struct Step
{
    // One of "store", "clear" and "reach"; run treats any other word as a lookup.
    QString op;
    QString name;
    // The secret for a store, "true" or "false" for reach. The other operations ignore it.
    QString value;
};

QString statusText(const CredentialStore::Lookup& found)
{
    switch (found.status) {
    case Status::Found:
        // An empty secret gives "found " with the trailing space, which keeps it apart from "not
        // found".
        return QStringLiteral("found ") + found.secret;
    case Status::NotFound:
        return QStringLiteral("not found");
    case Status::Unavailable:
        break;
    }
    return QStringLiteral("unavailable");
}

// One line for each of lookup, store and clear.
QStringList threeTimes(const QString& line)
{
    return QStringList{line, line, line};
}

QString run(MemoryCredentialStore& store, const Step& step)
{
    // Starts the line for store, clear and lookup. A reach step has no name and builds its own
    // shorter line.
    const QString head = step.op + QLatin1Char(' ') + step.name + QStringLiteral(" -> ");
    if (step.op == QLatin1String("store"))
        return head + QVariant(store.store(step.name, step.value)).toString();
    if (step.op == QLatin1String("clear"))
        return head + QVariant(store.clear(step.name)).toString();
    if (step.op == QLatin1String("reach")) {
        // Only the exact word "true" makes the store reachable; any other value cuts it off.
        store.setReachable(step.value == QLatin1String("true"));
        return QStringLiteral("reach ") + step.value;
    }
    return head + statusText(store.lookup(step.name));
}

// A D-Bus message bus of the test's own, on a socket in a temporary folder,
// on which nobody offers the Secret Service. A bus that lets no message
// through to its clients stands for one that has stopped answering.
class PrivateBus
{
public:
    // Returns true only once the daemon has printed its address, so a caller can connect straight
    // away. False means that no bus could be brought up, and the test is skipped instead of
    // failed.
    bool start(bool delivers)
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty() || !folder.isValid())
            return false;
        QFile config(folder.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        // Without this rule the policy still lets clients connect and send, but no message is
        // delivered to them. A client then waits until its own limit runs out.
        const QString receive = delivers ? QStringLiteral("<allow receive_sender=\"*\"/>") : QString();
        config.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
                                    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                    "<busconfig><type>session</type><listen>unix:path=%1</listen>"
                                    "<auth>EXTERNAL</auth><policy context=\"default\">"
                                    "<allow send_destination=\"*\"/>%2<allow own=\"*\"/></policy></busconfig>\n")
                         .arg(folder.filePath(QStringLiteral("bus")), receive)
                         .toUtf8());
        // Closing writes out what is still buffered; the daemon reads the file as soon as it
        // starts.
        config.close();
        // Error output is kept out of the channel that is read below, so the first line there is
        // the address. The --nofork option keeps the daemon as the direct child, which lets the
        // destructor end it.
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(daemon, {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                               QStringLiteral("--print-address")});
        // The daemon prints its address once it listens.
        if (!process.waitForStarted() || !process.waitForReadyRead(30000))
            return false;
        address = QString::fromUtf8(process.readLine()).trimmed();
        return !address.isEmpty();
    }

    // Waits for the daemon to end before the members go. It runs after a failed start too, where
    // there may be no process to stop.
    ~PrivateBus()
    {
        process.terminate();
        process.waitForFinished();
    }

    // Filled by start and meaningful only after it returned true.
    QString address;

private:
    // Declared before the process, so it is destroyed after it and the socket's folder outlasts
    // the daemon.
    QTemporaryDir folder;
    QProcess process;
};

} // namespace

// Needed for the columns that hold steps and layouts, as test data travels in a QVariant. Both
// macros must stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<Step>)
Q_DECLARE_METATYPE(Layout)

class CredentialStoreTest : public QObject
{
    Q_OBJECT

    QByteArray savedBusAddress;
    // A null array means that the variable was not set at all, which is different from set but
    // empty.
    QByteArray savedRuntimeDir;

    // A null string removes the variable, while an empty one sets it to nothing. The rows rely on
    // this to take a bus address away completely.
    static void setEnvironment(const char* name, const QString& value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    }

private Q_SLOTS:
    void init()
    {
        savedBusAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        savedRuntimeDir = qgetenv("XDG_RUNTIME_DIR");
    }

    void cleanup()
    {
        // The null case is passed on explicitly, so that a variable that was unset before the test
        // is unset again and not left behind as empty.
        setEnvironment("DBUS_SESSION_BUS_ADDRESS", savedBusAddress.isNull() ? QString() : QString(savedBusAddress));
        setEnvironment("XDG_RUNTIME_DIR", savedRuntimeDir.isNull() ? QString() : QString(savedRuntimeDir));
    }

    void memoryStore_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QStringList>("answers");

        QTest::newRow("round trip")
            << QList<Step>{{"lookup", entry, {}}, {"store", entry, secret}, {"lookup", entry, {}},
                           {"lookup", other, {}}, {"clear", entry, {}}, {"lookup", entry, {}}}
            << QStringList{"lookup http_proxy_password -> not found", "store http_proxy_password -> true",
                           "lookup http_proxy_password -> found " + secret, "lookup other_entry -> not found",
                           "clear http_proxy_password -> true", "lookup http_proxy_password -> not found"};
        // "first" must be gone after the second store under the same name, while "kept" under the
        // other name is untouched.
        QTest::newRow("a second store replaces the first; entries stay apart")
            << QList<Step>{{"store", entry, "first"}, {"store", other, "kept"}, {"store", entry, "second"},
                           {"lookup", entry, {}}, {"lookup", other, {}}}
            << QStringList{"store http_proxy_password -> true", "store other_entry -> true",
                           "store http_proxy_password -> true", "lookup http_proxy_password -> found second",
                           "lookup other_entry -> found kept"};
        QTest::newRow("an empty secret is kept and found as empty")
            << QList<Step>{{"store", entry, ""}, {"lookup", entry, {}}}
            << QStringList{"store http_proxy_password -> true", "lookup http_proxy_password -> found "};
        QTest::newRow("clearing what is not there succeeds")
            << QList<Step>{{"clear", other, {}}, {"lookup", other, {}}}
            << QStringList{"clear other_entry -> true", "lookup other_entry -> not found"};
        // While the store is out of reach, store and clear answer false and change nothing. After
        // "reach true" the lookup must give the original secret, neither "lost" nor nothing.
        QTest::newRow("out of reach: nothing found, kept or cleared; the kept secret survives")
            << QList<Step>{{"store", entry, secret}, {"reach", {}, "false"}, {"lookup", entry, {}},
                           {"store", entry, "lost"}, {"clear", entry, {}}, {"reach", {}, "true"},
                           {"lookup", entry, {}}}
            << QStringList{"store http_proxy_password -> true", "reach false",
                           "lookup http_proxy_password -> unavailable", "store http_proxy_password -> false",
                           "clear http_proxy_password -> false", "reach true",
                           "lookup http_proxy_password -> found " + secret};
    }

    void memoryStore()
    {
        QFETCH(QList<Step>, steps);
        QFETCH(QStringList, answers);
        MemoryCredentialStore store;
        QStringList got;
        // All steps share one fresh store, so their order matters. The lines are compared together
        // at the end, which shows the whole course of a failing row.
        for (const Step& step : steps)
            got << run(store, step);
        QCOMPARE(got, answers);
    }

    void processWideStore()
    {
        // Without an installed store the program reaches the desktop's.
        QVERIFY(dynamic_cast<SecretServiceStore*>(&CredentialStore::instance()));

        MemoryCredentialStore first;
        QVERIFY(first.store(entry, secret));
        // install returns the store that was installed before. That is null here, although
        // instance already gave the desktop's store: the fallback does not count as installed.
        QCOMPARE(CredentialStore::install(&first), nullptr);
        QCOMPARE(&CredentialStore::instance(), &first);
        QCOMPARE(statusText(CredentialStore::instance().lookup(entry)), "found " + secret);

        {
            // The inner block ends the life of the second store while it is installed. Afterwards
            // the program reaches the desktop's store again, not the first one that the second had
            // replaced.
            MemoryCredentialStore second;
            QCOMPARE(CredentialStore::install(&second), &first);
            QCOMPARE(statusText(CredentialStore::instance().lookup(entry)), QStringLiteral("not found"));
        }
        // A store that goes away is never reached afterwards.
        QVERIFY(dynamic_cast<SecretServiceStore*>(&CredentialStore::instance()));

        CredentialStore::install(&first);
        // Installing null takes the first store out before it goes out of scope, and the next test
        // expects instance to give the desktop's store.
        QCOMPARE(CredentialStore::install(nullptr), &first);
        QVERIFY(dynamic_cast<SecretServiceStore*>(&CredentialStore::instance()));
    }

    void desktopStoreInTheTestNamespace()
    {
        if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("this environment publishes a session bus; the namespace of ctest does not");
        // The second way to a session bus is a socket named bus in the runtime folder, so an empty
        // address variable alone does not prove that there is none.
        const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (!runtimeDir.isEmpty() && QFile::exists(runtimeDir + QStringLiteral("/bus")))
            QSKIP("this environment has a session bus socket; the namespace of ctest does not");

        MessageCapture capture;
        CredentialStore& store = CredentialStore::instance();
        QCOMPARE(statusText(store.lookup(entry)), QStringLiteral("unavailable"));
        QVERIFY(!store.store(entry, secret));
        QVERIFY(!store.clear(entry));
        // Each of the three operations reports the failure for itself; the second and third are
        // not silenced because the first has already done so.
        QCOMPARE(capture.lines(), threeTimes(QStringLiteral("Credential store unavailable: no session bus")));
    }

    void desktopStoreWithoutUsableKeyring_data()
    {
        // The column holds functions, not results. Qt calls this slot once before the rows run, so
        // changing the environment here would not set up each row separately.
        QTest::addColumn<Layout>("layout");

        QTest::newRow("no bus published, no runtime folder")
            << Layout(
                   [](QTemporaryDir&, std::unique_ptr<QObject>&) {
                       setEnvironment("DBUS_SESSION_BUS_ADDRESS", QString());
                       setEnvironment("XDG_RUNTIME_DIR", QString());
                       return QStringLiteral("no session bus");
                   });
        QTest::newRow("runtime folder without a bus socket")
            << Layout(
                   [](QTemporaryDir& dir, std::unique_ptr<QObject>&) {
                       // The address has to be removed first, so that the store turns to the
                       // runtime folder, which exists but holds no socket.
                       setEnvironment("DBUS_SESSION_BUS_ADDRESS", QString());
                       setEnvironment("XDG_RUNTIME_DIR", dir.path());
                       return QStringLiteral("no session bus");
                   });
        QTest::newRow("published address where nothing listens")
            << Layout(
                   [](QTemporaryDir& dir, std::unique_ptr<QObject>&) {
                       setEnvironment("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir.filePath("absent"));
                       // No reason is fixed for this row, so the test checks only the common
                       // beginning of the line.
                       return QString();
                   });
        QTest::newRow("runtime folder bus that never answers")
            << Layout(
                   [](QTemporaryDir& dir, std::unique_ptr<QObject>& keep) {
                       // The kernel takes the connection; nobody ever speaks.
                       auto* silent = new QLocalServer;
                       // Hands the server to the caller's holder. It has to outlive this lambda,
                       // because destroying it would close the socket before the store tries to
                       // connect.
                       keep.reset(silent);
                       silent->listen(dir.filePath("bus"));
                       setEnvironment("DBUS_SESSION_BUS_ADDRESS", QString());
                       setEnvironment("XDG_RUNTIME_DIR", dir.path());
                       return QStringLiteral("no answer in time");
                   });
    }

    void desktopStoreWithoutUsableKeyring()
    {
        QFETCH(Layout, layout);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Declared after the folder and so destroyed before it: a server kept here closes its
        // socket while the folder still exists.
        std::unique_ptr<QObject> keep;
        // Has to run before the store is created, so that the store finds the row's environment
        // whenever it reads it.
        const QString reason = layout(dir, keep);

        // A short limit keeps the bus that never answers from holding the
        // test up; the outcome is the same with any limit.
        SecretServiceStore store(300);
        MessageCapture capture;
        QCOMPARE(statusText(store.lookup(entry)), QStringLiteral("unavailable"));
        QVERIFY(!store.store(entry, secret));
        QVERIFY(!store.clear(entry));

        const QStringList lines = capture.lines();
        QCOMPARE(lines.size(), 3);
        for (const QString& line : lines) {
            QVERIFY2(line.startsWith(QStringLiteral("Credential store unavailable: ") + reason), qPrintable(line));
            // The store call above was given the secret, and a diagnostic line must not repeat it.
            QVERIFY2(!line.contains(secret), qPrintable(line));
        }
    }

    void desktopStoreOnAPrivateBus_data()
    {
        QTest::addColumn<bool>("delivers");
        QTest::addColumn<QString>("line");
        QTest::newRow("bus without a Secret Service")
            << true << QStringLiteral("Credential store unavailable: no Secret Service on the session bus");
        QTest::newRow("bus that never answers")
            << false << QStringLiteral("Credential store unavailable: no answer in time");
    }

    void desktopStoreOnAPrivateBus()
    {
        QFETCH(bool, delivers);
        QFETCH(QString, line);
        // Declared before the store and therefore destroyed after it, so the bus stays up for as
        // long as the store may use it.
        PrivateBus bus;
        if (!bus.start(delivers))
            QSKIP("no dbus-daemon to start a private bus with");
        // The address is known only after start, and it has to be in place before the store is
        // created. cleanup puts the former value back.
        setEnvironment("DBUS_SESSION_BUS_ADDRESS", bus.address);

        SecretServiceStore store(300);
        MessageCapture capture;
        QCOMPARE(statusText(store.lookup(entry)), QStringLiteral("unavailable"));
        QVERIFY(!store.store(entry, secret));
        QVERIFY(!store.clear(entry));
        QCOMPARE(capture.lines(), threeTimes(line));
    }
};

VERDALO_TEST_MAIN(CredentialStoreTest)
#include "tst_credentialstore.moc"
