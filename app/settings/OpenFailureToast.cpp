#include "app/settings/OpenFailureToast.h"

#include "kit/diagnostics/Log.h"
#include "kit/system/Toast.h"
#include "platform/workspace/Workspace.h"

namespace lexora {
namespace {

struct Texts {
    const char* noApplication; // the toast's title when the desktop has no program for it
    const char* failed; // the title when the program did not start
    const char* missingProgram; // which program the desktop lacks
    const char* target; // how the detail names the item
};

Texts textsOf(OpenedItem item)
{
    switch (item) {
    case OpenedItem::folder:
        return {"Нечем открыть папку", "Не удалось открыть папку", "Не найден файловый менеджер.", "Папка"};
    case OpenedItem::file:
        return {"Нечем показать файл", "Не удалось показать файл", "Не найден файловый менеджер.", "Файл"};
    case OpenedItem::link:
        return {"Нечем открыть ссылку", "Не удалось открыть ссылку", "Не найден браузер.", "Адрес"};
    }
    return {};
}

} // namespace

void showOpenFailure(
    const platform::OpenResult& result, OpenedItem item, const std::string& control, const std::string& target)
{
    if (result)
        return;
    const bool noApplication = result.outcome == platform::OpenResult::Outcome::noApplication;
    const Texts texts = textsOf(item);
    orvane::Log::warn(orvane::Log::redactingUserPaths("«" + control + "»: "
        + (noApplication ? "нет программы, чтобы открыть " : "не открылось ") + target + " — " + result.reason));
    std::string detail = std::string(texts.target) + ": " + target;
    if (noApplication)
        detail = std::string(texts.missingProgram) + " " + detail;
    orvane::Toast::show(noApplication ? texts.noApplication : texts.failed, detail, "exclamationmark.triangle.fill");
}

} // namespace lexora
