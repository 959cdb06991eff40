/*
 * Looks up a section by its raw number and the text carried by a row's payload.
 */
#include "core/panel/PanelItem.h"

namespace lexora {

std::optional<PanelItem::Section> PanelItem::sectionFromRawValue(int raw)
{
    if (raw < 0 || raw >= static_cast<int>(allSections.size()))
        return std::nullopt;
    return allSections[static_cast<size_t>(raw)];
}

const std::string& PanelItem::Kind::text() const
{
    // openWith holds a pair, so std::get<std::string> would throw for it.
    if (case_ == Case::openWith)
        return std::get<OpenWith>(payload_).url;
    return std::get<std::string>(payload_);
}

} // namespace lexora
