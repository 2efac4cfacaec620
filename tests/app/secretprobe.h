#ifndef VERDALO_TESTS_SECRETPROBE_H
#define VERDALO_TESTS_SECRETPROBE_H

#include "credentialstore.h"
#include "proxypassword.h"

#include <QFile>
#include <QSettings>
#include <QString>

namespace Verdalo {
namespace Testing {

// Where the proxy password ended up: "found <password>", "not found" or
// "unavailable", as the store answers for the proxy password's entry.
inline QString proxyPasswordKept(CredentialStore& store = CredentialStore::instance())
{
    const CredentialStore::Lookup found = store.lookup(QLatin1String(ProxyPassword::CredentialEntry));
    switch (found.status) {
    case CredentialStore::Status::Found:
        return QStringLiteral("found ") + found.secret;
    case CredentialStore::Status::NotFound:
        return QStringLiteral("not found");
    case CredentialStore::Status::Unavailable:
        break;
    }
    return QStringLiteral("unavailable");
}

// Whether the text stands anywhere in the settings file as written to disk.
inline bool settingsFileContains(const QString& text)
{
    QSettings settings;
    settings.sync();
    QFile file(settings.fileName());
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8());
}

} // namespace Testing
} // namespace Verdalo

#endif
