/*
 * Implements the credential interface on a hash. Each operation tests the reachable flag first, so
 * an unreachable store neither changes nor reveals its entries.
 */
#include "memorycredentialstore.h"

namespace Verdalo {

bool MemoryCredentialStore::store(const QString& entry, const QString& secret)
{
    if (!reachable)
        return false;
    secrets.insert(entry, secret);
    return true;
}

CredentialStore::Lookup MemoryCredentialStore::lookup(const QString& entry)
{
    // Starts as Unavailable, which lets callers tell an unreachable store from a missing entry.
    Lookup result;
    if (!reachable)
        return result;
    const auto found = secrets.constFind(entry);
    if (found == secrets.constEnd()) {
        result.status = Status::NotFound;
        return result;
    }
    result.status = Status::Found;
    result.secret = found.value();
    return result;
}

bool MemoryCredentialStore::clear(const QString& entry)
{
    if (!reachable)
        return false;
    secrets.remove(entry);
    return true;
}

void MemoryCredentialStore::setReachable(bool value)
{
    reachable = value;
}

} // namespace Verdalo
