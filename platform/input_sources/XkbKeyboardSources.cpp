/*
 * Presents the groups of the X server's keymap as keyboard sources and switches between them.
 * reload() reads the keymap and builds sources_ so that the index of a source is its group number;
 * lookups and selection rely on that. dispatch() reads the connection's events, reloads when the
 * keymap or its names change, and signals listeners. The current group and Caps Lock are asked of
 * the server on each call, not cached.
 */
#include "platform/input_sources/XkbKeyboardSources.h"

#include "platform/keys/KeyTranslation.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Errors.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>

#include <cstring>
#include <map>
#include <mutex>

namespace platform {
namespace {

// The key left of S: a letter in every Latin layout (A, Q on AZERTY), none in Cyrillic ones.
constexpr int64_t kLetterKey = 0;

// A Cyrillic letter takes two bytes in UTF-8, so the size test already rejects it.
bool isLatinLetter(const std::optional<std::string>& text)
{
    if (!text || text->size() != 1)
        return false;
    char c = (*text)[0];
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Empty fields are kept so that positions still match groups: ",mac" gives "" and "mac". An empty
// text gives one empty part.
std::vector<std::string> split(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return parts;
        start = comma + 1;
    }
}

// The rules, model, layout, variant and options strings the keymap was made from.
std::vector<std::string> rulesNames(Display* display)
{
    // True asks for an existing atom only; None means that nobody has named this property yet.
    Atom property = XInternAtom(display, "_XKB_RULES_NAMES", True);
    std::vector<std::string> names;
    if (property == None)
        return names;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1024, False, XA_STRING, &type,
            &format, &count, &after, &data)
            == Success
        && data && format == 8) {
        size_t offset = 0;
        // The property holds strings separated by NULs: "evdev", "pc105", "us,ru" start at 0, 6
        // and 12. An empty string still takes its place, so the later ones keep their index, and
        // strnlen stops at the end of the data if the last NUL is absent.
        while (offset < count) {
            const char* value = reinterpret_cast<const char*>(data) + offset;
            names.emplace_back(value, strnlen(value, count - offset));
            offset += names.back().size() + 1;
        }
    }
    if (data)
        XFree(data);
    return names;
}

// A layout outside the table gets no language.
std::vector<std::string> languagesOf(const std::string& layout)
{
    static const std::map<std::string, std::string> kLanguages{
        {"us", "en"}, {"gb", "en"}, {"ru", "ru"}, {"ua", "uk"}, {"by", "be"}, {"de", "de"}, {"fr", "fr"}};
    auto it = kLanguages.find(layout);
    return it == kLanguages.end() ? std::vector<std::string>{} : std::vector<std::string>{it->second};
}

} // namespace

// Pairs in the table get their fixed id; others are built from the names, so us with dvorak gives
// "org.freedesktop.xkb.us(dvorak)".
std::string XkbKeyboardSources::sourceID(const std::string& layout, const std::string& variant)
{
    static const std::map<std::pair<std::string, std::string>, std::string> kKnown{
        {{"us", ""}, "com.apple.keylayout.US"},
        {{"ru", ""}, "com.apple.keylayout.RussianWin"},
        {{"ru", "mac"}, "com.apple.keylayout.Russian"},
        {{"ua", ""}, "com.apple.keylayout.Ukrainian-PC"},
        {{"us", "intl"}, "com.apple.keylayout.USInternational-PC"},
    };
    if (auto it = kKnown.find({layout, variant}); it != kKnown.end())
        return it->second;
    return "org.freedesktop.xkb." + layout + (variant.empty() ? "" : "(" + variant + ")");
}

// Prefers the translated description, then the description as it stands, then the layout with its
// variant. With neither description nor layout the result is empty, and reload() puts a numbered
// name there.
std::string XkbKeyboardSources::displayName(const std::string& description, const std::string& layout,
    const std::string& variant, const MessageCatalog& names)
{
    if (!description.empty())
        return names.translate(description).value_or(description);
    if (layout.empty())
        return {};
    return layout + (variant.empty() ? "" : "(" + variant + ")");
}

std::unique_ptr<XkbKeyboardSources> XkbKeyboardSources::open(const std::string& displayName)
{
    int event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion, reason = 0;
    Display* display = nullptr;
    {
        std::lock_guard opening(x11OpeningLock());
        display = XkbOpenDisplay(displayName.c_str(), &event, &error, &major, &minor, &reason);
    }
    if (!display)
        return nullptr;
    X11Errors::adopt(display);
    std::unique_ptr<XkbKeyboardSources> sources(new XkbKeyboardSources(display));
    // The extension's event code is assigned by the server, so dispatch() compares against this
    // value.
    sources->xkbEvent_ = event;
    // Without a readable keymap there is nothing to offer; returning here destroys the object,
    // which closes the display.
    if (!sources->keys_)
        return nullptr;
    return sources;
}

// Events are selected before the first reload(), so a keymap change during the reading is still
// announced afterwards.
XkbKeyboardSources::XkbKeyboardSources(Display* display)
    : display_(display)
    , names_(MessageCatalog::load("xkeyboard-config", "ru"))
{
    XkbSelectEvents(display_, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask | XkbNamesNotifyMask,
        XkbNewKeyboardNotifyMask | XkbMapNotifyMask | XkbNamesNotifyMask);
    // Only changes of the locked group are wanted; other state changes, such as a press of Shift,
    // would otherwise arrive here too.
    XkbSelectEventDetails(display_, XkbUseCoreKbd, XkbStateNotify, XkbGroupLockMask, XkbGroupLockMask);
    // setxkbmap and the desktops load the keymap first and name its layouts after, in the root's
    // _XKB_RULES_NAMES: a keymap read at its own notification may still carry the old names.
    rulesNames_ = XInternAtom(display_, "_XKB_RULES_NAMES", False);
    XSelectInput(display_, DefaultRootWindow(display_), PropertyChangeMask);
    reload();
}

XkbKeyboardSources::~XkbKeyboardSources()
{
    // Released before the connection it was read from is closed.
    keys_.reset();
    X11Errors::release(display_);
    XCloseDisplay(display_);
}

// Rebuilds the key tables, the Latin group and the source list from the server. If the keymap
// cannot be read, the list stays empty and latinGroup_ is 0.
void XkbKeyboardSources::reload()
{
    keys_ = KeyTranslation::fromServer(XGetXCBConnection(display_));
    sources_.clear();
    latinGroup_ = 0;
    if (!keys_)
        return;
    // Counts down so that the lowest Latin group is written last and wins: "us,ru,de" ends with 0,
    // "ru,us" with 1. With no Latin group it stays 0.
    for (uint32_t group = keys_->groupCount(); group-- > 0;) {
        uint32_t dead = 0;
        if (isLatinLetter(keys_->translate(kLetterKey, false, group, dead)))
            latinGroup_ = group;
    }
    auto rules = rulesNames(display_);
    // Index 2 holds the layouts and 3 the variants, both comma-separated in group order.
    auto layouts = rules.size() > 2 ? split(rules[2]) : std::vector<std::string>{};
    auto variants = rules.size() > 3 ? split(rules[3]) : std::vector<std::string>{};
    // The groups' descriptions ("English (US)") as the keymap names them.
    XkbDescPtr description = XkbAllocKeyboard();
    // Names are optional: on failure the null pointer makes the loop below use layout names
    // instead.
    if (description && XkbGetNames(display_, XkbGroupNamesMask, description) != Success) {
        XkbFreeKeyboard(description, 0, True);
        description = nullptr;
    }
    for (uint32_t group = 0; group < keys_->groupCount(); ++group) {
        // The keymap may have more groups than the property lists: with "us,ru" a third group gets
        // no layout and the id "org.freedesktop.xkb.group3".
        std::string layout = group < layouts.size() ? layouts[group] : std::string();
        std::string variant = group < variants.size() ? variants[group] : std::string();
        KeyboardSource source;
        source.id = layout.empty() ? "org.freedesktop.xkb.group" + std::to_string(group + 1)
                                   : sourceID(layout, variant);
        std::string groupName;
        // The names array has XkbNumKbdGroups entries, so the index is checked before it is used.
        if (description && description->names && group < XkbNumKbdGroups
            && description->names->groups[group] != None) {
            if (char* name = XGetAtomName(display_, description->names->groups[group])) {
                groupName = name;
                XFree(name);
            }
        }
        source.name = displayName(groupName, layout, variant, names_);
        if (source.name.empty())
            source.name = "Раскладка " + std::to_string(group + 1);
        source.languages = languagesOf(layout);
        // One source is added per group, in order; skipping one would shift the group numbers
        // after it.
        sources_.push_back(std::move(source));
    }
    if (description)
        XkbFreeKeyboard(description, 0, True);
}

std::vector<KeyboardSource> XkbKeyboardSources::enabled() { return sources_; }

// When two groups share an id, the lower one is found.
std::optional<uint32_t> XkbKeyboardSources::groupOf(const std::string& id) const
{
    for (uint32_t group = 0; group < sources_.size(); ++group)
        if (sources_[group].id == id)
            return group;
    return std::nullopt;
}

std::optional<std::string> XkbKeyboardSources::currentSourceID()
{
    XkbStateRec state{};
    if (X11Errors::isBroken(display_) || XkbGetState(display_, XkbUseCoreKbd, &state) != Success)
        return std::nullopt;
    // The server may already have a keymap with more groups than the last reload() saw.
    if (state.group >= sources_.size())
        return std::nullopt;
    return sources_[state.group].id;
}

std::optional<std::string> XkbKeyboardSources::translate(
    const std::string& id, int64_t keyCode, bool shift, uint32_t& deadState)
{
    auto group = groupOf(id);
    if (!group || !keys_) {
        // Clears a pending dead key, so it does not compose with a later key of another source.
        deadState = 0;
        return std::nullopt;
    }
    return keys_->translate(keyCode, shift, *group, deadState);
}

// True means that the request was sent, not that the group has changed; the change comes back as a
// state event through dispatch().
bool XkbKeyboardSources::requestSelect(const std::string& id)
{
    auto group = groupOf(id);
    if (!group || X11Errors::isBroken(display_))
        return false;
    XkbLockGroup(display_, XkbUseCoreKbd, *group);
    // XkbLockGroup only buffers the request; without the flush it could sit there until some later
    // call sends it.
    XFlush(display_);
    return true;
}

std::optional<KeyLocation> XkbKeyboardSources::locate(const std::string& character, uint32_t group) const
{
    return keys_ ? keys_->locate(character, group) : std::nullopt;
}

// Gives 0, the first group, when the state cannot be read.
uint32_t XkbKeyboardSources::currentGroup()
{
    XkbStateRec state{};
    if (X11Errors::isBroken(display_) || XkbGetState(display_, XkbUseCoreKbd, &state) != Success)
        return 0;
    return state.group;
}

bool XkbKeyboardSources::capsLock()
{
    XkbStateRec state{};
    if (X11Errors::isBroken(display_) || XkbGetState(display_, XkbUseCoreKbd, &state) != Success)
        return false;
    // Tests the locked modifiers, not the pressed ones, so holding the key down is not by itself
    // enough.
    return (state.locked_mods & LockMask) != 0;
}

// Gives the unshifted text of the key in the Latin group, whatever group is current. The dead-key
// state is local, so a dead key gives nullopt and leaves nothing behind.
std::optional<std::string> XkbKeyboardSources::latinCharacter(int64_t keyCode) const
{
    uint32_t dead = 0;
    return keys_ ? keys_->translate(keyCode, false, latinGroup_, dead) : std::nullopt;
}

int XkbKeyboardSources::fileDescriptor() const { return ConnectionNumber(display_); }

// Handles what has arrived without waiting for more. The selection signal is sent once, after any
// reload, so its listeners already see the new list.
void XkbKeyboardSources::dispatch()
{
    bool selected = false;
    // Reading a new keymap takes round trips that may queue the events behind it, which the
    // socket then no longer announces: read until none is left.
    while (!X11Errors::isBroken(display_) && XPending(display_) > 0) {
        bool listChanged = false;
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == PropertyNotify) {
                // Any property change on the root window arrives here; only the one with the rules
                // names matters.
                listChanged = listChanged || event.xproperty.atom == rulesNames_;
                continue;
            }
            if (event.type != xkbEvent_)
                continue;
            // The extension's events share one type code, and xkb_type tells them apart. Those
            // selected other than the state event concern the keymap or its names.
            const auto& any = reinterpret_cast<const XkbAnyEvent&>(event);
            if (any.xkb_type == XkbStateNotify)
                selected = true;
            else
                listChanged = true;
        }
        // Reloads after the queue is drained, so a burst of notifications for one keymap change
        // costs one reload.
        if (listChanged) {
            reload();
            enabled_.emit();
        }
    }
    if (selected)
        selected_.emit();
}

} // namespace platform
