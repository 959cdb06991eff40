#include "core/layout/SwitcherSettings.h"

#include <gtest/gtest.h>

using namespace lexora;

TEST(SwitcherSettings, DefaultsSurviveARoundTrip)
{
    SwitcherSettings defaults;
    base::Json json = defaults.toJson();
    EXPECT_EQ(json.size(), 19u); // both optional layout ids left out
    EXPECT_FALSE(json.contains("latinLayoutID"));
    EXPECT_FALSE(json.contains("otherLayoutID"));
    EXPECT_EQ(SwitcherSettings::fromJson(*base::parseJson(base::dumpJson(json))), defaults);

    SwitcherSettings custom;
    custom.sensitivity = SwitcherSensitivity::bold;
    custom.latinLayoutID = "com.apple.keylayout.US";
    custom.manualScope = ManualScope::smartTail;
    custom.keyDelayMs = 7;
    EXPECT_EQ(SwitcherSettings::fromJson(custom.toJson()), custom);
}

TEST(SwitcherSettings, DecodesKeyByKey)
{
    auto decode = [](const char* text) { return SwitcherSettings::fromJson(*base::parseJson(text)); };
    EXPECT_EQ(decode("{}"), SwitcherSettings());
    EXPECT_EQ(decode(R"({"unknown": 1, "other": "x"})"), SwitcherSettings());

    SwitcherSettings s = decode(R"({"sensitivity": "reckless", "autoEnabled": false, "minWordLength": 5,
                                    "keyDelayMs": "3", "latinLayoutID": null, "otherLayoutID": 4,
                                    "altScope": "smartTail", "warnSound": "yes"})");
    EXPECT_EQ(s.sensitivity, SwitcherSensitivity::cautious);
    EXPECT_FALSE(s.autoEnabled);
    EXPECT_EQ(s.minWordLength, 5);
    EXPECT_EQ(s.keyDelayMs, 1);
    EXPECT_EQ(s.latinLayoutID, std::nullopt);
    EXPECT_EQ(s.otherLayoutID, std::nullopt);
    EXPECT_EQ(s.altScope, ManualScope::smartTail);
    EXPECT_FALSE(s.warnSound);
    EXPECT_EQ(decode(R"({"minWordLength": "5"})").minWordLength, 3);

    EXPECT_THROW(decode("[]"), SettingsDecodeError);
    EXPECT_THROW(decode("null"), SettingsDecodeError);
}

TEST(SwitcherSettings, EnumerationsHaveRawValuesTitlesAndOrder)
{
    EXPECT_EQ(allCases<SwitcherSensitivity>(),
        (std::vector{SwitcherSensitivity::cautious, SwitcherSensitivity::normal, SwitcherSensitivity::bold}));
    EXPECT_EQ(allCases<ReplaceMethod>().size(), 4u);
    EXPECT_EQ(rawValue(ReplaceMethod::auto_), "auto");
    EXPECT_EQ(id(ManualScope::allRecent), "allRecent");
    EXPECT_EQ(title(AppSwitchMode::full), "Авто + вручную");
    EXPECT_EQ(title(RepeatBehavior::nextLayout), "Следующая раскладка по кругу");
    EXPECT_EQ(fromRawValue<SwitcherSensitivity>("bold"), SwitcherSensitivity::bold);
    EXPECT_EQ(fromRawValue<SwitcherSensitivity>("Bold"), std::nullopt);
    EXPECT_EQ(enumFromJson<AutoAction>(base::Json("warn")), AutoAction::warn);
    EXPECT_EQ(enumFromJson<AutoAction>(base::Json(1)), std::nullopt);
}
