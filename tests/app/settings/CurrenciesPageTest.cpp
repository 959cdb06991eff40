/*
 * Checks the rule for a new currency code on its own and then through the page that uses it. On
 * the page, a typed draft enables the add button once it is valid, Return appends it to the
 * settings, and a chip's button takes its code out again.
 */
#include "app/settings/CurrenciesPage.h"

#include "kit/settings_ui/PillButton.h"
#include "kit/settings_ui/RemovableChip.h"
#include "tests/app/settings/PageTesting.h"
#include "tests/support/WidgetsOfType.h"

#include <QLineEdit>
#include <QToolButton>

using namespace lexora;

namespace {

class CurrenciesPageTest : public test::PageTest { };

} // namespace

TEST(CurrencyCode, IsThreeLettersOfAnyScriptUpperCasedWithoutTheLocale)
{
    const std::vector<std::string> codes{"EUR", "USD", "RUB"};
    struct Case {
        std::string draft;
        std::optional<std::string> code;
    };
    // Blanks and tabs at the ends are trimmed, but a newline is not. "eur" fails because EUR is
    // already listed. "руб" passes with three letters although it takes six bytes in UTF-8, and
    // "iii" must give a plain "III" even where Turkish casing would dot it.
    const Case cases[] = {
        {" gbp\t", "GBP"},
        {"eur", std::nullopt},
        {"GB", std::nullopt},
        {"GBPX", std::nullopt},
        {"G1P", std::nullopt},
        {"G P", std::nullopt},
        {"руб", "РУБ"},
        {"try", "TRY"},
        {"iii", "III"},
        {"gbp\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draft);
        EXPECT_EQ(CurrenciesPage::validCode(c.draft, codes), c.code);
    }
}

TEST_F(CurrenciesPageTest, AddsAtTheEndAndRemovesByChip)
{
    app->settings.currencies.set({"EUR", "USD"});
    CurrenciesPage page(app->settings);
    auto* draft = child<QLineEdit>(page, "currencyDraft");
    auto* add = child<orvane::PillButton>(page, "currencyAdd");
    EXPECT_FALSE(add->isEnabled());
    draft->setText(" usd ");
    EXPECT_FALSE(add->isEnabled()) << "already listed";
    draft->setText(" gbp ");
    EXPECT_TRUE(add->isEnabled());
    Q_EMIT draft->returnPressed();
    EXPECT_EQ(app->settings.currencies.get(), (std::vector<std::string>{"EUR", "USD", "GBP"}));
    EXPECT_TRUE(draft->text().isEmpty());

    auto chips = test::widgetsOf<orvane::RemovableChip>(child<QWidget>(page, "currencyChips"));
    ASSERT_EQ(chips.size(), 3);
    chips.front()->removeButton()->click();
    EXPECT_EQ(app->settings.currencies.get(), (std::vector<std::string>{"USD", "GBP"}));
    // The chips are looked up again because the earlier list describes the row before the removal.
    EXPECT_EQ(test::widgetsOf<orvane::RemovableChip>(child<QWidget>(page, "currencyChips")).size(), 2);
}
