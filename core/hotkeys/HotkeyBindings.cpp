/*
 * Keeps the map from target keys to hotkey lists and converts it to and from JSON. Look-ups turn a
 * target into its key, while owner and all go the other way through HotkeyTarget::fromKey. add
 * asks owner first, so a new binding cannot take a hotkey from another target. fromJson builds its
 * map directly instead of through add, so that rule is not applied to loaded data. Nothing here
 * locks, so threads that share an object must take turns around changes.
 */
#include "core/hotkeys/HotkeyBindings.h"

#include "base/Json.h"

#include "base/LogSink.h"
#include "core/actions/AIAction.h"

#include <algorithm>

namespace lexora {

const HotkeyBindings& HotkeyBindings::defaults()
{
    // Built on the first call and shared from then on, so the reference stays valid; a caller that
    // wants to edit the defaults must work on a copy.
    static const HotkeyBindings bindings = [] {
        // 4 | 2 = 6, shown as "Alt+Super". With it, key codes 14, 17 and 3 below sit at E, T and F
        // on the US layout, so the emoji default reads "Alt+Super+E".
        const HotkeyModifiers controlOption{HotkeyModifiers::control | HotkeyModifiers::option};
        HotkeyBindings b;
        b.map["panel"] = {Hotkey::tap(ModifierKey::rightOption)};
        b.map["emoji"] = {Hotkey::combo(14, controlOption)};
        b.map[HotkeyTarget::action(AIAction::translateID).key()] = {Hotkey::combo(17, controlOption)};
        b.map[HotkeyTarget::action(AIAction::fixID).key()] = {Hotkey::combo(3, controlOption)};
        return b;
    }();
    return bindings;
}

std::vector<Hotkey> HotkeyBindings::hotkeys(const HotkeyTarget& target) const
{
    // find is used instead of the subscript operator, which would insert an empty entry for a
    // target that has no hotkeys and cannot be called on a const map.
    auto it = map.find(target.key());
    return it == map.end() ? std::vector<Hotkey>{} : it->second;
}

std::optional<HotkeyTarget> HotkeyBindings::owner(const Hotkey& hotkey) const
{
    // The map is walked in key order and the first entry that lists the hotkey decides, even if a
    // later entry lists it too.
    for (const auto& [key, list] : map)
        if (std::find(list.begin(), list.end(), hotkey) != list.end())
            return HotkeyTarget::fromKey(key);
    return std::nullopt;
}

std::optional<HotkeyTarget> HotkeyBindings::add(const Hotkey& hotkey, const HotkeyTarget& target)
{
    // A conflict is returned before anything is written. To move a hotkey, the caller removes it
    // from the returned holder and calls add again; when the target itself is the holder, the call
    // changes nothing and returns nullopt.
    auto holder = owner(hotkey);
    if (holder && *holder != target)
        return holder;
    if (!holder) {
        // A hotkey held under an unparsable key reads as unowned; never list it twice here.
        auto& list = map[target.key()];
        if (std::find(list.begin(), list.end(), hotkey) == list.end())
            list.push_back(hotkey);
    }
    return std::nullopt;
}

void HotkeyBindings::remove(const Hotkey& hotkey, const HotkeyTarget& target)
{
    auto it = map.find(target.key());
    if (it == map.end())
        return;
    std::erase(it->second, hotkey);
    if (it->second.empty())
        map.erase(it);
}

void HotkeyBindings::removeAll(const HotkeyTarget& target) { map.erase(target.key()); }

std::vector<std::pair<Hotkey, HotkeyTarget>> HotkeyBindings::all() const
{
    std::vector<std::pair<Hotkey, HotkeyTarget>> pairs;
    for (const auto& [key, list] : map) {
        auto target = HotkeyTarget::fromKey(key);
        if (!target)
            continue;
        for (const Hotkey& hotkey : list)
            pairs.emplace_back(hotkey, *target);
    }
    return pairs;
}

namespace {

base::Json hotkeyToJson(const Hotkey& hotkey)
{
    switch (hotkey.kind()) {
    // The modifiers are written as the raw integer, so bits beyond the four named ones survive
    // saving.
    case Hotkey::Case::combo:
        return base::enumCase(
            "combo", {{"keyCode", hotkey.keyCode()}, {"modifiers", hotkey.modifiers().rawValue}});
    case Hotkey::Case::tap:
        return base::enumCaseWithValue("tap", std::string(rawValue(hotkey.key())));
    case Hotkey::Case::doubleTap:
        return base::enumCaseWithValue("doubleTap", std::string(rawValue(hotkey.key())));
    }
    return {};
}

std::optional<Hotkey> hotkeyFromJson(const base::Json& json)
{
    if (!json.is_object())
        return std::nullopt;
    // Exactly one of the three cases; members of no case are ignored.
    std::string name;
    for (const char* known : {"combo", "tap", "doubleTap"}) {
        if (!json.contains(known))
            continue;
        // A second known case makes the object ambiguous: one with both "tap" and "combo" is
        // rejected instead of letting the order of the names choose.
        if (!name.empty())
            return std::nullopt;
        name = known;
    }
    // The empty test comes first, so json is indexed only by a name that contains has already
    // found.
    if (name.empty() || !json[name].is_object())
        return std::nullopt;
    const base::Json& payload = json[name];
    if (name == "combo") {
        auto keyCode = payload.find("keyCode");
        auto modifiers = payload.find("modifiers");
        // Both members must be present and be integers before they are read. Their range is not
        // checked here, so an unusual key code is kept and shows up as "#" and its number if
        // nothing names it.
        if (keyCode == payload.end() || modifiers == payload.end() || !keyCode->is_number_integer()
            || !modifiers->is_number_integer())
            return std::nullopt;
        return Hotkey::combo(keyCode->get<int64_t>(), HotkeyModifiers{modifiers->get<int64_t>()});
    }
    // The single value of a tap or double tap is stored under "_0": {"tap": {"_0": "rightOption"}}
    // reads as a tap of the right Option key.
    auto raw = payload.find("_0");
    if (raw == payload.end() || !raw->is_string())
        return std::nullopt;
    auto key = modifierKeyFromRaw(raw->get<std::string>());
    if (!key)
        return std::nullopt;
    return name == "tap" ? Hotkey::tap(*key) : Hotkey::doubleTap(*key);
}

void warnSkipped(const std::string& key, const base::Json& value)
{
    base::log(base::LogLevel::warning,
        "Горячие клавиши: пропущена повреждённая запись «" + key + "»: " + base::dumpJson(value));
}

} // namespace

base::Json HotkeyBindings::toJson() const
{
    base::Json entries = base::Json::object();
    for (const auto& [key, list] : map) {
        base::Json array = base::Json::array();
        for (const Hotkey& hotkey : list)
            array.push_back(hotkeyToJson(hotkey));
        entries[key] = std::move(array);
    }
    return {{"map", std::move(entries)}};
}

std::optional<HotkeyBindings> HotkeyBindings::fromJson(const base::Json& json)
{
    if (!json.is_object())
        return std::nullopt;
    auto entries = json.find("map");
    if (entries == json.end() || !entries->is_object())
        return std::nullopt;
    HotkeyBindings bindings;
    for (auto it = entries->begin(); it != entries->end(); ++it) {
        if (!it.value().is_array()) {
            warnSkipped(it.key(), it.value());
            continue;
        }
        std::vector<Hotkey> list;
        for (const base::Json& item : it.value()) {
            if (auto hotkey = hotkeyFromJson(item))
                list.push_back(*hotkey);
            else
                warnSkipped(it.key(), item);
        }
        // An entry whose every hotkey was broken is gone rather than kept empty.
        if (list.empty() && !it.value().empty())
            continue;
        // A key written another way ("action.<lower-case id>") is kept under the target's own key,
        // where every look-up finds it.
        auto target = HotkeyTarget::fromKey(it.key());
        // Two spellings of one action id meet in the same entry here, and the search below drops
        // hotkeys that both of them list. The subscript also creates the entry for an array that
        // was empty in the input, so such an entry is kept. Duplicates are dropped within one
        // entry only.
        auto& entry = bindings.map[target ? target->key() : it.key()];
        for (const Hotkey& hotkey : list)
            if (std::find(entry.begin(), entry.end(), hotkey) == entry.end())
                entry.push_back(hotkey);
    }
    return bindings;
}

} // namespace lexora
