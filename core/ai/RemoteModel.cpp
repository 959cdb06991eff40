#include "core/ai/RemoteModel.h"

#include <cmath>

namespace lexora {

namespace {

using Clock = std::chrono::system_clock;

// 2001-01-01 00:00:00 UTC, the origin of the stored dates.
constexpr std::chrono::seconds kReferenceDateOffset{978307200};
// About 253 years either side of 2001, well inside the clock's range.
constexpr double kMaxReferenceSeconds = 8e9;

double secondsSinceReferenceDate(Clock::time_point time)
{
    return std::chrono::duration<double>(time.time_since_epoch() - kReferenceDateOffset).count();
}

Clock::time_point fromReferenceSeconds(double seconds)
{
    auto sinceReference = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    return Clock::time_point(kReferenceDateOffset + sinceReference);
}

} // namespace

base::Json RemoteModel::toJson() const
{
    base::Json json = {{"id", id}, {"displayName", displayName}};
    if (createdAt)
        json["createdAt"] = secondsSinceReferenceDate(*createdAt);
    return json;
}

std::optional<RemoteModel> RemoteModel::fromJson(const base::Json& json)
{
    if (!json.is_object())
        return std::nullopt;
    auto id = json.find("id");
    auto name = json.find("displayName");
    if (id == json.end() || !id->is_string() || name == json.end() || !name->is_string())
        return std::nullopt;
    RemoteModel model{id->get<std::string>(), name->get<std::string>(), std::nullopt};
    if (auto created = json.find("createdAt"); created != json.end() && !created->is_null()) {
        if (!created->is_number())
            return std::nullopt;
        double seconds = created->get<double>();
        // Outside what the clock holds (nanoseconds from 1970 end in 2262): not a date this program
        // wrote, and converting it would overflow.
        if (!std::isfinite(seconds) || std::abs(seconds) > kMaxReferenceSeconds)
            return std::nullopt;
        model.createdAt = fromReferenceSeconds(seconds);
    }
    return model;
}

base::Json RemoteModel::listToJson(const std::vector<RemoteModel>& models)
{
    base::Json list = base::Json::array();
    for (const RemoteModel& model : models)
        list.push_back(model.toJson());
    return list;
}

std::optional<std::vector<RemoteModel>> RemoteModel::listFromJson(const base::Json& json)
{
    if (!json.is_array())
        return std::nullopt;
    std::vector<RemoteModel> models;
    models.reserve(json.size());
    for (const base::Json& element : json) {
        auto model = fromJson(element);
        if (!model)
            return std::nullopt;
        models.push_back(std::move(*model));
    }
    return models;
}

} // namespace lexora
