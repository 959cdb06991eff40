#pragma once

// A fixer over the U.S. and Russian layouts with tiny flat models: every English reading scores
// as gibberish, every Russian one as natural, and a few Russian words are in the dictionary.

#include "core/layout/BuiltinLayouts.h"
#include "core/layout/LayoutConverter.h"
#include "core/layout/LayoutFixer.h"
#include "tests/core/layout/ModelFiles.h"

namespace test {

inline const lexora::KeyLayout* const us = &lexora::BuiltinLayouts::us();
inline const lexora::KeyLayout* const ru = &lexora::BuiltinLayouts::russian();

inline lexora::LayoutDetector::ModelSource fixtureModels()
{
    static auto en = flatModel("en", -4.0f, {{"hello", 14}});
    static auto ru = flatModel("ru", 0.0f, {{"привет", 15}, {"мир", 14}, {"да", 10}, {"а", 10}, {"не", 12}});
    return [](const std::optional<std::string>& language) -> std::shared_ptr<const lexora::LanguageModel> {
        if (language == "en")
            return en;
        if (language == "ru")
            return ru;
        return nullptr;
    };
}

inline lexora::LayoutFixer fixer(std::vector<lexora::KeyLayout> layouts
    = {lexora::BuiltinLayouts::us(), lexora::BuiltinLayouts::russian()},
    std::optional<std::vector<lexora::KeyLayout>> pair = std::nullopt)
{
    lexora::LayoutDetector detector(
        lexora::SwitcherSensitivity::cautious, 3, lexora::LayoutRules(), fixtureModels());
    std::vector<lexora::KeyLayout> p
        = pair ? *pair : std::vector{lexora::BuiltinLayouts::us(), lexora::BuiltinLayouts::russian()};
    return lexora::LayoutFixer(detector, std::move(layouts), std::move(p));
}

// Types `text` in `layout`: one key per character; a space is the Space key.
inline void type(lexora::TypedBuffer& buffer, const lexora::KeyLayout& layout, const std::string& text)
{
    for (lexora::TypedKey key : lexora::LayoutConverter::keys(text, layout)) {
        if (key.text == " ")
            key.stroke = lexora::KeyStroke{49, false, false};
        buffer.append(std::move(key));
    }
}

inline lexora::TypedBuffer typed(
    std::initializer_list<std::pair<const lexora::KeyLayout*, std::string>> parts)
{
    lexora::TypedBuffer buffer(300);
    for (const auto& [layout, text] : parts)
        type(buffer, *layout, text);
    return buffer;
}

} // namespace test
