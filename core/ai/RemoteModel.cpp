/*
 * Converts model entries, single or in lists, to JSON and back. Writing cannot refuse an entry,
 * while reading checks the type of each field first and answers nullopt for a bad shape, so a
 * caller gets either complete entries or nothing.
 */
#include "core/ai/RemoteModel.h"

#include "base/Json.h"

#include "base/StoredDate.h"

namespace lexora {

base::Json RemoteModel::toJson() const
{
    base::Json json = {{"id", id}, {"displayName", displayName}};
    // An unknown date leaves the key out instead of writing null; fromJson accepts both forms.
    if (createdAt)
        json["createdAt"] = base::referenceSeconds(*createdAt);
    return json;
}

std::optional<RemoteModel> RemoteModel::fromJson(const base::Json& json)
{
    if (!json.is_object())
        return std::nullopt;
    auto id = json.find("id");
    auto name = json.find("displayName");
    // The types are checked before get is called, so a wrong type ends in nullopt and not in a
    // failed conversion.
    if (id == json.end() || !id->is_string() || name == json.end() || !name->is_string())
        return std::nullopt;
    RemoteModel model{id->get<std::string>(), name->get<std::string>(), std::nullopt};
    // Absent and null both mean an unknown date, but a value of another type, such as a string,
    // rejects the entry.
    if (auto created = json.find("createdAt"); created != json.end() && !created->is_null()) {
        if (!created->is_number())
            return std::nullopt;
        // Outside what the clock holds: not a date this program wrote.
        model.createdAt = base::fromReferenceSeconds(created->get<double>());
        if (!model.createdAt)
            return std::nullopt;
    }
    return model;
}

base::Json RemoteModel::listToJson(const std::vector<RemoteModel>& models)
{
    // Starts as an array so that an empty list is written as [] and passes the is_array check in
    // listFromJson.
    base::Json list = base::Json::array();
    for (const RemoteModel& model : models)
        list.push_back(model.toJson());
    return list;
}

// An empty array gives an empty vector, which callers can tell apart from the nullopt of a failed
// decode.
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
