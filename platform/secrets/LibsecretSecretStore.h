#pragma once

#include "platform/secrets/SecretStore.h"

namespace platform {

// Items of the freedesktop Secret Service (GNOME Keyring, KWallet …) through libsecret, in the
// default collection, with the attributes "service" and "account".
class LibsecretSecretStore final : public SecretStore {
public:
    Found find(const std::string& service, const std::string& account) override;
    bool store(const std::string& service, const std::string& account, const std::string& secret) override;
    bool remove(const std::string& service, const std::string& account) override;
};

} // namespace platform
