#pragma once

#include "app/panel/AIRunner.h"
#include "app/panel/ActionsMenuView.h"
#include "app/settings/SettingsSection.h"

#include <QElapsedTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QLineEdit;
class QScrollArea;
class QTimer;
class QToolButton;

namespace orvane {
class SettingsIcon;
}

namespace lexora {

class AnswerBrowser;
class BusyIndicator;
class ErrorBox;
class KeyCap;
class PanelFooterBar;
class SkeletonLines;
class SourceQuote;

// The screen of an AI answer (and of the ready-made results): header, the quoted source, the
// answer as it streams, the follow-up field, the status and the commands of the state. It reads
// the runner and calls its operations; the owner adds what only the panel model knows.
class ResultView : public QWidget {
public:
    struct Actions {
        std::function<void()> backToList;
        std::function<void(std::optional<SettingsSection>)> openSettings;
        std::function<void()> toggleMenu;
        std::function<void(int64_t)> runMenuEntry;
    };

    // Streamed fragments redraw the answer at most once in this time.
    static constexpr int kFrameMs = 16;

    // A command of the footer.
    struct Command {
        QString title;
        QStringList keys;
        enum class Does { stop, retry, refine, accept, copy, menu } does;
        bool operator==(const Command&) const = default;
    };
    struct Status {
        const char* symbol; // or nullptr
        QString text;
        bool operator==(const Status& other) const
        {
            return text == other.text
                && std::string_view(symbol ? symbol : "")
                == std::string_view(other.symbol ? other.symbol : "");
        }
    };

    ResultView(AIRunner& runner, Actions actions, QWidget* parent = nullptr);

    // The captured selection: the primary command replaces it, or inserts without one.
    void setContextText(const std::string& text);
    void setMenu(const std::optional<ActionsMenuView::Menu>& menu);
    // Redraws from the runner now, not at the next frame.
    void refresh();

    // Finished without error, not informational, retryable, with text.
    static bool isReady(const AIRunner::ResultState& state);
    static Status status(const AIRunner::ResultState& state);
    // The commands left to right; a separator stands between neighbours.
    static std::vector<Command> commands(
        const AIRunner::ResultState& state, const std::string& followUp, const std::string& selection);

    AnswerBrowser* answer() const { return answer_; }
    QLineEdit* followUpEdit() const { return followUpEdit_; }
    PanelFooterBar* footer() const { return footer_; }
    ActionsMenuView* menu() const { return menu_; }
    QScrollArea* scrollArea() const { return scroll_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void scheduleRender();
    void render();
    void renderFooter(const AIRunner::ResultState& state);
    void run(Command::Does does);
    void focusFollowUp();

    AIRunner& runner_;
    Actions actions_;
    std::string contextText_;
    base::Subscription resultRule_;
    base::Subscription followUpRule_;
    QTimer* frame_;
    QElapsedTimer sinceRender_;

    QWidget* content_;
    QToolButton* back_;
    QWidget* tileHolder_;
    orvane::SettingsIcon* tile_ = nullptr;
    std::string tileSymbol_;
    QLabel* title_;
    QLabel* modelName_;
    BusyIndicator* busy_;
    QScrollArea* scroll_;
    SourceQuote* source_;
    ErrorBox* error_;
    AnswerBrowser* answer_;
    SkeletonLines* skeleton_;
    QWidget* followUp_;
    QLineEdit* followUpEdit_;
    KeyCap* followUpCap_;
    PanelFooterBar* footer_;
    ActionsMenuView* menu_;
    std::optional<bool> watchedReady_;
    // What the footer shows, so that a streamed frame that changes neither leaves it alone.
    std::optional<Status> shownStatus_;
    std::vector<Command> shownCommands_;
};

} // namespace lexora
