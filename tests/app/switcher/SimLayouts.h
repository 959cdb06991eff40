#pragma once

#include "core/layout/BuiltinLayouts.h"
#include "platform/input_sources/sim/SimKeyboardSources.h"

namespace test {

// A source of the simulated system typing what a built-in layout types.
inline platform::sim::SimKeyboardSources::Source simSource(const lexora::KeyLayout& layout)
{
    platform::sim::SimKeyboardSources::Source source;
    source.info = {layout.id(), layout.name(), layout.languages()};
    for (const auto& [code, text] : layout.plain())
        source.keys[{code, false}] = text;
    for (const auto& [code, text] : layout.shifted())
        source.keys[{code, true}] = text;
    return source;
}

// A US layout whose quote key (39) is a dead acute accent and whose Shift+6 is a dead circumflex.
inline platform::sim::SimKeyboardSources::Source simDeadKeySource()
{
    auto source = simSource(lexora::BuiltinLayouts::us());
    source.info = {"org.freedesktop.xkb.us(dead)", "English (dead keys)", {"en"}};
    source.keys.erase({39, false});
    source.keys.erase({22, true});
    source.deadKeys[{39, false}] = "´";
    source.deadKeys[{22, true}] = "^";
    source.compositions[{"´", "e"}] = "é";
    source.compositions[{"´", "E"}] = "É";
    source.compositions[{"^", "o"}] = "ô";
    return source;
}

inline std::vector<platform::sim::SimKeyboardSources::Source> simBuiltinSources()
{
    std::vector<platform::sim::SimKeyboardSources::Source> sources;
    for (const lexora::KeyLayout& layout : lexora::BuiltinLayouts::all())
        sources.push_back(simSource(layout));
    sources.push_back(simDeadKeySource());
    return sources;
}

} // namespace test
