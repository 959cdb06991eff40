// Stored AI actions (the payload of an action row) and snippets in their JSON form.

#include "core/actions/AIAction.h"
#include "core/snippets/Snippet.h"
#include "core/storage/Records.h"
#include "fuzz/Fuzzing.h"

#include "base/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lexora::ActionRecord record;
    record.payload = std::string(fuzz::bytes(data, size));
    if (auto action = record.action()) {
        fuzz::check(base::isUUID(action->id), "an action whose id is no UUID");
        // What the store writes back reads as the same action.
        record.payload = lexora::ActionRecord::encode(*action);
        fuzz::check(record.action() == action, "an action that does not read back");
    }
    auto json = base::parseJson(fuzz::bytes(data, size));
    if (!json)
        return 0;
    if (auto snippet = lexora::Snippet::fromJson(*json)) {
        auto stored = base::parseJson(base::dumpJson(snippet->toJson()));
        fuzz::check(
            stored && lexora::Snippet::fromJson(*stored) == snippet, "a snippet that does not read back");
    }
    return 0;
}
