#pragma once

#include "platform/input_sources/KeyboardSources.h"
#include "platform/input_sources/MessageCatalog.h"

#include <memory>

struct _XDisplay;
typedef struct _XDisplay Display;

namespace platform {

class KeyTranslation;
struct KeyLocation;

// The XKB groups of the server's keymap as input sources, on a main-thread connection of its
// own. Layout names map to the engine's layout ids where it knows them.
class XkbKeyboardSources final : public KeyboardSources {
public:
    // nullptr without the display or XKB.
    static std::unique_ptr<XkbKeyboardSources> open(const std::string& displayName);
    ~XkbKeyboardSources() override;

    std::vector<KeyboardSource> enabled() override;
    std::optional<std::string> currentSourceID() override;
    std::optional<std::string> translate(
        const std::string& id, int64_t keyCode, bool shift, uint32_t& deadState) override;
    // Locks the group; the switch shows in `currentSourceID` once the server has made it.
    bool requestSelect(const std::string& id) override;

    // For typing: the key of a character (`group` searched first), the locked group and Caps
    // Lock, read live from the server.
    std::optional<KeyLocation> locate(const std::string& character, uint32_t group) const;
    uint32_t currentGroup();
    bool capsLock();
    // What a key types without Shift in the first group that types Latin letters (the first
    // group when none does), whichever group is current: hotkeys are named by it.
    std::optional<std::string> latinCharacter(int64_t keyCode) const;

    // The connection to watch for readability; `dispatch` then reports the server's changes. Any
    // new keymap (setxkbmap, xmodmap) or new names of its layouts count as a change of the list.
    int fileDescriptor() const;
    void dispatch();

    // "us" → the U.S. layout's id, "ru" + "mac" → the Russian one's …, any other
    // "org.freedesktop.xkb.<layout>[(<variant>)]".
    static std::string sourceID(const std::string& layout, const std::string& variant);
    // What the user reads for a group: XKB's description of it ("English (US)") in Russian from
    // xkeyboard-config's catalogue, else as XKB gives it, else the layout's XKB name ("us(intl)").
    static std::string displayName(const std::string& description, const std::string& layout,
        const std::string& variant, const MessageCatalog& names);

private:
    explicit XkbKeyboardSources(Display* display);
    void reload();
    std::optional<uint32_t> groupOf(const std::string& id) const;

    Display* display_;
    int xkbEvent_ = 0;
    unsigned long rulesNames_ = 0;
    std::unique_ptr<KeyTranslation> keys_;
    std::vector<KeyboardSource> sources_;
    uint32_t latinGroup_ = 0;
    MessageCatalog names_;
};

} // namespace platform
