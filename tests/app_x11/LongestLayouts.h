#pragma once

#include "platform/input_sources/MessageCatalog.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QXmlStreamReader>

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace test {

// A layout of the installed xkeyboard-config: its XKB name, variant and Russian description.
struct XkbLayoutEntry {
    std::string layout;
    std::string variant;
    std::string description;
};

// Every layout and variant that xkeyboard-config's rules list, the rare ones included, named in
// Russian where its catalogue has the name.
inline std::vector<XkbLayoutEntry> installedLayouts()
{
    const auto russian = platform::MessageCatalog::load("xkeyboard-config", "ru");
    std::vector<XkbLayoutEntry> entries;
    for (const char* rules :
        {"/usr/share/X11/xkb/rules/evdev.xml", "/usr/share/X11/xkb/rules/evdev.extras.xml"}) {
        QFile file(rules);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QXmlStreamReader xml(&file);
        // The element names from the root down to the one read.
        std::vector<QString> path;
        std::string layout;
        XkbLayoutEntry entry;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::EndElement) {
                if (path.back() == "configItem" && path.size() >= 2
                    && (path[path.size() - 2] == "layout" || path[path.size() - 2] == "variant")) {
                    if (path[path.size() - 2] == "layout")
                        layout = entry.layout;
                    else
                        entry.layout = layout;
                    entries.push_back(entry);
                }
                path.pop_back();
                continue;
            }
            if (token != QXmlStreamReader::StartElement)
                continue;
            const QString name = xml.name().toString();
            if (name == "configItem")
                entry = {};
            const bool inItem = !path.empty() && path.back() == "configItem" && path.size() >= 2;
            if (inItem && (name == "name" || name == "description")) {
                const std::string text = xml.readElementText().toStdString();
                const bool variant = path[path.size() - 2] == "variant";
                if (name == "description")
                    entry.description = russian.translate(text).value_or(text);
                else
                    (variant ? entry.variant : entry.layout) = text;
                continue;
            }
            path.push_back(name);
        }
    }
    return entries;
}

// How many of the typing keys of `entry` type something without Shift, and how many a Latin
// letter; nullopt when XKB cannot make its keymap.
struct TypedKeys {
    int latinLetters = 0;
    int typingKeys = 0;
};
inline std::optional<TypedKeys> typedKeys(xkb_context* context, const XkbLayoutEntry& entry)
{
    const xkb_rule_names names{"evdev", "pc105", entry.layout.c_str(), entry.variant.c_str(), ""};
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
        xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS), xkb_keymap_unref);
    if (!keymap)
        return std::nullopt;
    auto typed = [&](xkb_keycode_t key) -> char32_t {
        const xkb_keysym_t* symbols = nullptr;
        if (xkb_keymap_key_get_syms_by_level(keymap.get(), key, 0, 0, &symbols) < 1)
            return 0;
        return xkb_keysym_to_utf32(symbols[0]);
    };
    TypedKeys keys;
    // The X key codes from the digit row to the slash.
    for (xkb_keycode_t key = 10; key <= 61; ++key) {
        const char32_t c = typed(key);
        keys.typingKeys += c > U' ';
        keys.latinLetters += (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    }
    return keys;
}

// The setxkbmap arguments of the Latin layout and the other layout whose names are the widest in
// `font`, the widest of each kind that the switcher takes as a layout.
inline std::string widestLayouts(const QFont& font)
{
    std::vector<XkbLayoutEntry> entries = installedLayouts();
    const QFontMetrics metrics(font);
    std::ranges::stable_sort(entries, [&](const XkbLayoutEntry& a, const XkbLayoutEntry& b) {
        return metrics.horizontalAdvance(QString::fromStdString(a.description))
            > metrics.horizontalAdvance(QString::fromStdString(b.description));
    });
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(
        xkb_context_new(XKB_CONTEXT_NO_FLAGS), xkb_context_unref);
    std::optional<XkbLayoutEntry> latin, other;
    for (const XkbLayoutEntry& entry : entries) {
        if (latin && other)
            break;
        const auto keys = context ? typedKeys(context.get(), entry) : std::nullopt;
        // The switcher leaves out a layout that types fewer than 21 characters.
        if (!keys || keys->typingKeys < 30)
            continue;
        // As the switcher sorts layouts: by the script most of their letters are in.
        const bool isLatin = keys->latinLetters > 10;
        std::optional<XkbLayoutEntry>& slot = isLatin ? latin : other;
        if (!slot)
            slot = entry;
    }
    if (!latin || !other)
        return {};
    return "-layout " + latin->layout + "," + other->layout + " -variant '" + latin->variant + ","
        + other->variant + "'";
}

} // namespace test
