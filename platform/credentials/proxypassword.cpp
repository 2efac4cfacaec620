/*
 * Reads and writes one password through the active credential store while retiring an older copy
 * in the settings. Both paths ask the store first, and its answer decides whether the settings
 * copy may go.
 */
#include "proxypassword.h"

#include "credentialstore.h"

#include <QSettings>

namespace Verdalo {

const char* const ProxyPassword::CredentialEntry = "http_proxy_password";
const char* const ProxyPassword::LegacySettingsKey = "proxy_password";

QString ProxyPassword::read()
{
    CredentialStore& store = CredentialStore::instance();
    const QString entry = QLatin1String(CredentialEntry);
    const QString legacyKey = QLatin1String(LegacySettingsKey);
    const CredentialStore::Lookup kept = store.lookup(entry);

    QSettings settings;
    if (kept.status == CredentialStore::Status::Found) {
        if (settings.contains(legacyKey))
            settings.remove(legacyKey);
        return kept.secret;
    }
    if (!settings.contains(legacyKey))
        return QString();
    const QString legacy = settings.value(legacyKey).toString();
    // Only a definite NotFound starts the move. If storing fails, the settings value stays and the
    // next read tries again.
    if (kept.status == CredentialStore::Status::NotFound && store.store(entry, legacy))
        settings.remove(legacyKey);
    return legacy;
}

bool ProxyPassword::write(const QString& password)
{
    CredentialStore& store = CredentialStore::instance();
    const QString entry = QLatin1String(CredentialEntry);
    const QString legacyKey = QLatin1String(LegacySettingsKey);
    const bool kept = password.isEmpty() ? store.clear(entry) : store.store(entry, password);

    QSettings settings;
    // With the store unreachable and "a" in the settings, writing "b" removes "a", while writing
    // "a" leaves it.
    if (settings.contains(legacyKey) && (kept || settings.value(legacyKey).toString() != password))
        settings.remove(legacyKey);
    return kept;
}

} // namespace Verdalo
