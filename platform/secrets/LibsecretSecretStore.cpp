#include "platform/secrets/LibsecretSecretStore.h"

#include <libsecret/secret.h>

namespace platform {

namespace {

const SecretSchema* schema()
{
    // Matched by attributes only, so items written under another schema name are still found.
    static const SecretSchema schema = {
        "app.lexora.GenericPassword",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &schema;
}

// Errors are dropped: the callers only need to know whether it worked.
struct ErrorHolder {
    GError* error = nullptr;
    ~ErrorHolder()
    {
        if (error)
            g_error_free(error);
    }
};

} // namespace

std::optional<std::string> LibsecretSecretStore::lookup(
    const std::string& service, const std::string& account)
{
    ErrorHolder holder;
    SecretValue* value = secret_password_lookup_binary_sync(
        schema(), nullptr, &holder.error, "service", service.c_str(), "account", account.c_str(), nullptr);
    if (!value)
        return std::nullopt;
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    std::string secret(bytes ? bytes : "", bytes ? length : 0);
    secret_value_unref(value);
    return secret;
}

bool LibsecretSecretStore::store(
    const std::string& service, const std::string& account, const std::string& secret)
{
    ErrorHolder holder;
    SecretValue* value = secret_value_new(secret.data(), gssize(secret.size()), "text/plain");
    std::string label = service + " (" + account + ")";
    // The Secret Service replaces an item with the same attributes in this one call.
    gboolean stored = secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
        value, nullptr, &holder.error, "service", service.c_str(), "account", account.c_str(), nullptr);
    secret_value_unref(value);
    return stored && !holder.error;
}

bool LibsecretSecretStore::remove(const std::string& service, const std::string& account)
{
    ErrorHolder holder;
    secret_password_clear_sync(
        schema(), nullptr, &holder.error, "service", service.c_str(), "account", account.c_str(), nullptr);
    return holder.error == nullptr;
}

} // namespace platform
