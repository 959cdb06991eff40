/*
 * Turns keys into text by two separate paths over one keymap. `type` follows the live keyboard: it
 * reads the state that `updateMask` sets and feeds one lasting compose state, so its calls must
 * come in the order of the key presses. `translate` and `locate` read the keymap with a group
 * given by the caller, and leave the live state and its compose sequence untouched. The factories
 * build the context, keymap and state, and the instance owns them from then on.
 */
#include "platform/keys/KeyTranslation.h"

#include "platform/keys/KeyCodes.h"

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <clocale>
#include <cstdlib>

namespace platform {
namespace {

// A variable set to nothing counts as unset, so an empty LC_ALL lets LC_CTYPE decide.
std::string localeName()
{
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* value = std::getenv(name); value && *value)
            return value;
    return "C";
}

bool hasControlCharacter(const std::string& text)
{
    // Unsigned matters: the bytes of "é", 0xC3 and 0xA9, would be negative as signed chars and
    // pass for control characters.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

std::string utf8Of(xkb_keysym_t keysym)
{
    char buffer[16] = {};
    // The length includes the closing zero byte: "a" gives 2, a keysym without text 0 and a buffer
    // too small -1.
    int length = xkb_keysym_to_utf8(keysym, buffer, sizeof buffer);
    return length > 1 ? std::string(buffer) : std::string();
}

} // namespace

// Takes over one reference to each argument, which the destructor gives back. Without a compose
// table keys still give their own text, but dead keys compose with nothing.
KeyTranslation::KeyTranslation(xkb_context* context, xkb_keymap* keymap, xkb_state* state)
    : context_(context)
    , keymap_(keymap)
    , state_(state)
{
    compose_
        = xkb_compose_table_new_from_locale(context_, localeName().c_str(), XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (!compose_) // a locale without its own table still composes the common dead keys
        compose_ = xkb_compose_table_new_from_locale(context_, "en_US.UTF-8", XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (compose_)
        composeState_ = xkb_compose_state_new(compose_, XKB_COMPOSE_STATE_NO_FLAGS);
}

// The unref functions accept null, which covers an instance that found no compose table.
KeyTranslation::~KeyTranslation()
{
    xkb_compose_state_unref(composeState_);
    xkb_compose_table_unref(compose_);
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
}

// The connection serves to read the keymap and the state once and is not kept: later state changes
// must come in through `updateMask`, and a new keymap needs a new instance.
std::unique_ptr<KeyTranslation> KeyTranslation::fromServer(xcb_connection_t* connection)
{
    if (!connection)
        return nullptr;
    uint16_t major = 0, minor = 0;
    uint8_t event = 0, error = 0;
    // The library wants the extension set up on the connection before its other X11 calls.
    if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, &major, &minor, &event, &error))
        return nullptr;
    int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (device < 0)
        return nullptr;
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context)
        return nullptr;
    xkb_keymap* keymap
        = xkb_x11_keymap_new_from_device(context, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    xkb_state* state = keymap ? xkb_x11_state_new_from_device(keymap, connection, device) : nullptr;
    // A failed keymap leaves the state null too, so one test covers both failures; unref of a null
    // keymap does nothing.
    if (!state) {
        xkb_keymap_unref(keymap);
        xkb_context_unref(context);
        return nullptr;
    }
    return std::unique_ptr<KeyTranslation>(new KeyTranslation(context, keymap, state));
}

std::unique_ptr<KeyTranslation> KeyTranslation::fromNames(
    const std::string& layout, const std::string& variant)
{
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context)
        return nullptr;
    xkb_rule_names names{};
    names.layout = layout.c_str();
    names.variant = variant.empty() ? nullptr : variant.c_str();
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    xkb_state* state = keymap ? xkb_state_new(keymap) : nullptr;
    if (!state) {
        xkb_keymap_unref(keymap);
        xkb_context_unref(context);
        return nullptr;
    }
    return std::unique_ptr<KeyTranslation>(new KeyTranslation(context, keymap, state));
}

void KeyTranslation::updateMask(uint32_t baseMods, uint32_t latchedMods, uint32_t lockedMods,
    int32_t baseGroup, int32_t latchedGroup, int32_t lockedGroup)
{
    xkb_state_update_mask(state_, baseMods, latchedMods, lockedMods,
        static_cast<xkb_layout_index_t>(baseGroup), static_cast<xkb_layout_index_t>(latchedGroup),
        static_cast<xkb_layout_index_t>(lockedGroup));
}

uint32_t KeyTranslation::group() const
{
    return xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE);
}

bool KeyTranslation::capsLock() const
{
    // The call gives -1 for a keymap without this modifier, which counts as off here.
    return xkb_state_mod_name_is_active(state_, XKB_MOD_NAME_CAPS, XKB_STATE_MODS_LOCKED) > 0;
}

uint32_t KeyTranslation::groupCount() const { return xkb_keymap_num_layouts(keymap_); }

std::string KeyTranslation::type(uint32_t xKeycode)
{
    xkb_keysym_t keysym = xkb_state_key_get_one_sym(state_, xKeycode);
    if (composeState_ && keysym != XKB_KEY_NoSymbol) {
        xkb_compose_state_feed(composeState_, keysym);
        switch (xkb_compose_state_get_status(composeState_)) {
        case XKB_COMPOSE_COMPOSING:
            return {};
        case XKB_COMPOSE_COMPOSED: {
            char buffer[64] = {};
            xkb_compose_state_get_utf8(composeState_, buffer, sizeof buffer);
            xkb_compose_state_reset(composeState_);
            std::string text(buffer);
            return hasControlCharacter(text) ? std::string() : text;
        }
        // A key that continues no sequence ends the one in progress and is swallowed with it; the
        // reset lets the next key start afresh.
        case XKB_COMPOSE_CANCELLED:
            xkb_compose_state_reset(composeState_);
            return {};
        case XKB_COMPOSE_NOTHING:
            break;
        }
    }
    char buffer[64] = {};
    // The state's modifiers take part: Ctrl with C gives the byte 0x03, which the filter below
    // turns into no text.
    xkb_state_key_get_utf8(state_, xKeycode, buffer, sizeof buffer);
    std::string text(buffer);
    return hasControlCharacter(text) ? std::string() : text;
}

void KeyTranslation::resetCompose()
{
    if (composeState_)
        xkb_compose_state_reset(composeState_);
}

std::optional<std::string> KeyTranslation::translate(
    int64_t keyCode, bool shift, uint32_t group, uint32_t& deadState) const
{
    auto xKeycode = KeyCodes::xKeycode(keyCode);
    if (!xKeycode)
        return std::nullopt;
    // Shift is level 2 in every layout we translate for; Caps Lock and the rest stay off.
    const xkb_keysym_t* syms = nullptr;
    int count = xkb_keymap_key_get_syms_by_level(keymap_, *xKeycode, group, shift ? 1 : 0, &syms);
    // A key with a single level, such as Space on many layouts, has nothing at level 1 and types
    // the same with Shift.
    if (count < 1 && shift)
        count = xkb_keymap_key_get_syms_by_level(keymap_, *xKeycode, group, 0, &syms);
    if (count < 1)
        return std::nullopt;
    xkb_keysym_t keysym = syms[0];

    if (compose_) {
        // A fresh compose state per call, primed with the pending dead key, keeps this method
        // independent of the sequence `type` is in.
        xkb_compose_state* compose = xkb_compose_state_new(compose_, XKB_COMPOSE_STATE_NO_FLAGS);
        if (deadState)
            xkb_compose_state_feed(compose, deadState);
        xkb_compose_state_feed(compose, keysym);
        auto status = xkb_compose_state_get_status(compose);
        std::optional<std::string> result;
        bool handled = true;
        if (status == XKB_COMPOSE_COMPOSING) {
            // Only a dead key alone is kept pending; a longer sequence starts over.
            deadState = deadState ? 0 : keysym;
        } else if (status == XKB_COMPOSE_COMPOSED) {
            char buffer[64] = {};
            xkb_compose_state_get_utf8(compose, buffer, sizeof buffer);
            deadState = 0;
            result = std::string(buffer);
        } else if (status == XKB_COMPOSE_CANCELLED) {
            deadState = 0;
        } else {
            // The keysym belongs to no sequence, so its own text is taken below.
            handled = false;
        }
        xkb_compose_state_unref(compose);
        if (handled)
            return result && !result->empty() && !hasControlCharacter(*result) ? result : std::nullopt;
    }
    deadState = 0;
    std::string text = utf8Of(keysym);
    if (text.empty() || hasControlCharacter(text))
        return std::nullopt;
    return text;
}

std::optional<KeyLocation> KeyTranslation::locate(const std::string& character, uint32_t preferredGroup) const
{
    uint32_t groups = groupCount();
    for (uint32_t step = 0; step < groups; ++step) {
        // With 3 groups and group 1 preferred, steps 0, 1 and 2 give groups 1, 0 and 2.
        uint32_t group = step == 0 ? preferredGroup : (step <= preferredGroup ? step - 1 : step);
        if (group >= groups)
            continue;
        // Levels run outside the keys, so an unshifted key wins over a shifted one at a lower
        // position. The bound of 128 lies past the last position in the key table.
        for (uint32_t level = 0; level < 4; ++level)
            for (int64_t keyCode = 0; keyCode < 128; ++keyCode) {
                auto xKeycode = KeyCodes::xKeycode(keyCode);
                if (!xKeycode || level >= xkb_keymap_num_levels_for_key(keymap_, *xKeycode, group))
                    continue;
                const xkb_keysym_t* syms = nullptr;
                if (xkb_keymap_key_get_syms_by_level(keymap_, *xKeycode, group, level, &syms) == 1
                    && utf8Of(syms[0]) == character)
                    return KeyLocation{keyCode, group, level};
            }
    }
    return std::nullopt;
}

} // namespace platform
