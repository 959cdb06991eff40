/*
 * Checks the two language pickers of the translation page against the settings they write, with
 * choices made by calling onChoose directly.
 */
#include "app/settings/TranslationPage.h"

#include "kit/settings_ui/MenuPicker.h"
#include "tests/app/settings/PageTesting.h"

using namespace lexora;

namespace {

class TranslationPageTest : public test::PageTest { };

} // namespace

TEST_F(TranslationPageTest, ALanguageOutsideTheListIsShownByItsIdAndBothMayMatch)
{
    app->settings.language.set("xx");
    TranslationPage page(app->settings);
    auto* main = child<orvane::MenuPicker>(page, "translationMain");
    // No row stands for "xx", so the picker has no current index.
    EXPECT_EQ(main->current(), -1);
    main->onChoose(1);
    EXPECT_EQ(app->settings.language.get(), "en");
    EXPECT_EQ(main->current(), 1);
    app->settings.language2.set("de");
    child<orvane::MenuPicker>(page, "translationSecond")->onChoose(1);
    EXPECT_EQ(app->settings.language2.get(), "en") << "both may be the same";
}
