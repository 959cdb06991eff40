#include "platform/secrets/LibsecretSecretStore.h"
#include "tests/support/Requirement.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char* kSessionMark = "LEXORA_SECRET_SERVICE_SESSION";

bool onPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        std::string folder
            = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!folder.empty() && access((std::filesystem::path(folder) / program).c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

// Runs this test again inside a private D-Bus session with a freshly unlocked GNOME Keyring,
// its home in a temporary folder, and returns the exit status and the output.
std::pair<int, std::string> runInPrivateSecretService(const std::string& testName)
{
    test::TempDir home;
    std::filesystem::create_directories(home / "run");
    std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
    std::string script = "export HOME=\"$1\" XDG_RUNTIME_DIR=\"$1/run\" XDG_DATA_HOME=\"$1/data\" "
                         "XDG_CONFIG_HOME=\"$1/config\"\n"
                         "printf 'throwaway-password' | gnome-keyring-daemon --unlock --components=secrets "
                         ">/dev/null || exit 90\n"
                         "exec \"$2\" --gtest_filter=\"$3\"\n";
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = testName;

    int fds[2];
    if (pipe(fds) != 0)
        return {-1, "pipe failed"};
    pid_t child = fork();
    if (child == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        setenv(kSessionMark, "1", 1);
        std::string homePath = home.path().string();
        const char* argv[] = {"dbus-run-session", "--", "sh", "-c", script.c_str(), "sh", homePath.c_str(),
            self.c_str(), filter.c_str(), nullptr};
        execvp(argv[0], const_cast<char* const*>(argv));
        _exit(127);
    }
    close(fds[1]);
    std::string output;
    std::array<char, 4096> buffer;
    ssize_t n;
    while ((n = read(fds[0], buffer.data(), buffer.size())) > 0)
        output.append(buffer.data(), size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// An item of the pair written by another program: another schema name, so a replacing write
// of ours does not match it.
bool storeForeignItem(const std::string& service, const std::string& account, const char* secret)
{
    static const SecretSchema foreign = {"org.example.OtherTool", SECRET_SCHEMA_NONE,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    GError* error = nullptr;
    gboolean stored = secret_password_store_sync(&foreign, SECRET_COLLECTION_DEFAULT, "foreign", secret,
        nullptr, &error, "service", service.c_str(), "account", account.c_str(), nullptr);
    if (error)
        g_error_free(error);
    return stored;
}

// Every item of the pair, whatever its schema.
size_t itemCount(const std::string& service, const std::string& account)
{
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(service.c_str()));
    g_hash_table_insert(attributes, const_cast<char*>("account"), const_cast<char*>(account.c_str()));
    GError* error = nullptr;
    GList* found = secret_password_searchv_sync(nullptr, attributes, SECRET_SEARCH_ALL, nullptr, &error);
    g_hash_table_unref(attributes);
    if (error)
        g_error_free(error);
    size_t count = g_list_length(found);
    g_list_free_full(found, g_object_unref);
    return count;
}

} // namespace

TEST(LibsecretSecretStore, StoresReplacesAndRemovesItemsInARealSecretService)
{
    if (!std::getenv(kSessionMark)) {
        LEXORA_REQUIRE(onPath("dbus-run-session") && onPath("gnome-keyring-daemon"),
            "no private Secret Service can be started here: dbus-run-session or gnome-keyring-daemon is "
            "missing "
            "(Debian packages dbus, gnome-keyring)");
        auto [status, output] = runInPrivateSecretService("LibsecretSecretStore.*");
        LEXORA_REQUIRE(status != 90 && status != 127, "the private Secret Service did not start:\n" + output);
        EXPECT_EQ(status, 0) << output;
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
        return;
    }

    platform::LibsecretSecretStore store;
    const std::string service = "app.lexora.api-keys";
    EXPECT_EQ(store.lookup(service, "anthropic"), std::nullopt);
    EXPECT_FALSE(store.find(service, "anthropic").failed) << "no item is no failure";

    ASSERT_TRUE(store.store(service, "anthropic", "sk-first"));
    EXPECT_EQ(store.lookup(service, "anthropic"), "sk-first");
    ASSERT_TRUE(store.store(service, "anthropic", "sk-second"));
    EXPECT_EQ(store.lookup(service, "anthropic"), "sk-second");

    // Other accounts and services are other items.
    EXPECT_EQ(store.lookup(service, "other"), std::nullopt);
    EXPECT_EQ(store.lookup("another.service", "anthropic"), std::nullopt);
    ASSERT_TRUE(store.store("another.service", "anthropic", "unrelated"));
    EXPECT_EQ(store.lookup(service, "anthropic"), "sk-second");

    // Bytes come back as stored, also when they are not UTF-8.
    ASSERT_TRUE(store.store(service, "raw", std::string("\xff\xfe-key", 6)));
    EXPECT_EQ(store.lookup(service, "raw"), std::string("\xff\xfe-key", 6));

    // A replaced item left no second one behind: one removal clears the pair.
    EXPECT_TRUE(store.remove(service, "anthropic"));
    EXPECT_EQ(store.lookup(service, "anthropic"), std::nullopt);
    EXPECT_TRUE(store.remove(service, "anthropic")) << "removing nothing is no failure";
    EXPECT_EQ(store.lookup("another.service", "anthropic"), "unrelated");

    // A write supersedes an item of the pair that another program left: one item remains.
    ASSERT_TRUE(storeForeignItem(service, "anthropic", "sk-stale"));
    ASSERT_TRUE(store.store(service, "anthropic", "sk-fresh"));
    EXPECT_EQ(itemCount(service, "anthropic"), 1u);
    EXPECT_EQ(store.lookup(service, "anthropic"), "sk-fresh");
    ASSERT_TRUE(store.store(service, "anthropic", "sk-fresh"));
    EXPECT_EQ(itemCount(service, "anthropic"), 1u) << "the same key again keeps its one item";
    EXPECT_EQ(store.lookup(service, "anthropic"), "sk-fresh");
}

// Without a Secret Service to answer, a lookup is a failed read, not an absent item: the settings
// must not take its blank for the stored key.
TEST(LibsecretSecretStore, AnUnreachableServiceIsAFailedRead)
{
    constexpr const char* kMark = "LEXORA_SECRET_SERVICE_UNREACHABLE";
    if (!std::getenv(kMark)) {
        // libsecret keeps its connection for the process: the check runs in a fresh one.
        std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        pid_t child = fork();
        if (child == 0) {
            setenv(kMark, "1", 1);
            setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/session-bus", 1);
            execl(self.c_str(), self.c_str(), "--gtest_filter=LibsecretSecretStore.AnUnreachableServiceIsAFailedRead",
                static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the check in the fresh process failed";
        return;
    }
    platform::LibsecretSecretStore store;
    auto found = store.find("app.lexora.mac.api-keys", "anthropic");
    EXPECT_TRUE(found.failed);
    EXPECT_EQ(found.secret, std::nullopt);
}
