/*
 * Looks up the Russian wording of the system module's texts, with the English text itself as the
 * key. The language is asked for on each call, so a change shows the next time a text is fetched.
 */
#include "kit/system/SystemTexts.h"

#include "kit/diagnostics/DiagnosticsTexts.h"

#include <array>
#include <utility>

namespace orvane {
namespace {

// Keys must equal the strings used in SystemPermission.cpp character for character: after a
// reworded key the text silently stays English. The size is explicit, so a thirteenth entry does
// not compile until the count is raised.
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kRussian{{
    {"Accessibility", "Специальные возможности"},
    {"Key Monitoring", "Отслеживание клавиш"},
    {"Microphone", "Микрофон"},
    {"Screen Recording", "Запись экрана"},
    {"Speech Recognition", "Распознавание речи"},
    {"Turn on accessibility (AT-SPI) in the system settings",
        "Включите специальные возможности (AT-SPI) в настройках системы"},
    {"Start the program in an X11 session with the XTEST extension",
        "Запустите программу в сеансе X11 с расширением XTEST"},
    {"Start the program in an X11 session with the XInput extension",
        "Запустите программу в сеансе X11 с расширением XInput"},
    {"Start the program in an X11 session", "Запустите программу в сеансе X11"},
    {"Start the PulseAudio or PipeWire sound server", "Запустите звуковой сервер PulseAudio или PipeWire"},
    {"Not available on this system", "Недоступно в этой системе"},
    {"This session has no accessibility bus: the permission cannot be granted now",
        "В этом сеансе нет шины специальных возможностей (нет сессионной шины D-Bus), поэтому разрешение "
        "сейчас не выдать. Войдите в обычный сеанс рабочего стола и запустите Lexora снова"},
}};

} // namespace

std::string systemText(std::string_view key)
{
    // Only the exact value "ru" selects the table; any other language gets the key back.
    if (DiagnosticsTexts::currentLanguage() != "ru")
        return std::string(key);
    for (const auto& [english, russian] : kRussian)
        if (english == key)
            return std::string(russian);
    return std::string(key);
}

} // namespace orvane
