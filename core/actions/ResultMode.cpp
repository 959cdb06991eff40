/*
 * Converts result modes to fixed lower-case names and back; a new mode needs both a case in
 * `rawValue` and an entry in `kAllResultModes` to work in both directions.
 */
#include "core/actions/ResultMode.h"

#include "base/RawValue.h"

namespace lexora {

std::string_view rawValue(ResultMode mode)
{
    switch (mode) {
    case ResultMode::auto_:
        return "auto";
    case ResultMode::replace:
        return "replace";
    case ResultMode::preview:
        return "preview";
    case ResultMode::copy:
        return "copy";
    }
    return {};
}

std::optional<ResultMode> resultModeFromRaw(std::string_view raw)
{
    return base::caseWithRawValue(kAllResultModes, raw);
}

} // namespace lexora
