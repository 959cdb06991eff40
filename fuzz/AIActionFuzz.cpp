// Stored AI actions and snippets: JSON read back from the database.

#include "core/actions/AIAction.h"
#include "core/snippets/Snippet.h"
#include "fuzz/Fuzzing.h"

#include "base/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto json = base::parseJson(fuzz::bytes(data, size));
    if (!json)
        return 0;
    if (auto action = lexora::AIAction::fromJson(*json)) {
        fuzz::check(base::isUUID(action->id), "an action whose id is no UUID");
        auto stored = base::parseJson(base::dumpJson(action->toJson()));
        fuzz::check(
            stored && lexora::AIAction::fromJson(*stored) == action, "an action that does not read back");
    }
    if (auto snippet = lexora::Snippet::fromJson(*json)) {
        auto stored = base::parseJson(base::dumpJson(snippet->toJson()));
        fuzz::check(
            stored && lexora::Snippet::fromJson(*stored) == snippet, "a snippet that does not read back");
    }
    return 0;
}
