#include "core/panel/PanelSpot.h"

#include "base/Json.h"
#include "base/Text.h"

namespace lexora {

std::string PanelSpot::toJsonText() const
{
    // Written by hand to keep the members in the order x, top.
    return "{\"x\":" + base::formatDouble(x) + ",\"top\":" + base::formatDouble(top) + "}";
}

std::optional<PanelSpot> PanelSpot::fromJsonText(std::string_view text)
{
    auto json = base::parseJson(text);
    if (!json || !json->is_object())
        return std::nullopt;
    auto x = json->find("x");
    auto top = json->find("top");
    if (x == json->end() || top == json->end() || !x->is_number() || !top->is_number())
        return std::nullopt;
    return PanelSpot{x->get<double>(), top->get<double>()};
}

} // namespace lexora
