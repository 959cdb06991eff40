/*
 * Changes the bindings by copy: each operation edits a copy, puts it into `bindings`, then writes
 * the setting and tells the listeners. A listener therefore finds the new bindings both in memory
 * and handed to the storage.
 */
#include "app/hotkeys/HotkeysStore.h"

#include "app/stores/SettingKeys.h"
#include "app/stores/Storage.h"

namespace lexora {

HotkeysStore::HotkeysStore(Storage& storage)
    : bindings(storage.value(SettingKeys::hotkeys()))
    , storage_(storage)
{
}

std::optional<std::string> HotkeysStore::add(const Hotkey& hotkey, const HotkeyTarget& target)
{
    HotkeyBindings changed = bindings.get();
    auto holder = changed.add(hotkey, target);
    bindings.set(std::move(changed));
    // A hotkey held by another target ends here: nothing is written and no listener is called, so
    // the centre does not apply the bindings again.
    if (holder)
        return title(*holder);
    save();
    return std::nullopt;
}

void HotkeysStore::remove(const Hotkey& hotkey, const HotkeyTarget& target)
{
    HotkeyBindings changed = bindings.get();
    changed.remove(hotkey, target);
    bindings.set(std::move(changed));
    save();
}

void HotkeysStore::removeAll(const HotkeyTarget& target)
{
    HotkeyBindings changed = bindings.get();
    changed.removeAll(target);
    bindings.set(std::move(changed));
    save();
}

void HotkeysStore::save()
{
    storage_.saveSetting(SettingKeys::hotkeys(), bindings.get());
    changed_.emit();
}

base::Subscription HotkeysStore::subscribe(std::function<void()> onChange)
{
    return changed_.subscribe(std::move(onChange));
}

} // namespace lexora
