#include "credentialstore.h"

#include "secretservicestore.h"

namespace Verdalo {

namespace {
CredentialStore* installedStore = nullptr;
}

CredentialStore::~CredentialStore()
{
    if (installedStore == this)
        installedStore = nullptr;
}

CredentialStore& CredentialStore::instance()
{
    if (installedStore)
        return *installedStore;
    // Created on first use only: nothing reaches the session bus before a
    // secret is actually wanted.
    static SecretServiceStore desktopStore;
    return desktopStore;
}

CredentialStore* CredentialStore::install(CredentialStore* store)
{
    CredentialStore* previous = installedStore;
    installedStore = store;
    return previous;
}

} // namespace Verdalo
