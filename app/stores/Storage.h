#pragma once

#include "app/stores/SettingKey.h"
#include "base/Error.h"
#include "base/Observable.h"
#include "core/storage/AppDatabase.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lexora {

// The holder of the application database for the whole process: typed reads of settings rows,
// writes of single rows, and `error`, the last storage failure as a sentence for the user. Every
// failed database operation of the stores goes through `fail`. Main thread only.
class Storage {
public:
    // One reading of a setting: the value to use, and whether the database failed to answer
    // (a missing or undecodable row is no failure).
    template <class T> struct Reading {
        T value;
        bool failed = false;
    };

    // `readOnly`: the file was opened only for reading.
    Storage(std::unique_ptr<AppDatabase> db, std::optional<std::string> error, bool readOnly = false);

    // In a test or screenshot run a database in memory; otherwise the file, or when it cannot
    // be opened for writing the file read-only, else memory, with the sentence in `error`.
    static std::unique_ptr<Storage> openDefault();
    // The same choice over the database file in `folder`.
    static std::unique_ptr<Storage> open(bool memoryOnly, const std::filesystem::path& folder);

    AppDatabase& db() { return *db_; }
    base::Observable<std::optional<std::string>>& error() { return error_; }
    // Why the file could not be opened for writing, for the notice at launch.
    const std::optional<std::string>& openingError() const { return openingError_; }

    // The row decoded, or the key's default; never fails, never logs, never touches `error`.
    template <class T> T value(const SettingKey<T>& key) { return read(key).value; }
    template <class T> Reading<T> read(const SettingKey<T>& key)
    {
        std::optional<std::string> text;
        try {
            text = db_->setting(key.name);
        } catch (const std::exception&) {
            return {key.defaultValue, true};
        }
        if (!text)
            return {key.defaultValue, false};
        auto decoded = key.decode(*text);
        return {decoded ? std::move(*decoded) : key.defaultValue, false};
    }
    // The row's text, nullopt when missing; `failed` when the database did not answer.
    Reading<std::optional<std::string>> readText(const std::string& name);

    // Opened read-only and not yet writable again.
    bool isReadOnly() const { return readOnly_ && db_->isReadOnly(); }

    // Writes one row; a failure goes through `fail` with "сохранить настройку". In a store
    // opened read-only a row that already holds `text` is left alone: nothing needs saving.
    void saveSetting(const std::string& name, const std::string& text);
    // Encodes and writes; a value that cannot be encoded is a failed save, never an empty row.
    template <class T> void saveSetting(const SettingKey<T>& key, const T& value)
    {
        auto text = key.encode(value);
        if (!text) {
            fail(kSaveSettingVerb, base::Error("значение настройки " + key.name + " не кодируется"));
            return;
        }
        saveSetting(key.name, *text);
    }

    // The failure step: one reported log line "База: не удалось <verb>: …" and the sentence
    // "Не удалось <verb>: …" in `error`.
    void fail(std::string_view verb, const std::exception& error);

    static constexpr const char* kSaveSettingVerb = "сохранить настройку";

private:
    std::unique_ptr<AppDatabase> db_;
    base::Observable<std::optional<std::string>> error_;
    std::optional<std::string> openingError_;
    bool readOnly_ = false;
};

} // namespace lexora
