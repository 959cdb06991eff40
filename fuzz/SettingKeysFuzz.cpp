// Stored settings: the rows of the setting table and the program's own defaults file.

#include "app/stores/SettingKeys.h"
#include "fuzz/Fuzzing.h"
#include "platform/defaults/UserDefaults.h"
#include "tests/support/TempDir.h"

namespace SK = lexora::SettingKeys;

namespace {

// A row that decodes is written back by the store as its encoding; that must read as the same
// value again.
template <class T> void checkRoundTrip(const lexora::SettingKey<T>& key, const std::string& text)
{
    auto value = key.decode(text);
    if (!value)
        return;
    auto encoded = key.encode(*value);
    if (!encoded)
        return;
    auto again = key.decode(*encoded);
    fuzz::check(again.has_value(), "an encoded setting that does not decode");
    fuzz::check(*again == *value, "a setting that reads back as another value");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(fuzz::bytes(data, size));
    checkRoundTrip(SK::model(), text);
    checkRoundTrip(SK::panelSpot(), text);
    checkRoundTrip(SK::pinnedItems(), text);
    checkRoundTrip(SK::recentItems(), text);
    checkRoundTrip(SK::remoteModels(), text);
    checkRoundTrip(SK::emojiUsage(), text);
    checkRoundTrip(SK::currencies(), text);

    // The defaults file as found on disk: damaged files read as empty, never fail.
    test::TempDir folder;
    platform::FileUserDefaults defaults(folder.write("defaults.json", text));
    for (const char* key : {"orvanekit.test", "", "a"}) {
        defaults.boolValue(key);
        defaults.stringValue(key);
    }
    defaults.setValue("orvanekit.test", base::Json("value"));
    platform::FileUserDefaults reread(defaults.file());
    fuzz::check(reread.stringValue("orvanekit.test") == "value", "a value set over a damaged file is lost");
    return 0;
}
