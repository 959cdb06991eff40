/*
 * Keeps secrets in a map keyed by service and account, for tests. A switch for each operation
 * makes it report failure and leave the items untouched. One mutex guards the items, switches and
 * call counter; each method takes it once and calls no other locking method, as it is not
 * recursive.
 */
#include "platform/secrets/MemorySecretStore.h"

namespace platform::sim {

SecretStore::Found MemorySecretStore::find(const std::string& service, const std::string& account)
{
    std::lock_guard lock(mutex_);
    // Counted before the failure switch is looked at, so failed calls count too.
    ++calls_;
    if (failLookups_)
        return {std::nullopt, true};
    auto found = items_.find({service, account});
    if (found == items_.end())
        return {};
    return {found->second};
}

bool MemorySecretStore::store(
    const std::string& service, const std::string& account, const std::string& secret)
{
    std::lock_guard lock(mutex_);
    ++calls_;
    if (failStores_)
        return false;
    items_[{service, account}] = secret;
    return true;
}

bool MemorySecretStore::remove(const std::string& service, const std::string& account)
{
    std::lock_guard lock(mutex_);
    ++calls_;
    if (failRemoves_)
        return false;
    // Erasing an absent key does nothing, so removing a missing item still succeeds.
    items_.erase({service, account});
    return true;
}

void MemorySecretStore::failLookups(bool fail)
{
    std::lock_guard lock(mutex_);
    failLookups_ = fail;
}

void MemorySecretStore::failStores(bool fail)
{
    std::lock_guard lock(mutex_);
    failStores_ = fail;
}

void MemorySecretStore::failRemoves(bool fail)
{
    std::lock_guard lock(mutex_);
    failRemoves_ = fail;
}

// Does not raise the call counter, so a test can prepare items without disturbing callCount.
void MemorySecretStore::put(const std::string& service, const std::string& account, std::string bytes)
{
    std::lock_guard lock(mutex_);
    items_[{service, account}] = std::move(bytes);
}

size_t MemorySecretStore::itemCount() const
{
    std::lock_guard lock(mutex_);
    return items_.size();
}

size_t MemorySecretStore::callCount() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

} // namespace platform::sim
