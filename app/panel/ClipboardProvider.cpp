#include "app/panel/ClipboardProvider.h"

#include "base/Text.h"

namespace lexora {
namespace {

// As many dots whatever the secret's length.
constexpr const char* kConcealedSubtitle = "••••••••";

} // namespace

std::vector<PanelItem> ClipboardProvider::items(const PanelProviderContext& context) const
{
    const std::string& clipboard = context.capture.clipboard;
    PanelItem append{PanelItemID::appendToClipboard(), PanelItem::Section::clipboard, "Дописать в буфер",
        "Добавить выделенное к тому, что уже скопировано", "doc.on.clipboard",
        PanelItem::Kind::appendToClipboard(), std::nullopt};
    if (base::isBlank(context.capture.text))
        append.unavailable = "Нужен выделенный текст";
    PanelItem plain{PanelItemID::pastePlain(), PanelItem::Section::clipboard, "Вставить без форматирования",
        std::nullopt, "doc.plaintext", PanelItem::Kind::pastePlain(), std::nullopt};
    // A concealed clipboard was never read, so its text is not known here.
    if (context.capture.clipboardConcealed)
        plain.subtitle = kConcealedSubtitle;
    // A clipboard of spaces still has something to paste.
    else if (clipboard.empty())
        plain.unavailable = "Буфер обмена пуст";
    else
        plain.subtitle = std::string(base::graphemePrefix(clipboard, 60));
    return {std::move(append), std::move(plain)};
}

} // namespace lexora
