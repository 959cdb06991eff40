// The stored list of the cloud service's models and what the catalog makes of it.

#include "core/ai/ModelCatalog.h"
#include "core/ai/RemoteModel.h"
#include "fuzz/Fuzzing.h"

#include "base/Json.h"

#include <algorithm>

namespace MC = lexora::ModelCatalog;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The list comes before the first zero byte and the id after it. JSON text cannot contain a
    // raw zero byte, so no valid list is cut short. Both views point into the input, not into the
    // vector, and stay valid after the lambda returns.
    auto [listText, idText] = [&] {
        auto pieces = fuzz::parts(fuzz::bytes(data, size), 2);
        return std::pair(pieces[0], pieces[1]);
    }();
    auto json = base::parseJson(listText);
    if (!json)
        return 0;
    auto models = lexora::RemoteModel::listFromJson(*json);
    if (!models)
        return 0;
    // The list is written, parsed and read again, then compared with the models of the first
    // reading. The input text itself is no measure, as spacing may change.
    auto stored = base::parseJson(base::dumpJson(lexora::RemoteModel::listToJson(*models)));
    fuzz::check(stored && lexora::RemoteModel::listFromJson(*stored) == models,
        "a model list that does not read back");

    auto usable = MC::usable(*models);
    // The usable models must be a selection from the list, unchanged, since whole models are
    // compared and not just their ids.
    for (const auto& model : usable) {
        fuzz::check(MC::family(model.id).has_value(), "a usable model of no known family");
        fuzz::check(std::find(models->begin(), models->end(), model) != models->end(),
            "a usable model not in the list");
    }
    std::string id(idText);
    std::string resolved = MC::resolve(id, *models);
    // Only an alias of a known family may change. It must then name a model from the stored list
    // or a built-in one, so with an empty list the built-in models have to serve. An alias of an
    // unknown family falls into the other branch and must come back as it was.
    if (MC::isLatest(id) && MC::family(id)) {
        bool known
            = std::any_of(models->begin(), models->end(), [&](const auto& m) { return m.id == resolved; })
            || std::any_of(
                MC::builtIn().begin(), MC::builtIn().end(), [&](const auto& m) { return m.id == resolved; });
        fuzz::check(known, "an alias resolved to a model nobody offers");
    } else {
        fuzz::check(resolved == id, "an id that is no alias changed");
    }
    MC::version(id);
    MC::supportsEffort(resolved);
    // Having no replacement is a valid answer; one that is given must be an alias, not a fixed
    // model.
    if (auto replacement = MC::replacement(id, *models))
        fuzz::check(MC::isLatest(*replacement), "a replacement that is no alias");
    return 0;
}
