#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct xkb_compose_table;
struct xkb_compose_state;
struct xcb_connection_t;

namespace platform {

// Where a character is on the keyboard: a canonical key position, a group and a level (0 plain,
// 1 Shift, 2 AltGr, 3 Shift and AltGr).
struct KeyLocation {
    int64_t keyCode = 0;
    uint32_t group = 0;
    uint32_t level = 0;
    bool operator==(const KeyLocation&) const = default;
};

// Characters of keys in an XKB keymap through libxkbcommon, dead keys through the compose
// table of the locale. One instance belongs to one thread.
class KeyTranslation {
public:
    // The server's keymap of the core keyboard; nullptr without XKB.
    static std::unique_ptr<KeyTranslation> fromServer(xcb_connection_t* connection);
    // A keymap by its names ("us", "ru", "us" + "intl" …), for tools and tests.
    static std::unique_ptr<KeyTranslation> fromNames(
        const std::string& layout, const std::string& variant = {});
    ~KeyTranslation();

    // The keyboard state as the server reports it (XkbStateNotify), in server order.
    void updateMask(uint32_t baseMods, uint32_t latchedMods, uint32_t lockedMods, int32_t baseGroup,
        int32_t latchedGroup, int32_t lockedGroup);
    uint32_t group() const;
    uint32_t groupCount() const;
    bool capsLock() const;

    // What a key press types in the current state, through the compose sequence in progress:
    // empty while a dead key waits, and for keys that type no text.
    std::string type(uint32_t xKeycode);
    void resetCompose();

    // The characters of `keyCode` (a canonical key position) in `group`, with or without Shift,
    // independent of the current state. `deadState` carries a pending dead key between calls (0
    // to start): a dead key gives nullopt and sets it, the next key composes with it. nullopt for
    // no text or control characters.
    std::optional<std::string> translate(
        int64_t keyCode, bool shift, uint32_t group, uint32_t& deadState) const;

    // The key that types `character`, `preferredGroup` searched first, then the others in order;
    // lower levels and key positions first.
    std::optional<KeyLocation> locate(const std::string& character, uint32_t preferredGroup) const;

private:
    KeyTranslation(xkb_context* context, xkb_keymap* keymap, xkb_state* state);

    xkb_context* context_;
    xkb_keymap* keymap_;
    xkb_state* state_;
    xkb_compose_table* compose_ = nullptr;
    xkb_compose_state* composeState_ = nullptr;
};

} // namespace platform
