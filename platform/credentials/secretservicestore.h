#ifndef VERDALO_SECRETSERVICESTORE_H
#define VERDALO_SECRETSERVICESTORE_H

#include "credentialstore.h"

namespace Verdalo {

// The desktop's keyring, reached over the session bus through the Secret
// Service interface. Every secret is an item of the default (login)
// collection with the attributes xdg:schema = "VerdaloPro.Credential" and
// entry = the entry name, labelled "Verdalo Pro: <entry>".
//
// Before each operation the store checks that a session bus is there and
// that some process offers the Secret Service on it; without either it
// reports itself unavailable at once. No bus is ever started on the
// program's behalf. A bus or keyring daemon that does not answer cannot hang
// the program: reaching the bus is given probeLimitMs, one operation (which
// may include the desktop asking the user to unlock the keyring)
// operationLimitMs; past that the store counts as unavailable.
class SecretServiceStore : public CredentialStore
{
public:
    explicit SecretServiceStore(int probeLimitMs = 3000, int operationLimitMs = 120000);

    bool store(const QString& entry, const QString& secret) override;
    Lookup lookup(const QString& entry) override;
    bool clear(const QString& entry) override;

private:
    bool serviceOffered() const;

    int probeLimitMs;
    int operationLimitMs;
};

} // namespace Verdalo

#endif
