// glib's headers use the word "signals", which Qt's headers turn into a
// keyword: they must come first.
#include <libsecret/secret.h>

#include "secretservicestore.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Verdalo {

namespace {

const char* const SecretServiceName = "org.freedesktop.secrets";
const char* const EntryAttribute = "entry";

const SecretSchema* credentialSchema()
{
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "VerdaloPro.Credential";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0].name = EntryAttribute;
        s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return s;
    }();
    return &schema;
}

// Cancels the GLib calls given its cancellable once the limit has passed,
// from a watcher thread (the calls block the one thread of the program).
class Deadline
{
public:
    explicit Deadline(int limitMs)
        : cancellable(g_cancellable_new())
        , watcher([this, limitMs] {
            std::unique_lock<std::mutex> lock(mutex);
            if (!ended.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return finished; }))
                g_cancellable_cancel(cancellable);
        })
    {
    }

    ~Deadline()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            finished = true;
        }
        ended.notify_one();
        watcher.join();
        g_object_unref(cancellable);
    }

    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    GCancellable* get() const { return cancellable; }

private:
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    GCancellable* cancellable;
    std::thread watcher;
};

void reportUnavailable(const QString& reason)
{
    qDebug().noquote() << QStringLiteral("Credential store unavailable: %1").arg(reason);
}

// Reports a failed call and frees its error; a null error reports nothing.
bool failed(GError* error)
{
    if (!error)
        return false;
    // Only the deadline ever cancels.
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
        reportUnavailable(QStringLiteral("no answer in time"));
    else
        reportUnavailable(QString::fromUtf8(error->message));
    g_error_free(error);
    return true;
}

// The session bus's address as the desktop publishes it. Deliberately no
// fallback that would launch a bus of its own.
QByteArray sessionBusAddress()
{
    const QByteArray published = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!published.isEmpty())
        return published;
    const QByteArray runtimeDir = qgetenv("XDG_RUNTIME_DIR");
    if (runtimeDir.isEmpty())
        return QByteArray();
    const QByteArray socketPath = runtimeDir + "/bus";
    if (!QFileInfo::exists(QFile::decodeName(socketPath)))
        return QByteArray();
    gchar* escaped = g_dbus_address_escape_value(socketPath.constData());
    QByteArray address("unix:path=");
    address.append(escaped);
    g_free(escaped);
    return address;
}

// Asks the bus daemon one question; null on failure (reported).
GVariant* askBus(GDBusConnection* bus, const char* method, GVariant* parameters, const char* replyType,
                 GCancellable* cancellable)
{
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", method, parameters,
                                                  G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE, -1,
                                                  cancellable, &error);
    failed(error);
    return reply;
}

bool nameOwnedOrActivatable(GDBusConnection* bus, GCancellable* cancellable)
{
    GVariant* owned = askBus(bus, "NameHasOwner", g_variant_new("(s)", SecretServiceName), "(b)", cancellable);
    if (!owned)
        return false;
    gboolean hasOwner = FALSE;
    g_variant_get(owned, "(b)", &hasOwner);
    g_variant_unref(owned);
    if (hasOwner)
        return true;

    GVariant* activatable = askBus(bus, "ListActivatableNames", nullptr, "(as)", cancellable);
    if (!activatable)
        return false;
    bool found = false;
    GVariantIter* names = nullptr;
    const gchar* name = nullptr;
    g_variant_get(activatable, "(as)", &names);
    while (!found && g_variant_iter_loop(names, "&s", &name))
        found = g_strcmp0(name, SecretServiceName) == 0;
    g_variant_iter_free(names);
    g_variant_unref(activatable);
    if (!found)
        reportUnavailable(QStringLiteral("no Secret Service on the session bus"));
    return found;
}

} // namespace

SecretServiceStore::SecretServiceStore(int probeLimit, int operationLimit)
    : probeLimitMs(probeLimit)
    , operationLimitMs(operationLimit)
{
}

bool SecretServiceStore::serviceOffered() const
{
    const QByteArray address = sessionBusAddress();
    if (address.isEmpty()) {
        reportUnavailable(QStringLiteral("no session bus"));
        return false;
    }
    // A connection of its own for the question, so that a bus that turns out
    // unusable leaves nothing behind in the process. It says Hello itself:
    // GLib's own Hello could not be cut short by the deadline.
    Deadline deadline(probeLimitMs);
    GError* error = nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address.constData(), G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT, nullptr, deadline.get(), &error);
    if (failed(error) || !bus)
        return false;
    GVariant* hello = askBus(bus, "Hello", nullptr, "(s)", deadline.get());
    if (hello)
        g_variant_unref(hello);
    const bool offered = hello && nameOwnedOrActivatable(bus, deadline.get());
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return offered;
}

bool SecretServiceStore::store(const QString& entry, const QString& secret)
{
    if (!serviceOffered())
        return false;
    Deadline deadline(operationLimitMs);
    GError* error = nullptr;
    const QByteArray label = QStringLiteral("Verdalo Pro: %1").arg(entry).toUtf8();
    const gboolean stored = secret_password_store_sync(
        credentialSchema(), SECRET_COLLECTION_DEFAULT, label.constData(), secret.toUtf8().constData(),
        deadline.get(), &error, EntryAttribute, entry.toUtf8().constData(), nullptr);
    return !failed(error) && stored;
}

CredentialStore::Lookup SecretServiceStore::lookup(const QString& entry)
{
    Lookup result;
    if (!serviceOffered())
        return result;
    Deadline deadline(operationLimitMs);
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(credentialSchema(), deadline.get(), &error, EntryAttribute,
                                                entry.toUtf8().constData(), nullptr);
    if (failed(error))
        return result;
    if (!secret) {
        result.status = Status::NotFound;
        return result;
    }
    result.status = Status::Found;
    result.secret = QString::fromUtf8(secret);
    // Wipes the library's copy before freeing it.
    secret_password_free(secret);
    return result;
}

bool SecretServiceStore::clear(const QString& entry)
{
    if (!serviceOffered())
        return false;
    Deadline deadline(operationLimitMs);
    GError* error = nullptr;
    // False without an error only means there was nothing to remove.
    secret_password_clear_sync(credentialSchema(), deadline.get(), &error, EntryAttribute,
                               entry.toUtf8().constData(), nullptr);
    return !failed(error);
}

} // namespace Verdalo
