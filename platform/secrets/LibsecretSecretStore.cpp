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

// Errors are dropped: the callers only need to know whether it worked (a lookup, whether it failed).
struct ErrorHolder {
    GError* error = nullptr;
    ~ErrorHolder()
    {
        if (error)
            g_error_free(error);
    }
};

// After a successful write: other items of the pair (in another collection, or written under
// another schema name, which the replacing write does not match) are superseded by it. Keeps
// one item holding `secret` and deletes the rest it can read; a failure here leaves an extra
// item but never the written one.
void removeSuperseded(const std::string& service, const std::string& account, const std::string& secret)
{
    ErrorHolder holder;
    GList* found = secret_password_search_sync(schema(), SECRET_SEARCH_ALL, nullptr, &holder.error, "service",
        service.c_str(), "account", account.c_str(), nullptr);
    bool kept = false;
    for (GList* at = found; at; at = at->next) {
        auto* retrievable = static_cast<SecretRetrievable*>(at->data);
        ErrorHolder readError;
        SecretValue* value = secret_retrievable_retrieve_secret_sync(retrievable, nullptr, &readError.error);
        if (!value)
            continue;
        gsize length = 0;
        const gchar* bytes = secret_value_get(value, &length);
        bool same = std::string(bytes ? bytes : "", bytes ? length : 0) == secret;
        secret_value_unref(value);
        if (same && !kept) {
            kept = true;
            continue;
        }
        if (SECRET_IS_ITEM(retrievable)) {
            ErrorHolder deleteError;
            secret_item_delete_sync(SECRET_ITEM(retrievable), nullptr, &deleteError.error);
        }
    }
    g_list_free_full(found, g_object_unref);
}

} // namespace

SecretStore::Found LibsecretSecretStore::find(const std::string& service, const std::string& account)
{
    ErrorHolder holder;
    SecretValue* value = secret_password_lookup_binary_sync(
        schema(), nullptr, &holder.error, "service", service.c_str(), "account", account.c_str(), nullptr);
    if (!value)
        return {std::nullopt, holder.error != nullptr};
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    std::string secret(bytes ? bytes : "", bytes ? length : 0);
    secret_value_unref(value);
    return {std::move(secret)};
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
    if (!stored || holder.error)
        return false;
    removeSuperseded(service, account, secret);
    return true;
}

bool LibsecretSecretStore::remove(const std::string& service, const std::string& account)
{
    ErrorHolder holder;
    secret_password_clear_sync(
        schema(), nullptr, &holder.error, "service", service.c_str(), "account", account.c_str(), nullptr);
    return holder.error == nullptr;
}

} // namespace platform
