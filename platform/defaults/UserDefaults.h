#pragma once

#include "base/Json.h"

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The program's small key-value store of its own values ("orvanekit.…" keys). Main thread.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    // Absent (or not a value of that type) reads as nullopt.
    virtual std::optional<base::Json> value(const std::string& key) const = 0;
    virtual void setValue(const std::string& key, const base::Json& value) = 0;
    virtual void removeValue(const std::string& key) = 0;

    // Absent or not a Bool reads as false.
    bool boolValue(const std::string& key) const;
    void setBool(const std::string& key, bool value) { setValue(key, value); }
    std::optional<std::string> stringValue(const std::string& key) const;
};

// The defaults of this process: a JSON file under $XDG_CONFIG_HOME/Lexora, or, under tests,
// an in-memory store. `installUserDefaults` replaces it (tests, nullptr restores the default).
UserDefaults& userDefaults();
void installUserDefaults(UserDefaults* defaults);

// Every value in one JSON object file (0600 in a 0700 folder), replaced atomically on each
// change. A damaged file is kept aside under a new name and the values start empty.
class FileUserDefaults final : public UserDefaults {
public:
    explicit FileUserDefaults(std::filesystem::path file);

    std::optional<base::Json> value(const std::string& key) const override;
    void setValue(const std::string& key, const base::Json& value) override;
    void removeValue(const std::string& key) override;

    const std::filesystem::path& file() const { return file_; }
    // $XDG_CONFIG_HOME/Lexora/defaults.json (~/.config when unset).
    static std::filesystem::path standardFile();

private:
    void save() const;

    std::filesystem::path file_;
    base::Json values_ = base::Json::object();
};

} // namespace platform
