#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lexora {

// Edits the stored API key for the first-run window and the AI page: trims what was typed,
// compares it with the stored key, writes only a real change, and says what happened.
namespace KeyEditor {

// The cloud service's page that makes API keys, and the beginning every such key has.
inline constexpr const char* kKeysPage = "https://console.anthropic.com/settings/keys";
inline constexpr const char* kKeyPlaceholder = "sk-ant-…";

inline constexpr const char* kSaved = "Ключ сохранён в хранилище паролей.";
inline constexpr const char* kRemoved = "Ключ удалён из хранилища паролей.";
inline constexpr const char* kFailed = "❌ Не удалось сохранить ключ в хранилище паролей.";
inline constexpr const char* kReadFailed = "Не удалось прочитать ключ из хранилища паролей.";

enum class Outcome {
    blank, // nothing but spaces was typed and nothing was written
    unchanged, // the stored key is the typed one
    saved,
    removed,
    failed, // the store refused; the previous key stays
    unreadable, // a blank field, but the store could not be read: nothing was removed
};

// What a blank field means: leave the stored key alone, or remove it.
enum class Blank { keep, remove };

// `typed` without white space and line breaks at either end.
std::string trimmedKey(std::string_view typed);
Outcome save(std::string_view typed, Blank blank);
// The line the pages show for an outcome; none for `blank`.
std::optional<std::string> message(Outcome outcome);

} // namespace KeyEditor
} // namespace lexora
