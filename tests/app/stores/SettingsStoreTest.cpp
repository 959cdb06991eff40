/*
 * Checks the settings store in both directions: rows of the setting table become typed values when
 * the store is constructed, and each assignment turns a value back into row text. Rows must be in
 * place before construction, and the expected text is read directly from the database, not through
 * the store. Several tests change a row behind the store's back, because that is how they tell a
 * repeated write from a skipped one. The last tests cover values derived from the settings: the
 * list of models, their display names and the template context.
 */
#include "app/stores/SettingsStore.h"
#include "base/Json.h"
#include "core/actions/Language.h"
#include "core/ai/ModelCatalog.h"
#include "tests/app/stores/StoreTesting.h"

#include <gtest/gtest.h>

using namespace lexora;

TEST(SettingsStore, ReadsEveryRowOrItsDefault)
{
    // Each case plants raw row text, constructs a store over it and hands that store to its own
    // check.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> rows;
        std::function<void(SettingsStore&)> check;
    } cases[] = {
        {"empty table", {},
            [](SettingsStore& s) {
                // These are the defaults that later tests lean on: assigning "ru" to the language,
                // for instance, counts as assigning an equal value.
                EXPECT_EQ(s.language.get(), "ru");
                EXPECT_EQ(s.language2.get(), "en");
                EXPECT_EQ(s.model.get(), "latest:opus");
                EXPECT_EQ(s.panelPosition.get(), PanelPosition::selection);
                EXPECT_EQ(s.panelFallback.get(), PanelFallback::remembered);
                EXPECT_EQ(s.panelSpot.get(), (PanelSpot{0.5, 0.2}));
                EXPECT_EQ(s.currencies.get(), (std::vector<std::string>{"EUR", "USD", "RUB"}));
                EXPECT_FALSE(
                    s.sendErrorReports.get() || s.errorReportsAsked.get() || s.onboardingFinished.get());
                EXPECT_EQ(s.onboardingStep.get(), std::nullopt);
                EXPECT_TRUE(s.remoteModels->empty());
                EXPECT_EQ(s.modelNotice.get(), std::nullopt);
            }},
        {"stored values",
            {{"language", "de"}, {"model", ""}, {"panelPosition", "mouse"}, {"panelFallback", "center"},
                {"panel.spot", "{\"x\":0.1,\"top\":0.9}"}, {"currencies", ""}, {"reports.send", "true"},
                {"onboarding.step", "3"},
                {"models.remote", "[{\"id\":\"claude-opus-9\",\"displayName\":\"Opus 9\"}]"}},
            [](SettingsStore& s) {
                EXPECT_EQ(s.language.get(), "de");
                EXPECT_EQ(s.model.get(), "") << "plain text is never rejected";
                EXPECT_EQ(s.panelPosition.get(), PanelPosition::mouse);
                EXPECT_EQ(s.panelFallback.get(), PanelFallback::center);
                EXPECT_EQ(s.panelSpot.get(), (PanelSpot{0.1, 0.9}));
                // Empty text is a valid empty list; the three default currencies apply when the
                // row is missing.
                EXPECT_TRUE(s.currencies->empty());
                EXPECT_TRUE(s.sendErrorReports.get());
                EXPECT_EQ(s.onboardingStep.get(), 3);
                // The row gives no third field for the model, and it loads as nullopt without the
                // entry being rejected.
                EXPECT_EQ(s.remoteModels.get(),
                    (std::vector<RemoteModel>{{"claude-opus-9", "Opus 9", std::nullopt}}));
            }},
        {"unusable values",
            {{"panelPosition", "Mouse"}, {"panelFallback", "selection"}, {"reports.send", "1"},
                {"reports.asked", "\"true\""}, {"onboarding.step", "2.5"}, {"models.remote", "[{\"id\":1}]"}},
            [](SettingsStore& s) {
                // Names are matched with regard to case, so "Mouse" is not "mouse".
                EXPECT_EQ(s.panelPosition.get(), PanelPosition::selection);
                // "selection" is a valid panelPosition, but not a valid fallback.
                EXPECT_EQ(s.panelFallback.get(), PanelFallback::remembered);
                // The flags accept neither the number 1 nor, in the next check, a JSON string
                // holding the word true.
                EXPECT_FALSE(s.sendErrorReports.get());
                EXPECT_FALSE(s.errorReportsAsked.get());
                // A step has to be a whole number; 2.5 is dropped, not rounded.
                EXPECT_EQ(s.onboardingStep.get(), std::nullopt);
                EXPECT_TRUE(s.remoteModels->empty());
            }},
    };
    // A new fixture for each case keeps the rows of one from reaching the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::StorageFixture f;
        for (const auto& [key, value] : c.rows)
            f.db().setSetting(key, value);
        SettingsStore store(*f.storage);
        c.check(store);
        // Falling back to a default is not an error the user is told about, even for damaged text.
        EXPECT_EQ(test::errorText(*f.storage), "<none>");
    }
}

// Constructing the store is itself a write to this row. With no row, or with text that is not a
// step, it becomes "null"; a valid "4" is written as the same "4".
TEST(SettingsStore, EveryStartWritesTheOnboardingStep)
{
    // A null pointer stands for a row that is not planted at all.
    for (auto [stored, written] :
        {std::pair<const char*, const char*>{nullptr, "null"}, {"4", "4"}, {"abc", "null"}}) {
        test::StorageFixture f;
        if (stored)
            f.db().setSetting("onboarding.step", stored);
        SettingsStore store(*f.storage);
        EXPECT_EQ(f.db().setting("onboarding.step"), written);
    }
}

TEST(SettingsStore, EveryAssignmentWritesButOnlyChangesAreTold)
{
    test::StorageFixture f;
    SettingsStore store(*f.storage);
    // The count is still 0 after the first assignment, so subscribing does not call back with the
    // current value either.
    int told = 0;
    auto subscription = store.language.subscribe([&](const std::string&) { ++told; });
    // The store does not notice this edit and still holds "ru". The next assignment is thus equal
    // to the value in memory, and the row shows whether it was written all the same.
    f.db().setSetting("language", "changed elsewhere");
    store.language.set("ru");
    EXPECT_EQ(told, 0);
    EXPECT_EQ(f.db().setting("language"), "ru") << "an equal value is written again";
    store.language.set("uk");
    EXPECT_EQ(told, 1);

    // Pairs an assignment with the exact text its row must then hold.
    struct Written {
        std::function<void()> assign;
        const char* row;
        const char* text;
    } writes[] = {
        {[&] { store.panelPosition.set(PanelPosition::remembered); }, "panelPosition", "remembered"},
        {[&] { store.panelFallback.set(PanelFallback::mouse); }, "panelFallback", "mouse"},
        {[&] {
             store.panelSpot.set({0.25, 0.75});
         },
            "panel.spot", "{\"x\":0.25,\"top\":0.75}"},
        {[&] {
             // The list is joined with commas as given, with its leading space and lower case
             // kept; trimming and upper-casing belong to reading.
             store.currencies.set({" gbp", "USD"});
         },
            "currencies", " gbp,USD"},
        {[&] { store.sendErrorReports.set(true); }, "reports.send", "true"},
        {[&] { store.onboardingFinished.set(false); }, "onboarding.finished", "false"},
        {[&] { store.onboardingStep.set(2); }, "onboarding.step", "2"},
        {[&] { store.onboardingStep.set(std::nullopt); }, "onboarding.step", "null"},
        {[&] { store.model.set("latest:haiku"); }, "model", "latest:haiku"},
    };
    for (const Written& w : writes) {
        // The order matters: onboarding.step is set to 2 and then to nullopt, and the row is
        // checked after each, so "null" has to replace a real number.
        w.assign();
        EXPECT_EQ(f.db().setting(w.row), w.text) << w.row;
    }
    store.remoteModels.set({{"claude-haiku-7", "Haiku 7", std::nullopt}});
    // Comparing parsed JSON leaves key order and spacing free. A missing row becomes empty text,
    // which does not parse, so the assertion below stops the test before the result is used.
    auto json = base::parseJson(f.db().setting("models.remote").value_or(""));
    ASSERT_TRUE(json);
    // A field without a value is left out of the object, not written as null.
    EXPECT_EQ(*json, base::Json::parse(R"([{"id":"claude-haiku-7","displayName":"Haiku 7"}])"));
}

// After a failed read the value in memory is a mere default. Until a different value is assigned,
// writing it would replace what the user had stored.
TEST(SettingsStore, ARowThatFailedToReadIsNotWrittenBackUnchanged)
{
    test::StorageFixture f;
    // The read at construction fails, and the usual write of the onboarding step at the start is
    // skipped as well.
    f.sql("ALTER TABLE setting RENAME TO hidden");
    SettingsStore store(*f.storage);
    EXPECT_EQ(store.language.get(), "ru");
    EXPECT_EQ(test::errorText(*f.storage), "<none>") << "no write was even tried at the start";
    // The table is back with the user's values: the defaults held in memory must not replace them.
    f.sql("ALTER TABLE hidden RENAME TO setting");
    f.db().setSetting("language", "de");
    f.db().setSetting("onboarding.step", "3");
    // Both assignments equal what the store holds in memory, so the rows "de" and "3" must survive
    // them.
    store.language.set("ru");
    store.onboardingStep.set(std::nullopt);
    EXPECT_EQ(f.db().setting("language"), "de");
    EXPECT_EQ(f.db().setting("onboarding.step"), "3");
    // A real change is written, and from then on every assignment is.
    store.language.set("en");
    EXPECT_EQ(f.db().setting("language"), "en");
    // Once a real change has been written, the store goes back to its normal rule: even an equal
    // value replaces the "x" planted here.
    f.db().setSetting("language", "x");
    store.language.set("en");
    EXPECT_EQ(f.db().setting("language"), "en");
}

TEST(SettingsStore, AFailedWriteKeepsTheValueInMemory)
{
    test::StorageFixture f;
    SettingsStore store(*f.storage);
    // The refusal starts after construction, so the store has read its rows normally and just the
    // later save fails.
    f.refuseWrites("setting");
    store.model.set("latest:sonnet");
    EXPECT_EQ(store.model.get(), "latest:sonnet");
    // The row did not exist before and the refused write must not create it; the choice lives on
    // in memory, and the error tells the user it was not saved.
    EXPECT_EQ(f.db().setting("model"), std::nullopt);
    EXPECT_TRUE(test::errorText(*f.storage).starts_with("Не удалось сохранить настройку: "));
}

// The list has three parts in a fixed order: one "latest" alias for each family that has a model,
// then the usable models, then the on-device entry, which is listed even though it is unavailable.
TEST(SettingsStore, ModelChoicesAndDisplayNames)
{
    test::StorageFixture f;
    SettingsStore store(*f.storage);
    auto models = store.models();
    ASSERT_FALSE(models.empty());
    EXPECT_EQ(models.back(),
        (LLMModel{"apple-on-device", "Модель на устройстве", "Недоступна в этой системе.", false}))
        << "this system has no on-device model";
    // Counts the aliases and also serves as the index of the next one. It advances just for
    // families with a newest model, since the others have no entry in the list.
    size_t aliases = 0;
    for (ModelFamily family : kAllModelFamilies)
        if (ModelCatalog::newest(family, ModelCatalog::builtIn())) {
            EXPECT_EQ(models[aliases].id, ModelCatalog::latestID(family));
            EXPECT_EQ(models[aliases].name, std::string(title(family)) + " — всегда новейшая");
            ++aliases;
        }
    EXPECT_GT(aliases, 0u);
    EXPECT_EQ(models.size(), aliases + ModelCatalog::usable(ModelCatalog::builtIn()).size() + 1);

    // A non-empty remote list takes the place of the built-in one. "gpt-x" is not offered as a
    // choice, yet its name can still be looked up below.
    store.remoteModels.set({{"claude-opus-8", "Opus 8", std::nullopt},
        {"claude-opus-9", "Opus 9", std::nullopt}, {"gpt-x", "Other", std::nullopt}});
    models = store.models();
    // The alias describes the model it currently stands for: of Opus 8 and Opus 9, the newer.
    EXPECT_EQ(
        models[0], (LLMModel{"latest:opus", "Opus — всегда новейшая", "Сейчас Opus 9. Лучшее качество"}));
    EXPECT_EQ(models.size(), 1u + 2u + 1u) << "one family, two usable models, the on-device entry";
    // An alias id resolves to the name of the actual model, not to the alias title used in the
    // list.
    EXPECT_EQ(store.displayName("latest:opus"), "Opus 9");
    EXPECT_EQ(store.displayName("gpt-x"), "Other");
    EXPECT_EQ(store.displayName("apple-on-device"), "Модель на устройстве");
    // An unknown id gives nullopt, so the caller has to choose what to show instead.
    EXPECT_EQ(store.displayName("nowhere"), std::nullopt);
}

TEST(SettingsStore, TemplateContextUsesTheLanguagesEnglishNames)
{
    test::StorageFixture f;
    SettingsStore store(*f.storage);
    // The language setting accepts any text, so a code may match no language; "xx" ends up with
    // the same English name as "ru".
    store.language.set("xx");
    store.language2.set("en");
    TemplateContext context = store.templateContext("sel", "clip", "Editor");
    EXPECT_EQ(context.selection, "sel");
    EXPECT_EQ(context.clipboard, "clip");
    EXPECT_EQ(context.appName, "Editor");
    EXPECT_EQ(context.language, Language::byID("ru").englishName);
    EXPECT_EQ(context.language2, Language::byID("en").englishName);
}
