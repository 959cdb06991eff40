#pragma once

#include <optional>
#include <string>

namespace platform {
class SecretStore;
}

namespace lexora {

// The cloud service's API key, kept as a secret item outside the database. Every read asks the
// store again, so a key saved in the settings is used by the next request.
namespace Keychain {

inline constexpr const char* kService = "app.lexora.api-keys";
// The name earlier versions stored the key under.
inline constexpr const char* kFormerService = "app.lexora.mac.api-keys";

// What the store holds for an account: its key (none without an item, bytes that are not UTF-8,
// or in a screenshot run), or a read that failed and says nothing about the key.
struct Reading {
    std::optional<std::string> key;
    bool failed = false;
};
Reading lookup(const std::string& account);
// The stored key, or nullopt: no key, or a failed read.
std::optional<std::string> read(const std::string& account);
// Stores the key (an empty key removes it). False when it could not be stored; the previous key
// then stays as it was.
bool write(const std::string& account, const std::string& key);
// Moves a key stored under the former name to the current one. The former item goes only once
// the current one holds a key, so a failed step loses nothing and the next launch tries again.
void moveFormerKey(const std::string& account);

// The store behind both: the Secret Service, or memory in a test run.
platform::SecretStore& store();
// Puts another store behind both (the simulated desktop, tests); nullptr goes back to the default.
void useStore(platform::SecretStore* store);

} // namespace Keychain
} // namespace lexora
