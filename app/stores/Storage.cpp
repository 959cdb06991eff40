/*
 * Opens the application database, falling back from writable file to read-only file to memory, and
 * gives stores one place for text reads, row writes and failure reports. The fallback that was
 * taken is explained in a sentence passed to the constructor. Later failures replace the current
 * error through `fail`, while the opening error stays as it was. Failed reads of a setting are
 * only flagged in the result, not reported.
 */
#include "app/stores/Storage.h"

#include "app/runtime/RunMode.h"
#include "core/storage/DatabaseError.h"
#include "kit/diagnostics/Log.h"

namespace lexora {

// `error` is copied into `error_` before it is moved into `openingError_`; members are initialized
// in declaration order, so swapping the two declarations would leave `error_` with a moved-from
// text.
Storage::Storage(std::unique_ptr<AppDatabase> db, std::optional<std::string> error, bool readOnly)
    : db_(std::move(db))
    , error_(error)
    , openingError_(std::move(error))
    , readOnly_(readOnly)
{
}

std::unique_ptr<Storage> Storage::openDefault()
{
    return open(RunMode::isUnderTests() || RunMode::isSnapshot(), AppDatabase::defaultFolder());
}

std::unique_ptr<Storage> Storage::open(bool memoryOnly, const std::filesystem::path& folder)
{
    if (memoryOnly)
        return std::make_unique<Storage>(AppDatabase::inMemory(), std::nullopt);
    try {
        return std::make_unique<Storage>(AppDatabase::open(folder), std::nullopt);
    } catch (const std::exception& error) {
        // The user's actions and snippets stay usable even where nothing can be written.
        try {
            // If this throws as well, the inner handler swallows it and control falls to the
            // in-memory database below, whose message describes the first error.
            auto readOnly = AppDatabase::openReadOnly(folder);
            orvane::Log::error("База открыта только для чтения: " + orvane::Log::describe(error));
            // A disk without room may get some back: the first write after that goes to the file.
            const auto* database = dynamic_cast<const DatabaseError*>(&error);
            std::string sentence = database && database->isOutOfSpace()
                ? std::string("База данных открыта только для чтения: ") + error.what()
                    + ". Изменения будут сохраняться, когда место освободится"
                : std::string("База данных открыта только для чтения, изменения не сохранятся: ") + error.what();
            return std::make_unique<Storage>(std::move(readOnly), std::move(sentence), true);
        } catch (const std::exception&) {
        }
        orvane::Log::error("База не открылась, работаем без сохранения: " + orvane::Log::describe(error));
        return std::make_unique<Storage>(AppDatabase::inMemory(),
            std::string("База данных не открылась, изменения не сохранятся до перезапуска: ") + error.what());
    }
}

Storage::Reading<std::optional<std::string>> Storage::readText(const std::string& name)
{
    try {
        return {db_->setting(name), false};
    } catch (const std::exception&) {
        return {std::nullopt, true};
    }
}

void Storage::saveSetting(const std::string& name, const std::string& text)
{
    // Settings assigned their stored value (at launch, say) would only turn the read-only notice
    // into a failed save.
    if (isReadOnly() && readText(name).value == text)
        return;
    // A failed `readText` above gives nullopt, which equals no text, so the write is still
    // attempted and its own failure is reported.
    try {
        db_->setSetting(name, text);
    } catch (const std::exception& error) {
        fail(kSaveSettingVerb, error);
    }
}

void Storage::fail(std::string_view verb, const std::exception& error)
{
    orvane::Log::error("База: не удалось " + std::string(verb) + ": " + orvane::Log::describe(error));
    error_.set("Не удалось " + std::string(verb) + ": " + error.what());
}

} // namespace lexora
