#pragma once

#include <optional>
#include <string>

namespace platform {

// Generic secret items keyed by a service and an account, at most one item per pair.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // What a lookup found: the item's bytes, none when there is no item, or a failed read (a locked
    // or unreachable store, access refused), which says nothing about the item.
    struct Found {
        std::optional<std::string> secret;
        bool failed = false;
    };
    virtual Found find(const std::string& service, const std::string& account) = 0;
    // The item's bytes, or nullopt: no item, or a failed read.
    std::optional<std::string> lookup(const std::string& service, const std::string& account)
    {
        return find(service, account).secret;
    }
    // Stores `secret` as the item of service and account, replacing an existing one in the same
    // step. False when it could not be stored; an existing item then stays as it was.
    virtual bool store(const std::string& service, const std::string& account, const std::string& secret) = 0;
    // Removes the item. True when none remains (also when there was none).
    virtual bool remove(const std::string& service, const std::string& account) = 0;
};

} // namespace platform
