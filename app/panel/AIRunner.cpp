/*
 * Runs one streamed answer at a time and keeps the state the panel shows. A run goes through
 * start, which cancels the previous task, publishes a fresh running state and subscribes to the
 * stream; fragment then grows the text and ended settles it. A successful end leads to finish,
 * which records the answer and pastes it, copies it or leaves it waiting in the panel. Task ids
 * keep callbacks of a replaced stream away from the current result, and lastRun_ holds what retry
 * and refine need.
 */
#include "app/panel/AIRunner.h"

#include "app/runtime/AppModel.h"
#include "app/runtime/ErrorReports.h"
#include "app/runtime/RoutingProvider.h"
#include "app/textio/Clipboard.h"
#include "base/Text.h"
#include "core/actions/AIAction.h"
#include "core/actions/PromptTemplate.h"
#include "core/ai/LLMError.h"
#include "core/ai/ModelCatalog.h"
#include "core/panel/AutoPastePolicy.h"
#include "core/transform/Markdown.h"
#include "kit/diagnostics/Log.h"

namespace lexora {

namespace {

constexpr int64_t kMaxTokens = 16000;
const char* const kEmptyAnswer = "Нейросеть вернула пустой ответ.";
const char* const kStopped = "Остановлено.";

std::string trimmedText(const std::string& text) { return std::string(base::trimmed(text)); }

} // namespace

AIRunner::AIRunner(AppModel& app, std::shared_ptr<const RichTextReader> reader)
    : followUp(std::string())
    , app_(app)
    , reader_(std::move(reader))
{
}

// Posted notices hold only a weak pointer to this flag and test it before touching the runner, so
// one that fires after destruction does nothing.
AIRunner::~AIRunner() { *alive_ = false; }

std::string AIRunner::htmlForm(const std::string& markdown)
{
    // The charset tag tells the receiving program to read the bytes as UTF-8; without it Cyrillic
    // text could be decoded wrongly.
    return "<meta charset=\"utf-8\">" + Markdown::html(markdown);
}

void AIRunner::run(const RunOptions& options, const CapturedContext& context)
{
    start(options, context, std::nullopt);
}

void AIRunner::start(
    const RunOptions& options, const CapturedContext& context, std::optional<Refinement> refinement)
{
    cancelTask();
    followUp.set("");
    // Remembered with the refinement, so retrying a refined answer repeats the refinement rather
    // than the first prompt.
    lastRun_ = LastRun{options, context, refinement};

    TemplateContext ctx = app_.settings.templateContext(context.text, context.clipboard, context.appName);
    // Decided on the plain texts, before one of them is replaced by its Markdown form below.
    bool usesClipboard = PromptTemplate::usesClipboard(options.prompt, ctx);
    bool markdown = false;
    if (options.keepFormatting && reader_) {
        // Only the text the prompt takes is converted. If it has no rich form or the reader yields
        // nothing, the plain text stays and the run is not marked as Markdown.
        const std::optional<RichData>& rich = usesClipboard ? context.clipboardRich : context.selectionRich;
        if (rich) {
            if (auto text = rich->markdown(*reader_)) {
                (usesClipboard ? ctx.clipboard : ctx.selection) = std::move(*text);
                markdown = true;
            }
        }
    }
    std::string model = options.model.value_or(app_.settings.model.get());
    std::string resolved = ModelCatalog::resolve(model, app_.settings.remoteModels.get());
    bool hasSelection = !base::isBlank(context.text);

    ResultState state;
    state.title = options.title;
    state.icon = options.icon;
    state.isRunning = true;
    state.mode = options.mode;
    // A refined answer is never pasted by itself: the user is already working on the result in the
    // panel.
    state.autoPaste = !refinement
        && AutoPastePolicy::shouldPaste(options.mode, hasSelection, usesClipboard, context.isEditable);
    state.canInsert = context.isEditable != false;
    state.canRetry = true;
    state.isMarkdown = refinement ? refinement->isMarkdown : markdown;
    state.modelName = app_.settings.displayName(resolved);
    // The text the answer is about: what the prompt actually took.
    if (refinement)
        state.source = refinement->source;
    else if (usesClipboard)
        state.source = context.clipboard;
    else if (hasSelection)
        state.source = context.text;
    // Published before the stream starts, because fragment drops pieces while there is no result
    // to append to.
    setResult(std::move(state));

    std::string user = PromptTemplate::renderPrompt(options.prompt, ctx, options.appendTextIfMissing);
    std::string system = AIAction::systemPrompt;
    if (markdown)
        system += AIAction::markdownNote;
    LLMRequest request{resolved, std::move(system), std::move(user), kMaxTokens};

    uint64_t id = nextTaskID_++;
    // Stored before subscribing, so that even a piece delivered at once finds a task with its id.
    task_ = std::make_unique<Task>(Task{id, app_.provider->stream(request)});
    task_->stream.subscribe([this, id](std::string piece) { fragment(id, std::move(piece)); },
        [this, id, resolved](std::exception_ptr failure) { ended(id, resolved, std::move(failure)); });
}

void AIRunner::fragment(uint64_t id, std::string piece)
{
    if (!task_ || task_->id != id || !result_)
        return;
    result_->text += piece;
    // The rest of this batch arrives before the posted notice runs: one notice per batch.
    if (!noticePending_) {
        noticePending_ = true;
        // Deferred to the main loop so that several pieces arriving together cause one repaint;
        // pieces that come before it runs find noticePending_ set and only append.
        base::mainLoop().post([weak = std::weak_ptr<bool>(alive_), this] {
            if (auto alive = weak.lock(); alive && *alive)
                flushNotice();
        });
    }
}

void AIRunner::flushNotice()
{
    // The flag is already down when another change has told observers in the meantime, and the
    // posted notice then has nothing to add.
    if (!noticePending_)
        return;
    noticePending_ = false;
    resultChanged.emit();
}

void AIRunner::ended(uint64_t id, const std::string& model, std::exception_ptr failure)
{
    if (!task_ || task_->id != id)
        return;
    // Tells observers about the last pieces while the result still counts as running, ahead of the
    // final state.
    flushNotice();
    // The stream stays alive until the state is settled: a callback may reset us.
    auto task = std::move(task_);
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const base::Cancelled&) {
            // Cancellation is no failure to the user: it is neither logged nor put into the
            // result.
            return;
        } catch (const std::exception& error) {
            orvane::Log::error(
                "ИИ: ответ не получен (" + model + "): " + orvane::Log::describe(error), reportPolicy(error));
            // The failure is logged even if the result has been cleared by now; only the state
            // update needs one.
            if (!result_)
                return;
            result_->isRunning = false;
            result_->error = error.what();
            if (auto llm = dynamic_cast<const LLMError*>(&error))
                result_->needsKey = llm->kind() == LLMError::Case::missingKey
                    || llm->kind() == LLMError::Case::unauthorized;
            changed();
        }
        return;
    }
    if (result_) {
        result_->isRunning = false;
        changed();
    }
    finish();
}

void AIRunner::finish()
{
    // Looked at again because the notice sent just before may have led a callback to clear the
    // result.
    if (!result_ || result_->error)
        return;
    std::string text = trimmedText(result_->text);
    if (text.empty()) {
        result_->error = kEmptyAnswer;
        changed();
        return;
    }
    // Every non-empty answer is recorded, whatever its mode, before the delivery callbacks get a
    // chance to reset the state.
    app_.history.lastResult.set(PanelHistoryStore::LastResult{result_->title, text, result_->isMarkdown});
    // Pasting wins over copying. With neither, the answer stays in the panel until accept,
    // copyResult or pastePlain takes it.
    if (result_->autoPaste) {
        if (result_->isMarkdown)
            pasteAndClose(Markdown::plain(text), htmlForm(text));
        else
            pasteAndClose(text, std::nullopt);
    } else if (result_->mode == ResultMode::copy) {
        copy(text, result_->isMarkdown);
    }
}

void AIRunner::copy(const std::string& text, bool markdown)
{
    // A blank answer must not wipe what the user had on the clipboard; the panel closes all the
    // same, as after any copy.
    if (!base::isBlank(text)) {
        if (markdown)
            Clipboard::copy(Markdown::plain(text), htmlForm(text));
        else
            Clipboard::copy(text, std::nullopt);
    }
    close();
}

bool AIRunner::isReady() const { return result_ && !result_->isRunning && !result_->error; }

void AIRunner::accept()
{
    if (!isReady())
        return;
    // Text and format are taken out first, since the callbacks below may reset the result.
    std::string text = trimmedText(result_->text);
    bool isMarkdown = result_->isMarkdown;
    if (!result_->isInfo && result_->canInsert) {
        if (isMarkdown)
            pasteAndClose(Markdown::plain(text), htmlForm(text));
        else
            pasteAndClose(text, std::nullopt);
    } else {
        copy(text, isMarkdown);
    }
}

void AIRunner::copyResult()
{
    // Looser than isReady: a result with an error passes, so the part received before a failure
    // can still be copied.
    if (!result_ || result_->isRunning)
        return;
    copy(trimmedText(result_->text), result_->isMarkdown);
}

void AIRunner::pastePlain()
{
    if (!isReady())
        return;
    std::string text = trimmedText(result_->text);
    pasteAndClose(result_->isMarkdown ? Markdown::plain(text) : text, std::nullopt);
}

void AIRunner::retry()
{
    // An information result has no run behind it: retrying would repeat an older one.
    if (result_ && (!result_->canRetry || result_->isInfo))
        return;
    if (!lastRun_)
        return;
    // start overwrites lastRun_ while it works from references, so it is given a copy of its own.
    LastRun last = *lastRun_;
    start(last.options, last.context, last.refinement);
}

void AIRunner::refine()
{
    // Read before start, which clears the field.
    std::string instruction = trimmedText(followUp.get());
    if (!isReady() || result_->isInfo || !result_->canRetry || result_->text.empty() || instruction.empty()
        || !lastRun_)
        return;
    RunOptions options = lastRun_->options;
    options.prompt = AIAction::refinePrompt(instruction);
    options.appendTextIfMissing = true;
    options.keepFormatting = false;
    CapturedContext context = lastRun_->context;
    // The previous answer becomes the text to work on, and the rich form is dropped because it
    // belongs to the old selection.
    context.text = trimmedText(result_->text);
    context.selectionRich.reset();
    // Source and format carry over from the current result: the panel keeps showing the original
    // text, and a Markdown answer is still treated as Markdown although keepFormatting is off.
    start(options, context, Refinement{result_->source, result_->isMarkdown});
}

void AIRunner::stop()
{
    if (!result_ || !result_->isRunning)
        return;
    cancelTask();
    result_->isRunning = false;
    result_->stopped = true;
    // Stopping after "Hel" leaves no error, so isReady holds and the partial text can be accepted
    // or refined; stopping before any text becomes an error.
    if (base::isBlank(result_->text))
        result_->error = kStopped;
    changed();
}

void AIRunner::show(ResultState state)
{
    cancelTask();
    setResult(std::move(state));
}

void AIRunner::reset()
{
    // lastRun_ is kept, so retry can still repeat the last run after a reset.
    cancelTask();
    setResult(std::nullopt);
    followUp.set("");
}

void AIRunner::cancelTask()
{
    if (!task_)
        return;
    // Fragments appended but not yet told are told with the state that replaces them.
    noticePending_ = false;
    // Emptied before cancelling: if the cancel calls back at once, fragment and ended find no task
    // and return.
    auto task = std::move(task_);
    task->stream.cancel();
}

void AIRunner::setResult(std::optional<ResultState> state)
{
    // An identical state is not announced, so resetting an empty runner stays silent.
    if (state == result_)
        return;
    result_ = std::move(state);
    changed();
}

void AIRunner::changed()
{
    // This signal covers any appended pieces too, so the notice already posted must not repeat it.
    noticePending_ = false;
    resultChanged.emit();
}

} // namespace lexora
