#pragma once

#include "base/AsyncStream.h"
#include "base/Observable.h"
#include "core/actions/ResultMode.h"
#include "core/context/CapturedContext.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace lexora {

class AppModel;
class RichTextReader;

// Carries out one AI action at a time for the panel: renders the prompt, streams the answer
// into `result` while it grows, and delivers the finished answer as the result mode says.
// Main thread.
class AIRunner {
public:
    struct RunOptions {
        std::string prompt;
        std::optional<std::string> model; // none: the model of the settings
        std::string title;
        std::string icon;
        ResultMode mode = ResultMode::auto_;
        bool appendTextIfMissing = true;
        bool keepFormatting = false;
        bool operator==(const RunOptions&) const = default;
    };

    struct ResultState {
        std::string title;
        std::string icon;
        std::string text;
        bool isRunning = false;
        std::optional<std::string> error;
        ResultMode mode = ResultMode::preview;
        bool isInfo = false;
        bool autoPaste = false;
        bool canInsert = true;
        bool canRetry = true;
        bool isMarkdown = false;
        std::optional<std::string> modelName;
        std::optional<std::string> source;
        bool needsKey = false;
        bool stopped = false;
        bool operator==(const ResultState&) const = default;
    };

    using PasteAndClose
        = std::function<void(const std::string& text, const std::optional<std::string>& html)>;

    // `reader` turns the captured rich forms into Markdown.
    AIRunner(AppModel& app, std::shared_ptr<const RichTextReader> reader);
    ~AIRunner();
    AIRunner(const AIRunner&) = delete;
    AIRunner& operator=(const AIRunner&) = delete;

    // What the result screen shows. The answer grows in place, so observers are told through
    // `resultChanged` (once per delivered batch of fragments) rather than with a copy.
    const std::optional<ResultState>& result() const { return result_; }
    base::Signal<> resultChanged;
    base::Observable<std::string> followUp;

    PasteAndClose pasteAndClose = [](const std::string&, const std::optional<std::string>&) {};
    std::function<void()> close = [] {};

    // Callers outside the runner pass no refinement.
    void run(const RunOptions& options, const CapturedContext& context);
    void show(ResultState state);
    void accept();
    void copyResult();
    // Writes the text to the clipboard and closes the panel; a blank text does neither.
    void copy(const std::string& text, bool markdown);
    void pastePlain();
    void retry();
    void refine();
    void stop();
    void reset();

    bool isStreaming() const { return task_ != nullptr; }

    // The HTML form in which answers are pasted and copied.
    static std::string htmlForm(const std::string& markdown);

private:
    struct Refinement {
        std::optional<std::string> source;
        bool isMarkdown = false;
    };
    struct LastRun {
        RunOptions options;
        CapturedContext context;
        std::optional<Refinement> refinement;
    };
    struct Task {
        uint64_t id;
        base::AsyncStream<std::string> stream;
    };

    void start(
        const RunOptions& options, const CapturedContext& context, std::optional<Refinement> refinement);
    void cancelTask();
    void setResult(std::optional<ResultState> state);
    void changed();
    void fragment(uint64_t id, std::string piece);
    void ended(uint64_t id, const std::string& model, std::exception_ptr failure);
    void flushNotice();
    void finish();
    // Finished without error.
    bool isReady() const;

    AppModel& app_;
    std::shared_ptr<const RichTextReader> reader_;
    std::optional<ResultState> result_;
    std::unique_ptr<Task> task_;
    uint64_t nextTaskID_ = 1;
    std::optional<LastRun> lastRun_;
    // Fragments appended since observers were last told.
    bool noticePending_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace lexora
