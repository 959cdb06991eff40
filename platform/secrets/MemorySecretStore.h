#pragma once

#include "platform/secrets/SecretStore.h"

#include <map>
#include <mutex>
#include <utility>

namespace platform::sim {

// Secret items in memory, with failures a test turns on.
class MemorySecretStore final : public SecretStore {
public:
    Found find(const std::string& service, const std::string& account) override;
    bool store(const std::string& service, const std::string& account, const std::string& secret) override;
    bool remove(const std::string& service, const std::string& account) override;

    void failLookups(bool fail);
    void failStores(bool fail);
    void failRemoves(bool fail);
    // Puts bytes in place as another program might have, bypassing the failures.
    void put(const std::string& service, const std::string& account, std::string bytes);
    size_t itemCount() const;
    // Calls of lookup, store and remove so far.
    size_t callCount() const;

private:
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, std::string> items_;
    bool failLookups_ = false;
    bool failStores_ = false;
    bool failRemoves_ = false;
    size_t calls_ = 0;
};

} // namespace platform::sim
