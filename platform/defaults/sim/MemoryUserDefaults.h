/*
 * Keeps the values in a map that lives as long as the object, with no file behind it; the instance
 * userDefaults() shares under test therefore holds them until they are removed or cleared.
 */
#pragma once

#include "platform/defaults/UserDefaults.h"

#include <map>

namespace platform::sim {

class MemoryUserDefaults final : public UserDefaults {
public:
    std::optional<base::Json> value(const std::string& key) const override
    {
        auto it = values_.find(key);
        if (it == values_.end())
            return std::nullopt;
        return it->second;
    }
    void setValue(const std::string& key, const base::Json& value) override { values_[key] = value; }
    void removeValue(const std::string& key) override { values_.erase(key); }

    void clear() { values_.clear(); }

private:
    std::map<std::string, base::Json> values_;
};

} // namespace platform::sim
