#include "app/panel/PanelEngine.h"

#include "app/textio/ContextCapture.h"
#include "base/Json.h"
#include "core/snippets/Snippet.h"
#include "tests/app/panel/PanelTesting.h"

using lexora::AIAction;
using lexora::CapturedContext;
using lexora::PanelEngine;
using lexora::PanelItem;
using lexora::PanelItemID;
using platform::Pasteboard;
using namespace std::chrono_literals;

namespace {

constexpr const char* kCopiedPassword = "Sup3r-Secret-Passw0rd!";

// The panel with its real rows, opened over what the simulated desktop's capture gives, with a
// password manager's copy (or the same text unmarked) on the clipboard.
class ConcealedClipboardTest : public test::PanelTest {
protected:
    ConcealedClipboardTest()
    {
        panel.setPasteAndClose(
            [this](const std::string& text, const std::optional<std::string>&) { pasted.push_back(text); });
    }

    void copyPassword(bool concealed)
    {
        platform::PasteboardItem item{
            {Pasteboard::kTextType, kCopiedPassword}, {Pasteboard::kHtmlType, kCopiedPassword}};
        if (concealed)
            item[lexora::Clipboard::passwordManagerHint] = "secret";
        pasteboard.write({item});
    }

    // Captures as the panel hotkey does, with `selected` (ASCII: its length counts characters)
    // selected in the front field; nothing: a caret.
    void open(const std::string& selected = "")
    {
        auto& field = *app->focused;
        field.text = selected + " and more";
        field.selection = platform::TextRange{0, static_cast<int64_t>(selected.size())};
        std::optional<CapturedContext> captured;
        lexora::ContextCapture::capture(
            false, [&](CapturedContext context) { captured = std::move(context); });
        for (int step = 0; step < 100 && !captured; ++step)
            loop.advance(10ms);
        ASSERT_TRUE(captured);
        pasted.clear();
        provider->calls->clear();
        panel.prepareList(*captured);
    }

    // The row as a search for its title finds it (rows that cannot run are listed only then).
    std::optional<PanelItem> row(const PanelItemID& id, const std::string& title)
    {
        panel.setQuery(title);
        for (const PanelItem& item : panel.visibleItems())
            if (item.id == id)
                return item;
        return std::nullopt;
    }

    // No row of the open list shows the password, searched for or not (the free command only
    // repeats the query).
    void expectNothingShown()
    {
        for (const char* query : {"", "Sup3r"}) {
            panel.setQuery(query);
            for (const PanelItem& item : panel.visibleItems()) {
                if (item.id == PanelItemID::freeCommand())
                    continue;
                EXPECT_EQ(item.title.find("Sup3r"), std::string::npos) << item.title;
                EXPECT_EQ(item.subtitle.value_or("").find("Sup3r"), std::string::npos) << item.title;
            }
        }
    }

    AIAction action(const std::string& title, const std::string& prompt)
    {
        AIAction made;
        made.id = base::newUUID();
        made.title = title;
        made.prompt = prompt;
        made.mode = lexora::ResultMode::preview;
        EXPECT_TRUE(model.actions.save(made));
        return made;
    }

    PanelEngine panel{model, std::make_shared<test::BoldReader>(), {}};
    std::vector<std::string> pasted;
};

} // namespace

// The same text unmarked is what the AI rows take; marked, they find the clipboard empty and send
// nothing, whether chosen from the list or by their own hotkey.
TEST_F(ConcealedClipboardTest, AIRowsTakeAConcealedClipboardAsEmpty)
{
    struct Case {
        std::string prompt;
        std::string missing;
    };
    const Case cases[] = {
        {"Исправь ошибки", "Нужен выделенный текст или текст в буфере"},
        {"Перескажи {Выделенное или буфер}", "Нужен выделенный текст или текст в буфере"},
        {"Разбери {Буфер обмена}", "Нужен текст в буфере обмена"},
    };
    int number = 0;
    for (const Case& c : cases) {
        AIAction made = action("Действие " + std::to_string(++number), c.prompt);
        for (bool concealed : {false, true}) {
            SCOPED_TRACE(c.prompt + (concealed ? ", concealed" : ", unmarked"));
            copyPassword(concealed);
            open();
            auto found = row(PanelItemID::aiAction(made.id), made.title);
            ASSERT_TRUE(found);
            if (!concealed) {
                EXPECT_EQ(found->subtitle, std::string("Из буфера обмена: ") + kCopiedPassword);
                panel.activate(*found);
                ASSERT_EQ(provider->calls->size(), 1u);
                EXPECT_NE(provider->calls->at(0).request.user.find(kCopiedPassword), std::string::npos);
                continue;
            }
            expectNothingShown();
            EXPECT_EQ(found->unavailable, c.missing);
            panel.activate(*found);
            EXPECT_EQ(panel.notice(), c.missing);
            panel.runDirect(made);
            ASSERT_TRUE(panel.ai().result());
            EXPECT_EQ(panel.ai().result()->error, c.missing);
            EXPECT_TRUE(provider->calls->empty());
        }
    }
}

// With a selection the AI row runs on it alone; the free command, a snippet and appending to the
// clipboard see no secret either, and only «Вставить без форматирования» pastes it, as asked.
TEST_F(ConcealedClipboardTest, OtherRowsTakeAConcealedClipboardAsEmpty)
{
    AIAction made = action("Исправить", "Исправь {Выделенное или буфер}");
    lexora::Snippet snippet{base::newUUID(), "pw", "Пароль: {Буфер обмена}", true};
    ASSERT_TRUE(model.snippets.save(snippet));
    copyPassword(true);

    open("picked words");
    expectNothingShown();
    auto ai = row(PanelItemID::aiAction(made.id), made.title);
    ASSERT_TRUE(ai);
    EXPECT_EQ(ai->subtitle, std::nullopt);
    panel.activate(*ai);
    ASSERT_EQ(provider->calls->size(), 1u);
    EXPECT_EQ(provider->calls->at(0).request.user.find(kCopiedPassword), std::string::npos);
    EXPECT_EQ(panel.ai().result()->source, "picked words");

    open();
    panel.setQuery("напиши");
    auto rows = panel.visibleItems();
    ASSERT_EQ(rows.back().id, PanelItemID::freeCommand());
    panel.activate(rows.back());
    ASSERT_EQ(provider->calls->size(), 1u);
    EXPECT_EQ(provider->calls->at(0).request.user.find(kCopiedPassword), std::string::npos);

    struct Case {
        std::string selected;
        PanelItemID id;
        std::string title;
        std::vector<std::string> pasted;
        std::string clipboard; // after the row ran
    };
    const Case cases[] = {
        {"", PanelItemID::snippet(snippet.id), "pw", {"Пароль: "}, kCopiedPassword},
        {"", PanelItemID::pastePlain(), "Вставить без форматирования", {kCopiedPassword}, kCopiedPassword},
        {"picked words", PanelItemID::appendToClipboard(), "Дописать в буфер", {}, "picked words"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        copyPassword(true);
        open(c.selected);
        auto found = row(c.id, c.title);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->unavailable, std::nullopt);
        panel.activate(*found);
        EXPECT_EQ(pasted, c.pasted);
        EXPECT_EQ(lexora::Clipboard::string(), c.clipboard);
    }
}
