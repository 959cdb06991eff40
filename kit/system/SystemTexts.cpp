#include "kit/system/SystemTexts.h"

#include "kit/diagnostics/DiagnosticsTexts.h"

#include <array>
#include <utility>

namespace orvane {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kRussian{{
    {"Accessibility", "Универсальный доступ"},
    {"Input Monitoring", "Мониторинг ввода"},
    {"Microphone", "Микрофон"},
    {"Screen Recording", "Запись экрана"},
    {"Speech Recognition", "Распознавание речи"},
}};

} // namespace

std::string systemText(std::string_view key)
{
    if (DiagnosticsTexts::currentLanguage() != "ru")
        return std::string(key);
    for (const auto& [english, russian] : kRussian)
        if (english == key)
            return std::string(russian);
    return std::string(key);
}

} // namespace orvane
