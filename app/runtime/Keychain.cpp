/*
 * Reads, writes and migrates the API key through one replaceable secret store. Every operation
 * goes through `store()`, which prefers the store set by `useStore`, then memory in a test run,
 * then the Secret Service. In a screenshot run the key functions return before they ask for a
 * store, so none is even constructed by them.
 */
#include "app/runtime/Keychain.h"

#include "app/runtime/RunMode.h"
#include "base/Text.h"
#include "platform/secrets/LibsecretSecretStore.h"
#include "platform/secrets/MemorySecretStore.h"

#include <atomic>

namespace lexora::Keychain {

namespace {
// Atomic, so the pointer can be swapped while another thread reads it. It does not own the store:
// whoever sets a replacement must keep it alive until it is taken back.
std::atomic<platform::SecretStore*>& chosen()
{
    static std::atomic<platform::SecretStore*> store{nullptr};
    return store;
}
} // namespace

platform::SecretStore& store()
{
    if (platform::SecretStore* replacement = chosen().load())
        return *replacement;
    // Tests never reach the user's keyring.
    if (RunMode::isUnderTests()) {
        static platform::sim::MemorySecretStore memory;
        return memory;
    }
    static platform::LibsecretSecretStore secretService;
    return secretService;
}

void useStore(platform::SecretStore* replacement) { chosen().store(replacement); }

Reading lookup(const std::string& account)
{
    if (RunMode::isSnapshot())
        return {};
    auto found = store().find(kService, account);
    if (found.failed)
        return {std::nullopt, true};
    // A missing item and undecodable bytes both give an empty reading with `failed` false, unlike
    // the failed read above.
    if (!found.secret || !base::isValidUtf8(*found.secret))
        return {};
    return {std::move(found.secret)};
}

std::optional<std::string> read(const std::string& account) { return lookup(account).key; }

bool write(const std::string& account, const std::string& key)
{
    if (RunMode::isSnapshot())
        return true;
    if (key.empty())
        return store().remove(kService, account);
    // One replacing write: a failure leaves the previous key in place.
    return store().store(kService, account, key);
}

void moveFormerKey(const std::string& account)
{
    if (RunMode::isSnapshot())
        return;
    std::optional<std::string> former = store().lookup(kFormerService, account);
    if (!former)
        return;
    // A key saved under the current name since is the newer one.
    if (!store().lookup(kService, account) && !store().store(kService, account, *former))
        return;
    // Also reached when the current name already held a key: that key stays and the former one is
    // dropped uncopied.
    store().remove(kFormerService, account);
}

} // namespace lexora::Keychain
