#ifndef VERDALO_PROXYPASSWORD_H
#define VERDALO_PROXYPASSWORD_H

#include <QString>

namespace Verdalo {

// The password of the HTTP proxy through which the update check fetches. It
// lives in the credential store under the entry "http_proxy_password", never
// in the settings file. Earlier versions kept it in clear in the settings
// key "proxy_password"; such a value is moved into the store the first time
// it is read.
class ProxyPassword
{
public:
    static const char* const CredentialEntry;
    static const char* const LegacySettingsKey;

    // The stored password: the credential store's, else the legacy settings
    // value, else empty. A legacy value is taken into the store and then
    // removed from the settings; while the store cannot be reached it is
    // used as it is and left where it was, never copied anywhere else. When
    // the store already holds a password, a leftover legacy value is stale
    // and is removed.
    static QString read();

    // Keeps password as the proxy password; an empty one removes what was
    // kept. True when the store now holds it (for an empty one: holds none).
    // Once the store has it, a legacy value is removed. While the store
    // cannot be reached the password is not kept anywhere; a legacy value is
    // then left only when it is the same password, so a replaced one can
    // never stand in for it.
    static bool write(const QString& password);
};

} // namespace Verdalo

#endif
