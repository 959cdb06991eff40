#include "app/panel/PanelProviders.h"

#include "app/panel/BrowserList.h"
#include "app/panel/LayoutSwitcherProvider.h"
#include "app/panel/SmartActionsProvider.h"
#include "app/panel/TransformsProvider.h"
#include "base/Json.h"
#include "core/panel/Calculation.h"
#include "kit/system/SymbolRegistry.h"
#include "platform/workspace/sim/RecordingWorkspace.h"
#include "tests/app/panel/PanelTesting.h"

using lexora::CapturedContext;
using lexora::PanelItem;
using lexora::PanelItemID;
using Section = lexora::PanelItem::Section;
using namespace std::chrono_literals;

namespace {

class PanelProvidersTest : public test::PanelTest {
protected:
    PanelProvidersTest()
    {
        platform::installWorkspace(&workspace);
        lexora::BrowserList::resetForTesting();
    }
    ~PanelProvidersTest() override
    {
        lexora::BrowserList::resetForTesting();
        platform::installWorkspace(nullptr);
    }

    // The running switcher's conversion of a selection; none: no switcher.
    lexora::SelectionConverter convertLayout;

    static CapturedContext capture(std::string text, std::string clipboard = "")
    {
        CapturedContext context;
        context.text = std::move(text);
        context.clipboard = std::move(clipboard);
        context.appName = "Редактор";
        return context;
    }
    std::vector<PanelItem> items(const CapturedContext& context)
    {
        return lexora::PanelProviders::items(context, model, convertLayout);
    }
    std::vector<PanelItem> smart(lexora::TextAnalysis analysis)
    {
        lexora::PanelProviderContext context{capture("x"), std::move(analysis), {}, model};
        return lexora::SmartActionsProvider().items(context);
    }
    static const PanelItem* find(const std::vector<PanelItem>& rows, const PanelItemID& id)
    {
        for (const auto& row : rows)
            if (row.id == id)
                return &row;
        return nullptr;
    }
    static std::vector<std::string> titles(const std::vector<PanelItem>& rows)
    {
        std::vector<std::string> out;
        for (const auto& row : rows)
            out.push_back(row.title);
        return out;
    }
    lexora::AIAction action(std::string title, std::string prompt)
    {
        lexora::AIAction made;
        made.id = base::newUUID();
        made.title = std::move(title);
        made.prompt = std::move(prompt);
        made.sortOrder = 100 + static_cast<int64_t>(model.actions.all->size());
        EXPECT_TRUE(model.actions.save(made));
        return made;
    }

    platform::sim::RecordingWorkspace workspace;
};

TEST_F(PanelProvidersTest, ABlankSelectionStillOffersRowsThatSayWhatTheyNeed)
{
    for (std::string selection : {"", "  \n "}) {
        auto rows = items(capture(selection, " "));
        std::map<Section, int> perSection;
        for (const auto& row : rows)
            ++perSection[row.section];
        EXPECT_EQ(perSection[Section::smart], 0);
        EXPECT_EQ(perSection[Section::transform], 14);
        for (const auto& row : rows) {
            if (row.section == Section::transform) {
                EXPECT_EQ(row.unavailable, "Нужен выделенный текст") << row.title;
            }
        }
        EXPECT_EQ(find(rows, PanelItemID::appendToClipboard())->unavailable, "Нужен выделенный текст");
        EXPECT_EQ(find(rows, PanelItemID::pastePlain())->unavailable, std::nullopt) << "spaces are text";
        EXPECT_EQ(rows.back().id, PanelItemID::emoji());
    }
    EXPECT_EQ(find(items(capture("", "")), PanelItemID::pastePlain())->unavailable, "Буфер обмена пуст");
}

TEST_F(PanelProvidersTest, RowsFollowTheProvidersInTheirFixedOrder)
{
    workspace.browsers = {{"a", "A"}, {"b", "B"}, {"c", "C"}, {"d", "D"}, {"e", "E"}};
    model.history.lastResult.set(lexora::PanelHistoryStore::LastResult{"Перевод", "прошлый ответ", false});
    convertLayout = [](const std::string&) {
        return lexora::LayoutConversion{"руддщ", false};
    };
    auto rows = items(capture("https://example.org/page"));
    std::vector<Section> order;
    for (const auto& row : rows)
        if (order.empty() || order.back() != row.section)
            order.push_back(row.section);
    // The unsure layout row is a transform, yet comes where its provider stands.
    EXPECT_EQ(order,
        (std::vector<Section>{Section::smart, Section::transform, Section::ai, Section::transform,
            Section::clipboard, Section::snippets, Section::other}));
    auto all = titles(rows);
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 4),
        (std::vector<std::string>{"Открыть ссылку", "Открыть в A", "Открыть в B", "Открыть в C"}));
    EXPECT_EQ(rows[0].subtitle, "example.org");
    EXPECT_EQ(rows[1].kind.app(), "a");
    auto layout = find(rows, PanelItemID::dynamic("layout"));
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->title, "Сменить раскладку");
    EXPECT_EQ(layout->section, Section::transform);
    EXPECT_EQ(rows.back().id, PanelItemID::lastResult());
    EXPECT_EQ(rows.back().subtitle, "прошлый ответ");
    EXPECT_EQ(titles(items(capture("https://example.org/page"))), titles(rows)) << "same capture, same rows";
}

TEST_F(PanelProvidersTest, SmartRowsActOnWhatWasRecognised)
{
    struct Case {
        const char* name;
        lexora::TextAnalysis analysis;
        std::vector<std::pair<std::string, std::string>> rows; // title, what it opens or inserts
    };
    lexora::TextAnalysis mail, phone, arabicPhone, wideDigitsPhone, address, math, third, measure, money;
    mail.email = "a.b+c@example.org?cc=x&body=y";
    phone.phone = "+7 (495) 123-45-67";
    arabicPhone.phone = "+٧ ٤٩٥ ١٢٣ ٤٥ ٦٧";
    wideDigitsPhone.phone = "＋７ ４９５ １２３-４５-６７";
    address.address = "Тверская 1 & 2, Москва";
    math.math = lexora::TextAnalysis::Math{" 12345+0,5 ", 12345.5};
    third.math = lexora::TextAnalysis::Math{"1/3", 1.0 / 3};
    measure.quantity = lexora::Quantity::measure(10, lexora::UnitKey::km);
    money.quantity = lexora::Quantity::money(100, "USD");
    const Case cases[] = {
        {"mail", mail, {{"Написать письмо", "mailto:a.b+c@example.org%3Fcc%3Dx%26body%3Dy"}}},
        {"phone", phone, {{"Позвонить", "tel:+74951234567"}}},
        {"Arabic-Indic digits", arabicPhone, {{"Позвонить", "tel:+74951234567"}}},
        {"full-width digits", wideDigitsPhone, {{"Позвонить", "tel:+74951234567"}}},
        {"address", address,
            {{"Показать на карте",
                "https://www.openstreetmap.org/search?query="
                "%D0%A2%D0%B2%D0%B5%D1%80%D1%81%D0%BA%D0%B0%D1%8F%201%20%26%202%2C%20%D0%9C%D0%BE%D1%81%D0%"
                "BA%D0%B2%D0%B0"}}},
        {"math", math, {{"= 12345,5", "12345,5"}, {"12345+0,5 = 12345,5", "12345+0,5 = 12345,5"}}},
        {"third", third, {{"= 0,3333333333", "0,3333333333"}, {"1/3 = 0,3333333333", "1/3 = 0,3333333333"}}},
        {"measure", measure, {{"= 6,21 mi", "6,21 mi"}}},
        {"money", money, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::string, std::string>> got;
        for (const auto& row : smart(c.analysis)) {
            EXPECT_EQ(row.section, Section::smart);
            got.push_back({row.title, row.kind.text()});
        }
        EXPECT_EQ(got, c.rows);
    }
    EXPECT_EQ(smart(phone)[0].subtitle, "+7 (495) 123-45-67");
    EXPECT_EQ(smart(arabicPhone)[0].subtitle, "+٧ ٤٩٥ ١٢٣ ٤٥ ٦٧");
    workspace.schemes.insert("maps");
    EXPECT_EQ(smart(address)[0].kind.text().rfind("maps://?q=%D0%A2", 0), 0u);
}

TEST_F(PanelProvidersTest, TheLinkRowShowsTheHostWithoutUserAndPort)
{
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"https://user:secret@example.org:8443/path?q=1", "example.org"},
        {"http://[::1]:8080/", "[::1]"},
        {"http://[2001:db8::7]/index.html", "[2001:db8::7]"},
        {"https://xn--e1afmkfd.xn--p1ai/", "xn--e1afmkfd.xn--p1ai"},
        {"file:///etc/hosts", std::nullopt},
    };
    for (const auto& [url, host] : cases) {
        lexora::TextAnalysis link;
        link.url = url;
        EXPECT_EQ(smart(link).at(0).subtitle, host) << url;
    }
}

TEST_F(PanelProvidersTest, TheBrowserListIsLookedUpAgainOnlyWhenStale)
{
    workspace.browsers = {{"firefox", "Firefox"}};
    EXPECT_EQ(lexora::BrowserList::others(), workspace.browsers);
    workspace.browsers = {{"chromium", "Chromium"}};
    loop.advance(600s);
    lexora::BrowserList::refreshIfStale();
    EXPECT_EQ(lexora::BrowserList::others()[0].id, "firefox");
    loop.advance(1ms);
    lexora::BrowserList::refreshIfStale();
    EXPECT_EQ(lexora::BrowserList::others()[0].id, "chromium");
    workspace.browsers.clear();
    lexora::TextAnalysis link;
    link.url = "https://example.org";
    EXPECT_EQ(smart(link).size(), 2u) << "cached until stale";
}

TEST_F(PanelProvidersTest, AIActionRowsSayWhichTextTheyLack)
{
    auto clip = action("Из буфера", "Explain {Буфер обмена}");
    auto either = action("Любой", "Fix {Выделенное или буфер}");
    auto selection = action("Выделение", "Fix {Выделенный текст}");
    struct Case {
        std::string selection, clipboard;
        std::optional<std::string> clipReason, eitherReason, selectionReason;
        std::optional<std::string> clipSubtitle;
    };
    const Case cases[] = {
        {"", "", "Нужен текст в буфере обмена", "Нужен выделенный текст или текст в буфере",
            "Нужен выделенный текст", std::nullopt},
        {"", "abc", std::nullopt, std::nullopt, "Нужен выделенный текст", "Из буфера обмена: abc"},
        {"текст", " ", "Нужен текст в буфере обмена", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection + "|" + c.clipboard);
        auto rows = items(capture(c.selection, c.clipboard));
        EXPECT_EQ(find(rows, PanelItemID::aiAction(clip.id))->unavailable, c.clipReason);
        EXPECT_EQ(find(rows, PanelItemID::aiAction(clip.id))->subtitle, c.clipSubtitle);
        EXPECT_EQ(find(rows, PanelItemID::aiAction(either.id))->unavailable, c.eitherReason);
        EXPECT_EQ(find(rows, PanelItemID::aiAction(selection.id))->unavailable, c.selectionReason);
    }
}

TEST_F(PanelProvidersTest, LineTransformsNeedALineBreak)
{
    auto count = [&](std::string text) {
        auto rows = items(capture(text));
        return std::count_if(rows.begin(), rows.end(),
            [](const PanelItem& row) { return row.id.kind() == PanelItemID::Case::transform; });
    };
    EXPECT_EQ(count("одна строка"), 9);
    EXPECT_EQ(count("две\nстроки"), 13);
}

TEST_F(PanelProvidersTest, TransformsAndCountsOfAHugeSelectionSayItIsTooLong)
{
    std::string limit(lexora::TransformsProvider::kMaxTextBytes - 2, 'a');
    limit += "\nb";
    for (const auto& [text, reason] : {std::pair<std::string, std::optional<std::string>>{limit, std::nullopt},
             {limit + "c", "Текст длиннее 1 МБ"}}) {
        auto rows = items(capture(text));
        int transforms = 0;
        for (const auto& row : rows) {
            auto kind = row.id.kind();
            if (kind != PanelItemID::Case::transform && kind != PanelItemID::Case::stats)
                continue;
            ++transforms;
            EXPECT_EQ(row.unavailable, reason) << row.title;
        }
        EXPECT_EQ(transforms, 14);
    }
}

TEST_F(PanelProvidersTest, AConcealedClipboardIsNeverShown)
{
    auto context = capture("", "hunter2");
    EXPECT_EQ(find(items(context), PanelItemID::pastePlain())->subtitle, "hunter2");
    // As the capture leaves it: the secret was never read.
    context.clipboard.clear();
    context.clipboardConcealed = true;
    auto rows = items(context);
    auto row = find(rows, PanelItemID::pastePlain());
    EXPECT_EQ(row->subtitle, "••••••••");
    EXPECT_EQ(row->unavailable, std::nullopt) << "it can still be pasted";
}

TEST_F(PanelProvidersTest, SnippetRowsShowTheirLinesJoined)
{
    lexora::Snippet two{base::newUUID(), "addr", "строка 1\nстрока 2", true};
    lexora::Snippet off{base::newUUID(), "off", "x", false};
    ASSERT_TRUE(model.snippets.save(two));
    ASSERT_TRUE(model.snippets.save(off));
    auto rows = items(capture(""));
    EXPECT_EQ(find(rows, PanelItemID::snippet(two.id))->subtitle, "строка 1 \u23CE строка 2");
    EXPECT_EQ(find(rows, PanelItemID::snippet(off.id)), nullptr);
}

TEST_F(PanelProvidersTest, ASnippetsSubtitleIsItsFirstEightyCharacters)
{
    const std::string seventyNine(79, 'a');
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467"; // one character
    struct Case {
        std::string text, subtitle;
    };
    const Case cases[] = {
        {"a\r\nb", "a \u23CE b"},
        {seventyNine + "\nb", seventyNine + " "},
        {std::string(78, 'a') + "\nb", std::string(78, 'a') + " \u23CE"},
        {std::string(2'000'000, 'x'), std::string(80, 'x')},
        {family + "\n" + family, family + " \u23CE " + family},
    };
    for (const Case& c : cases) {
        lexora::Snippet snippet{base::newUUID(), ";s" + std::to_string(c.text.size()), c.text, true};
        ASSERT_TRUE(model.snippets.save(snippet));
        EXPECT_EQ(find(items(capture("")), PanelItemID::snippet(snippet.id))->subtitle, c.subtitle)
            << c.text.substr(0, 100);
    }
}

TEST_F(PanelProvidersTest, ALayoutFixTheSwitcherIsSureOfIsASmartRow)
{
    EXPECT_EQ(find(items(capture("ghbdtn")), PanelItemID::dynamic("layout")), nullptr) << "no switcher yet";
    convertLayout = [](const std::string& text) {
        EXPECT_EQ(text, " ghbdtn");
        return lexora::LayoutConversion{"привет", true};
    };
    const auto rows = items(capture(" ghbdtn"));
    auto row = find(rows, PanelItemID::dynamic("layout"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->section, Section::smart);
    EXPECT_EQ(row->title, "привет");
    EXPECT_EQ(row->kind.text(), "привет");
}

TEST(CalculationTest, TakesExpressionsWithOrWithoutATrailingEqualsSign)
{
    struct Case {
        std::string query;
        std::optional<lexora::Calculation> expected;
    };
    const Case cases[] = {
        {"2+2", lexora::Calculation{"2+2", 4}},
        {" 2+2=", lexora::Calculation{"2+2", 4}},
        {"2+2 =\n", lexora::Calculation{"2+2", 4}},
        {"=", std::nullopt},
        {"42", std::nullopt},
        {"12.03.2024", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lexora::Calculation::fromQuery(c.query), c.expected) << c.query;
    auto rows = lexora::Calculation{"10/4", 2.5}.items();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].kind.text(), "10/4 = 2,5");
    EXPECT_EQ(rows[1].kind.text(), "2,5");
    EXPECT_EQ(rows[2].kind.text(), "10/4");
}

} // namespace

// Each row's symbol has a drawing: an unknown name shows the placeholder.
TEST_F(PanelProvidersTest, EveryRowsSymbolIsDrawn)
{
    workspace.browsers = {{"a", "A"}};
    model.history.lastResult.set(lexora::PanelHistoryStore::LastResult{"Перевод", "ответ", false});
    convertLayout = [](const std::string&) {
        return lexora::LayoutConversion{"привет", true};
    };
    action("Перевести", "Переведи {Выделенный текст}");
    lexora::TextAnalysis everything;
    everything.url = "https://example.org";
    everything.email = "a@example.org";
    everything.phone = "+7 495 123-45-67";
    everything.address = "Тверская 1, Москва";
    everything.filePath = "/etc/hosts";
    everything.math = lexora::TextAnalysis::Math{"2+2", 4};
    everything.quantity = lexora::Quantity::measure(10, lexora::UnitKey::km);
    std::vector<PanelItem> rows = smart(everything);
    for (const char* text : {"ghbdtn", "первая строка\nвторая строка", ""}) {
        auto more = items(capture(text, "буфер"));
        rows.insert(rows.end(), more.begin(), more.end());
    }
    ASSERT_GT(rows.size(), 20u);
    for (const PanelItem& row : rows)
        EXPECT_TRUE(orvane::SymbolRegistry::svgFile(row.icon)) << row.title << ": " << row.icon;
}
