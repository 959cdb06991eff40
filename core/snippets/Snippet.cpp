/*
 * Converts a snippet to and from a JSON object, refusing one whose id is not a UUID.
 */
#include "core/snippets/Snippet.h"

#include "base/Json.h"

namespace lexora {

base::Json Snippet::toJson() const
{
    return {{"id", id}, {"keyword", keyword}, {"text", text}, {"isEnabled", isEnabled}};
}

std::optional<Snippet> Snippet::fromJson(const base::Json& json)
{
    if (!json.is_object())
        return std::nullopt;
    Snippet snippet;
    std::string id;
    if (!base::readKey(json, "id", id) || !base::readKey(json, "keyword", snippet.keyword)
        || !base::readKey(json, "text", snippet.text) || !base::readKey(json, "isEnabled", snippet.isEnabled))
        return std::nullopt;
    // Normalised before it is stored, so ids that differ only in how they were written compare
    // equal as text.
    auto normalized = base::normalizedUUID(id);
    if (!normalized)
        return std::nullopt;
    snippet.id = *normalized;
    return snippet;
}

} // namespace lexora
