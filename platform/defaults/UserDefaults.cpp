/*
 * Picks the process's key-value store and keeps the file-backed one in step with its JSON file.
 * userDefaults() prefers an installed store, then the in-memory one under test, then the file. The
 * file store reads its file once, in the constructor; lookups are then served from memory, and a
 * change rewrites the whole file.
 */
#include "platform/defaults/UserDefaults.h"

#include "base/AtomicFile.h"
#include "base/JsonStore.h"
#include "base/LogSink.h"
#include "base/PrivateFiles.h"
#include "base/XdgPaths.h"
#include "platform/defaults/sim/MemoryUserDefaults.h"

#include <cstdint>
#include <cstdlib>

namespace platform {
namespace {

// Window frames and flags: a few kilobytes at most.
constexpr std::uintmax_t kMaxFileBytes = 1 << 20;

// Returns a reference to the pointer itself, so installUserDefaults can assign through it. The
// store is not owned here: it must outlive its installation.
UserDefaults*& installedUserDefaults()
{
    static UserDefaults* defaults = nullptr;
    return defaults;
}

bool underTest()
{
    // Just the exact value "1" counts; unset, empty or "true" reads as not under test.
    const char* flag = std::getenv("LEXORA_UNDER_TEST");
    return flag && std::string_view(flag) == "1";
}

} // namespace

bool UserDefaults::boolValue(const std::string& key) const
{
    auto stored = value(key);
    // The type is checked before the conversion: a stored number 1 reads as false.
    return stored && stored->is_boolean() && stored->get<bool>();
}

std::optional<std::string> UserDefaults::stringValue(const std::string& key) const
{
    auto stored = value(key);
    if (!stored || !stored->is_string())
        return std::nullopt;
    return stored->get<std::string>();
}

UserDefaults& userDefaults()
{
    if (UserDefaults* defaults = installedUserDefaults())
        return *defaults;
    // Tests never touch the user's real file.
    if (underTest()) {
        static sim::MemoryUserDefaults memory;
        return memory;
    }
    // Built on the first call that gets this far, so an installed store or a test run leaves the
    // real folder and file untouched.
    static FileUserDefaults standard(FileUserDefaults::standardFile());
    return standard;
}

void installUserDefaults(UserDefaults* defaults) { installedUserDefaults() = defaults; }

FileUserDefaults::FileUserDefaults(std::filesystem::path file)
    : file_(std::move(file))
{
    // Window frames and flags are the user's own business; a file from an older run is tightened.
    base::makePrivateFolder(file_.parent_path());
    base::makePrivateFile(file_);
    // Without a result, values_ stays the empty object it was initialized with.
    if (auto stored = base::readJsonStore(file_, "Настройки", kMaxFileBytes))
        values_ = std::move(*stored);
}

std::filesystem::path FileUserDefaults::standardFile()
{
    return base::xdgConfigHome() / "Lexora" / "defaults.json";
}

std::optional<base::Json> FileUserDefaults::value(const std::string& key) const
{
    auto it = values_.find(key);
    if (it == values_.end())
        return std::nullopt;
    return *it;
}

void FileUserDefaults::setValue(const std::string& key, const base::Json& value)
{
    if (auto it = values_.find(key); it != values_.end() && *it == value)
        return;
    values_[key] = value;
    save();
}

void FileUserDefaults::removeValue(const std::string& key)
{
    // erase returns how many entries went, so removing an absent key writes nothing.
    if (values_.erase(key) > 0)
        save();
}

void FileUserDefaults::save() const
{
    // The value stays in memory for this run even when the file cannot be written.
    try {
        base::writeFileAtomically(file_, base::dumpJsonPretty(values_) + "\n",
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    } catch (const base::Error& error) {
        // Callers are not told of the failure. As each save writes the whole object, the next one
        // that succeeds also carries the changes missed here.
        base::log(base::LogLevel::warning, std::string("Настройки: ") + error.what());
    }
}

} // namespace platform
