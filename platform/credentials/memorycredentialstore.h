#ifndef VERDALO_MEMORYCREDENTIALSTORE_H
#define VERDALO_MEMORYCREDENTIALSTORE_H

#include "credentialstore.h"

#include <QHash>

namespace Verdalo {

// A credential store that lives in memory, for tests: it keeps what it is
// given while it is reachable, and behaves like an unreachable desktop store
// (nothing found, nothing kept) while it is not.
class MemoryCredentialStore : public CredentialStore
{
public:
    bool store(const QString& entry, const QString& secret) override;
    Lookup lookup(const QString& entry) override;
    bool clear(const QString& entry) override;

    // What is kept stays kept while the store is out of reach.
    void setReachable(bool reachable);

private:
    QHash<QString, QString> secrets;
    bool reachable = true;
};

} // namespace Verdalo

#endif
