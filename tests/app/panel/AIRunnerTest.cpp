/*
 * Runs AIRunner against a scripted provider and checks what becomes of the streamed answer. Each
 * run that reaches the provider leaves a Call there, holding the request and a producer; the test
 * yields fragments into the producer and ends it with finish or fail. Nothing is checked until
 * loop.drain has handed the fragments to the runner. The outcome is then read from the runner's
 * result, from the clipboard and history, and from the fixture's records of pastes, closes and
 * change notices.
 */
#include "app/panel/AIRunner.h"

#include "core/actions/AIAction.h"
#include "core/ai/LLMError.h"
#include "tests/app/panel/PanelTesting.h"

using lexora::AIRunner;
using lexora::CapturedContext;
using lexora::LLMError;
using lexora::ResultMode;

namespace {

// The defaulted equality lets a test compare a whole list of pastes, html included, in one check.
struct Delivery {
    std::string text;
    std::optional<std::string> html;
    bool operator==(const Delivery&) const = default;
};

class AIRunnerTest : public test::PanelTest {
protected:
    AIRunnerTest()
    {
        // Only records the paste and leaves closed alone, so closed counts just the times the
        // runner calls close itself.
        runner.pasteAndClose = [this](const std::string& text, const std::optional<std::string>& html) {
            pasted.push_back({text, html});
        };
        runner.close = [this] { ++closed; };
        notices = runner.resultChanged.subscribe([this] { ++changes; });
    }

    // The title given here is the one the history is later expected to hold.
    static AIRunner::RunOptions options(
        ResultMode mode = ResultMode::preview, std::string prompt = "Translate")
    {
        return {std::move(prompt), std::nullopt, "Перевод", "globe", mode, true, false};
    }
    // The captured clipboard differs from the "user's text" on the real one, so a test can tell
    // which of them was used. editable has three states: true, false, and nullopt for unknown.
    static CapturedContext selected(std::string text, std::optional<bool> editable = true)
    {
        CapturedContext context;
        context.text = std::move(text);
        context.clipboard = "clipboard text";
        context.appName = "Редактор";
        context.isEditable = editable;
        return context;
    }

    test::ScriptedProvider::Call& call(size_t index = SIZE_MAX)
    {
        auto& calls = *provider->calls;
        // Without an index this is the newest call. With no calls at all, size() - 1 wraps around
        // and at() throws instead of reading past the end.
        return calls.at(index == SIZE_MAX ? calls.size() - 1 : index);
    }
    // Feeds the newest call only. The fragments go in before the error, so a failed answer still
    // has its partial text, and a single drain at the end delivers everything.
    void answer(const std::vector<std::string>& fragments, std::optional<LLMError> error = std::nullopt)
    {
        for (const auto& fragment : fragments)
            call().producer.yield(fragment);
        if (error)
            call().producer.fail(std::make_exception_ptr(*error));
        else
            call().producer.finish();
        loop.drain();
    }
    // value() throws when there is no result, as after reset.
    const AIRunner::ResultState& result() { return runner.result().value(); }
    std::string clipboard() { return lexora::Clipboard::string().value_or(""); }

    AIRunner runner{model, std::make_shared<test::BoldReader>()};
    std::vector<Delivery> pasted;
    int closed = 0;
    int changes = 0;
    // Declared after the runner and the counters, so the subscription is dropped before any of
    // them is destroyed.
    base::Subscription notices;
};

TEST_F(AIRunnerTest, DeliversTheFinishedAnswerAsTheModeSays)
{
    struct Case {
        ResultMode mode;
        std::optional<bool> editable;
        std::string selection;
        bool pastes;
        bool copies;
    };
    // auto_ pastes only into a field known to be editable and over a selection that is not blank;
    // replace pastes even with nothing selected. Preview does neither.
    const Case cases[] = {
        {ResultMode::auto_, true, "текст", true, false},
        {ResultMode::auto_, std::nullopt, "текст", false, false}, // editability unknown
        {ResultMode::auto_, false, "текст", false, false},
        {ResultMode::auto_, true, "  \n", false, false}, // nothing selected
        {ResultMode::replace, true, "", true, false},
        {ResultMode::preview, true, "текст", false, false},
        {ResultMode::copy, true, "текст", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(lexora::rawValue(c.mode)) + " over '" + c.selection + "'");
        // One runner serves all the cases, so the records and the clipboard are put back before
        // each run.
        pasted.clear();
        closed = 0;
        pasteboard.writeText("user's text");
        runner.run(options(c.mode), selected(c.selection, c.editable));
        // The blanks around the answer are trimmed: " ответ" and "\n" become "ответ" in the paste,
        // on the clipboard and in the history.
        answer({" ответ", "\n"});
        const std::vector<Delivery> expected
            = c.pastes ? std::vector<Delivery>{{"ответ", std::nullopt}} : std::vector<Delivery>{};
        EXPECT_EQ(pasted, expected);
        EXPECT_EQ(clipboard(), c.copies ? "ответ" : "user's text");
        EXPECT_EQ(closed, c.copies ? 1 : 0);
        EXPECT_FALSE(result().isRunning);
        // An optional without a value is unequal to false, so unknown editability still allows
        // inserting by hand, although auto_ does not paste there by itself.
        EXPECT_EQ(result().canInsert, c.editable != false);
        EXPECT_EQ(model.history.lastResult.get(),
            (lexora::PanelHistoryStore::LastResult{"Перевод", "ответ", false}));
    }
}

TEST_F(AIRunnerTest, AcceptPastesWhereTheFieldMayTakeItAndCopiesElsewhere)
{
    runner.run(options(ResultMode::auto_), selected("текст", std::nullopt));
    answer({"ответ"});
    runner.accept();
    EXPECT_EQ(pasted, (std::vector<Delivery>{{"ответ", std::nullopt}}));

    runner.run(options(ResultMode::auto_), selected("текст", false));
    answer({"ответ"});
    runner.accept();
    // Still the one paste from the first run: the second accept went to the clipboard and closed
    // the panel.
    EXPECT_EQ(pasted.size(), 1u);
    EXPECT_EQ(clipboard(), "ответ");
    EXPECT_EQ(closed, 1);
}

TEST_F(AIRunnerTest, APromptThatTakesTheClipboardNeverPastesAndShowsTheClipboardAsItsSource)
{
    // Mode, selection and field would all allow an automatic paste here; only the clipboard
    // placeholder in the prompt turns it off.
    runner.run(options(ResultMode::auto_, "Explain {Буфер обмена}"), selected("выделено"));
    EXPECT_FALSE(result().autoPaste);
    EXPECT_EQ(result().source, "clipboard text");
    EXPECT_NE(call().request.user.find("clipboard text"), std::string::npos);

    // A prompt without the placeholder has the selection as its source again.
    runner.run(options(ResultMode::auto_), selected("выделено"));
    EXPECT_EQ(result().source, "выделено");
}

TEST_F(AIRunnerTest, BlankAnswersAreAnErrorAndChangeNothing)
{
    // An earlier result is put in place so that the test can see whether a blank answer overwrites
    // it.
    model.history.lastResult.set(lexora::PanelHistoryStore::LastResult{"Старое", "прежний", false});
    // These two modes would otherwise deliver by themselves, by pasting and by copying.
    for (ResultMode mode : {ResultMode::replace, ResultMode::copy}) {
        runner.run(options(mode), selected("текст"));
        answer({" ", "\n\t"});
        EXPECT_EQ(result().error, "Нейросеть вернула пустой ответ.");
        EXPECT_TRUE(pasted.empty());
        EXPECT_EQ(closed, 0);
        EXPECT_EQ(clipboard(), "user's text");
        EXPECT_EQ(model.history.lastResult->value().text, "прежний");
    }
}

TEST_F(AIRunnerTest, StopKeepsAPartialAnswerAndOtherwiseSaysItStopped)
{
    runner.run(options(ResultMode::replace), selected("текст"));
    call().producer.yield("начало");
    loop.drain();
    runner.stop();
    EXPECT_TRUE(result().stopped);
    EXPECT_FALSE(result().isRunning);
    EXPECT_EQ(result().error, std::nullopt);
    EXPECT_EQ(result().text, "начало");
    // The provider goes on after the stop; what it still sends must neither extend the text nor
    // complete the run, which would paste in replace mode.
    call().producer.yield(" конец");
    call().producer.finish();
    loop.drain();
    EXPECT_EQ(result().text, "начало");
    EXPECT_TRUE(pasted.empty());
    EXPECT_EQ(model.history.lastResult.get(), std::nullopt);

    // A partial answer of blanks counts as none, so these runs end with the message instead of a
    // kept text.
    for (std::string partial : {"", " \n"}) {
        runner.run(options(), selected("текст"));
        call().producer.yield(partial);
        loop.drain();
        runner.stop();
        EXPECT_EQ(result().error, "Остановлено.");
    }
}

TEST_F(AIRunnerTest, FailuresShowTheirTextAndTellAMissingKeyApart)
{
    struct Case {
        LLMError error;
        bool needsKey;
    };
    // needsKey is set for a key that is absent and for one that is refused; a rate limit or a
    // network failure leaves it off.
    const Case cases[] = {
        {LLMError::missingKey(), true},
        {LLMError::unauthorized(), true},
        {LLMError::rateLimited(), false},
        {LLMError::network("down"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.logKind());
        runner.run(options(ResultMode::replace), selected("текст"));
        answer({"част"}, c.error);
        EXPECT_EQ(result().error, std::string(c.error.what()));
        EXPECT_EQ(result().needsKey, c.needsKey);
        EXPECT_EQ(result().text, "част");
        EXPECT_FALSE(result().isRunning);
        EXPECT_TRUE(pasted.empty());
    }
    // A failed answer's partial text can still be copied.
    runner.copyResult();
    EXPECT_EQ(clipboard(), "част");
}

TEST_F(AIRunnerTest, ASecondRunWhileTheFirstStreamsSilencesTheFirst)
{
    runner.run(options(ResultMode::replace), selected("первый"));
    // Addressed by index, because after the second run the default would mean the newer call.
    call(0).producer.yield("раз");
    loop.drain();
    // A follow-up left from the first answer is cleared by the next run.
    runner.followUp.set("уточнение");
    runner.run(options(ResultMode::preview), selected("второй"));
    EXPECT_EQ(runner.followUp.get(), "");
    EXPECT_EQ(result().text, "");
    call(0).producer.yield("лишнее");
    // The failure of the replaced run must not become the error of the one now shown.
    call(0).producer.fail(std::make_exception_ptr(LLMError::network("down")));
    loop.drain();
    EXPECT_EQ(result().text, "");
    EXPECT_EQ(result().error, std::nullopt);
    EXPECT_TRUE(result().isRunning);
    answer({"два"});
    EXPECT_EQ(result().text, "два");
    // The first run was in replace mode, so a paste here would mean that its answer had still been
    // delivered.
    EXPECT_TRUE(pasted.empty());
}

TEST_F(AIRunnerTest, ObserversAreToldOncePerBatchOfFragments)
{
    runner.run(options(), selected("текст"));
    // Reset after run, so that only notices caused by the fragments are counted.
    changes = 0;
    for (int i = 0; i < 50; ++i)
        call().producer.yield("x");
    // All 50 fragments are waiting by now, so one drain takes them as a single batch and observers
    // hear of it once.
    loop.drain();
    EXPECT_EQ(result().text, std::string(50, 'x'));
    EXPECT_EQ(changes, 1);
}

TEST_F(AIRunnerTest, ResettingFromTheDeliveryItselfIsSafe)
{
    runner.pasteAndClose = [this](const std::string& text, const std::optional<std::string>&) {
        pasted.push_back({text, std::nullopt});
        // Clears the result while the runner is still inside its delivery, so after the callback
        // the runner cannot count on a result being there.
        runner.reset();
    };
    runner.run(options(ResultMode::replace), selected("текст"));
    answer({"ответ"});
    EXPECT_EQ(pasted.size(), 1u);
    EXPECT_EQ(runner.result(), std::nullopt);
    EXPECT_FALSE(runner.isStreaming());
}

TEST_F(AIRunnerTest, KeepFormattingSendsMarkdownOnlyWhenARichFormHasIt)
{
    struct Case {
        std::optional<lexora::RichData> rich;
        bool markdown;
    };
    lexora::RichData bold;
    bold.html = "жирный";
    lexora::RichData unreadable; // no form a reader can use
    // Asking for formatting is not enough: without rich data, or with rich data that has no usable
    // form, the run stays plain text.
    const Case cases[] = {{std::nullopt, false}, {unreadable, false}, {bold, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markdown);
        pasted.clear();
        auto run = options(ResultMode::replace);
        run.keepFormatting = true;
        auto context = selected("жирный");
        context.selectionRich = c.rich;
        runner.run(run, context);
        const auto& request = call().request;
        EXPECT_EQ(request.system,
            lexora::AIAction::systemPrompt + (c.markdown ? lexora::AIAction::markdownNote : ""));
        EXPECT_EQ(request.user.find("**жирный**") != std::string::npos, c.markdown);
        EXPECT_EQ(result().isMarkdown, c.markdown);
        // The same answer is delivered in two ways: as "ответ" with an html form when the run is
        // markdown, and with its asterisks untouched when it is plain.
        answer({"**ответ**"});
        ASSERT_EQ(pasted.size(), 1u);
        if (c.markdown)
            EXPECT_EQ(pasted[0], (Delivery{"ответ", AIRunner::htmlForm("**ответ**")}));
        else
            EXPECT_EQ(pasted[0], (Delivery{"**ответ**", std::nullopt}));
    }
}

TEST_F(AIRunnerTest, ARefinementWorksOnTheAnswerAndNeverPastesByItself)
{
    lexora::RichData bold;
    bold.html = "жирный";
    auto run = options(ResultMode::replace);
    run.keepFormatting = true;
    auto context = selected("жирный");
    context.selectionRich = bold;
    // The first run pastes on its own in replace mode; that paste is of no interest here and is
    // swallowed.
    runner.pasteAndClose = [](const std::string&, const std::optional<std::string>&) {};
    runner.run(run, context);
    answer({" **ответ** "});

    runner.followUp.set("  короче ");
    runner.refine();
    ASSERT_EQ(provider->calls->size(), 2u);
    // The refinement is sent with the bare system prompt, without the markdown note, yet its
    // result stays markdown.
    EXPECT_EQ(call().request.system, lexora::AIAction::systemPrompt);
    // The wish is trimmed: "  короче " arrives as "короче".
    EXPECT_NE(call().request.user.find("Change the text as asked: короче"), std::string::npos);
    EXPECT_NE(call().request.user.find("**ответ**"), std::string::npos);
    EXPECT_FALSE(result().autoPaste);
    EXPECT_TRUE(result().isMarkdown);
    // The refinement works on the answer, but the source shown remains the original selection.
    EXPECT_EQ(result().source, "жирный");
    EXPECT_EQ(runner.followUp.get(), "");
    answer({"кратко"});
    EXPECT_EQ(result().text, "кратко");
    EXPECT_EQ(closed, 0);
}

TEST_F(AIRunnerTest, RefineAndRetryActOnlyWhereTheResultAllows)
{
    runner.run(options(), selected("текст"));
    answer({"ответ"});
    // A follow-up of blanks is no request, so the number of calls stays at 1.
    runner.followUp.set(" \n");
    runner.refine();
    EXPECT_EQ(provider->calls->size(), 1u);

    AIRunner::ResultState info;
    info.title = "Статистика";
    info.text = "10 слов";
    info.isInfo = true;
    runner.show(info);
    runner.followUp.set("ещё");
    runner.refine();
    runner.retry();
    EXPECT_EQ(provider->calls->size(), 1u) << "an information result reruns nothing";

    // With isInfo off, canRetry alone must hold the retry back.
    info.isInfo = false;
    info.canRetry = false;
    runner.show(info);
    runner.retry();
    EXPECT_EQ(provider->calls->size(), 1u);

    // reset clears the result but not the memory of the last run, and the shown information
    // results have not replaced it either: retry sends the first request again.
    runner.reset();
    runner.retry();
    ASSERT_EQ(provider->calls->size(), 2u);
    EXPECT_EQ(call(1).request, call(0).request);
}

TEST_F(AIRunnerTest, CopyingABlankAnswerKeepsTheUsersClipboardAndClosesThePanel)
{
    // Stopped after blanks only, and stopped before any text arrived.
    for (const std::vector<std::string>& fragments : {std::vector<std::string>{" "}, std::vector<std::string>{}}) {
        closed = 0;
        runner.run(options(), selected("текст"));
        for (const auto& fragment : fragments)
            call().producer.yield(fragment);
        loop.drain();
        runner.stop();
        runner.copyResult();
        // Neither blank answer may replace what the user had copied, though the panel closes as
        // after a real copy.
        EXPECT_EQ(clipboard(), "user's text");
        EXPECT_EQ(closed, 1);
    }
}

TEST_F(AIRunnerTest, RunsTheModelOfTheSpecOrOfTheSettings)
{
    auto run = options();
    runner.run(run, selected("текст"));
    EXPECT_EQ(call().request.maxTokens, 16000);
    // The model in the settings may be an alias that begins with "latest:"; the request must carry
    // the model it stands for.
    EXPECT_EQ(call().request.model.rfind("latest:", 0), std::string::npos) << "the alias is resolved";
    run.model = "apple-on-device";
    runner.run(run, selected("текст"));
    // The count is still that of the first run, so the second never reached the provider.
    EXPECT_EQ(provider->calls->size(), 1u) << "the on-device model is not the cloud's";
}

} // namespace
