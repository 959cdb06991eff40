#include "app/settings/KeyEditor.h"

#include "app/runtime/AppModel.h"
#include "app/runtime/Keychain.h"
#include "base/Text.h"

namespace lexora::KeyEditor {

std::string trimmedKey(std::string_view typed) { return std::string(base::trimmed(typed)); }

Outcome save(std::string_view typed, Blank blank)
{
    std::string key = trimmedKey(typed);
    if (key.empty()) {
        if (blank == Blank::keep)
            return Outcome::blank;
        Keychain::Reading stored = Keychain::lookup(AppModel::kKeyAccount);
        if (stored.failed)
            return Outcome::unreadable;
        if (!stored.key)
            return Outcome::removed;
        return Keychain::write(AppModel::kKeyAccount, "") ? Outcome::removed : Outcome::failed;
    }
    if (Keychain::read(AppModel::kKeyAccount).value_or("") == key)
        return Outcome::unchanged;
    return Keychain::write(AppModel::kKeyAccount, key) ? Outcome::saved : Outcome::failed;
}

std::optional<std::string> message(Outcome outcome)
{
    switch (outcome) {
    case Outcome::blank:
        return std::nullopt;
    case Outcome::unchanged:
    case Outcome::saved:
        return kSaved;
    case Outcome::removed:
        return kRemoved;
    case Outcome::failed:
        return kFailed;
    case Outcome::unreadable:
        return kReadFailed;
    }
    return std::nullopt;
}

} // namespace lexora::KeyEditor
