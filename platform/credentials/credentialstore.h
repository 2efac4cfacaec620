#ifndef VERDALO_CREDENTIALSTORE_H
#define VERDALO_CREDENTIALSTORE_H

#include <QString>

namespace Verdalo {

// A place where the program keeps secrets (the proxy password) out of the
// settings file. Each secret lives under an entry name chosen by the caller.
// The store may be out of reach (no session, no keyring daemon): callers
// must then carry on without keeping the secret, and never fall back to
// writing it anywhere else.
class CredentialStore
{
public:
    enum class Status { Found, NotFound, Unavailable };

    struct Lookup
    {
        Status status = Status::Unavailable;
        // Set only when status is Found.
        QString secret;
    };

    virtual ~CredentialStore();

    // Keeps secret under entry, replacing an earlier one. False when the
    // store could not be reached or refused it: the secret is then not kept.
    virtual bool store(const QString& entry, const QString& secret) = 0;
    virtual Lookup lookup(const QString& entry) = 0;
    // Removes the secret under entry. True when none is kept afterwards
    // (also when there was none); false when the store could not be reached.
    virtual bool clear(const QString& entry) = 0;

    // The store the whole program uses: the one installed, else the
    // desktop's Secret Service.
    static CredentialStore& instance();
    // Installs a store for the whole process (tests install an in-memory
    // one) and returns the one it replaces, null for the default. Passing
    // null restores the default. The caller keeps ownership.
    static CredentialStore* install(CredentialStore* store);
};

} // namespace Verdalo

#endif
