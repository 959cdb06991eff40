#pragma once

#include "base/JsonFwd.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace lexora {

// One entry of the cloud service's model list. Its JSON form ("id", "displayName", and
// "createdAt" as seconds since 2001-01-01 UTC when known) is the stored "models.remote" list.
struct RemoteModel {
    std::string id;
    std::string displayName;
    std::optional<std::chrono::system_clock::time_point> createdAt;

    bool operator==(const RemoteModel&) const = default;

    base::Json toJson() const;
    // Needs a string "id" and "displayName"; "createdAt" may be absent or null.
    static std::optional<RemoteModel> fromJson(const base::Json& json);

    static base::Json listToJson(const std::vector<RemoteModel>& models);
    // Fails as a whole when any element does not decode.
    static std::optional<std::vector<RemoteModel>> listFromJson(const base::Json& json);
};

} // namespace lexora

template <>
struct std::hash<lexora::RemoteModel> {
    size_t operator()(const lexora::RemoteModel& model) const noexcept
    {
        size_t seed = std::hash<std::string>{}(model.id);
        auto mix = [&seed](size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
        mix(std::hash<std::string>{}(model.displayName));
        mix(model.createdAt ? std::hash<int64_t>{}(model.createdAt->time_since_epoch().count()) : 0);
        return seed;
    }
};
