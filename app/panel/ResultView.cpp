/*
 * Draws the state of the AI runner as one screen and turns clicks into runner calls. The widgets
 * are built once in the constructor; after that, result changes pass through a frame timer into
 * `render`, which shows, hides and fills them. Follow-up text runs both ways between the field and
 * the runner and updates the footer at once. Footer commands and the status line are computed by
 * static functions from the state alone, and the footer is rebuilt when either differs from what
 * it shows.
 */
#include "app/panel/ResultView.h"

#include "app/panel/AnswerBrowser.h"
#include "app/panel/BusyIndicator.h"
#include "app/panel/ErrorBox.h"
#include "app/panel/FooterButton.h"
#include "app/panel/KeyCap.h"
#include "app/panel/PanelFooterBar.h"
#include "app/panel/PanelLineEdit.h"
#include "app/panel/PanelStyle.h"
#include "app/panel/SkeletonLines.h"
#include "app/panel/SourceQuote.h"
#include "kit/settings_ui/SettingsIcon.h"
#include "kit/settings_ui/SettingsStyle.h"
#include "kit/system/SymbolRegistry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace lexora {
namespace {

using PanelStyle::Tone;
using Does = ResultView::Command::Does;

constexpr int kTile = 22;
const QColor kPurple = QColor::fromRgb(0xAF52DE);

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Trims every kind of whitespace, line breaks included, unlike `hasFollowUp`: a lone line break is
// blank here but counts as a follow-up there.
bool isBlank(const std::string& text) { return qs(text).trimmed().isEmpty(); }

// Spaces and tabs only, as the follow-up rule reads it.
bool hasFollowUp(const std::string& text)
{
    auto first = text.find_first_not_of(" \t");
    return first != std::string::npos;
}

// True for informational results and for targets that take no text; the main command then copies.
bool cannotInsert(const AIRunner::ResultState& state) { return state.isInfo || !state.canInsert; }

} // namespace

bool ResultView::isReady(const AIRunner::ResultState& state)
{
    // `stopped` is not tested, so an answer stopped halfway can still be refined if it has text
    // and allows a retry.
    return !state.isRunning && !state.error && !state.isInfo && state.canRetry && !state.text.empty();
}

// The first match wins, so the order ranks the states: running hides an old error, an error hides
// a stop, and a stop hides the note about a target that cannot be edited.
ResultView::Status ResultView::status(const AIRunner::ResultState& state)
{
    if (state.isRunning && state.autoPaste)
        return {nullptr, "Вставлю, как только будет готово"};
    if (state.isRunning)
        return {nullptr, "Пишу ответ…"};
    if (state.error)
        return {"exclamationmark.triangle.fill", "Не получилось"};
    if (state.stopped)
        return {"stop.fill", "Остановлено"};
    // Informational results skip this note and end as done, since nothing was going to be
    // inserted.
    if (!state.isInfo && !state.canInsert)
        return {nullptr, "Здесь текст не редактируется"};
    return {"checkmark", "Готово"};
}

// Shows what the footer offers in a given state. A finished, insertable answer with the follow-up
// "короче" gives refine, copy, menu; with no follow-up and a selection it gives replace, copy,
// menu. An error that can be retried gives retry, menu.
std::vector<ResultView::Command> ResultView::commands(
    const AIRunner::ResultState& state, const std::string& followUp, const std::string& selection)
{
    // While running, stop is the sole command; even the menu is left out.
    if (state.isRunning)
        return {{"Остановить", {"esc"}, Does::stop}};
    std::vector<Command> out;
    if (state.error) {
        if (state.canRetry && !state.isInfo)
            out.push_back({"Повторить", {kCommandKey, "R"}, Does::retry});
    } else {
        // A typed follow-up takes over the Enter key, so accepting is not offered until the field
        // is cleared.
        if (hasFollowUp(followUp))
            out.push_back({"Уточнить", {"↵"}, Does::refine});
        else if (cannotInsert(state))
            out.push_back({"Скопировать", {"↵"}, Does::accept});
        else
            out.push_back({isBlank(selection) ? "Вставить" : "Заменить", {"↵"}, Does::accept});
        // When inserting is impossible the Enter command is already a copy, and a second one would
        // repeat it.
        if (!cannotInsert(state))
            out.push_back({"Копировать", {kCommandKey, "C"}, Does::copy});
    }
    out.push_back({"Ещё", {kCommandKey, "K"}, Does::menu});
    return out;
}

ResultView::ResultView(AIRunner& runner, Actions actions, QWidget* parent)
    : QWidget(parent)
    , runner_(runner)
    , actions_(std::move(actions))
    , frame_(new QTimer(this))
{
    setObjectName("resultScreen");
    // One shot per start: the timer stays idle until the next change asks for a frame.
    frame_->setSingleShot(true);
    connect(frame_, &QTimer::timeout, this, [this] { render(); });

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Everything except the menu sits in this child, so the whole screen can be hidden at once
    // when there is no result.
    content_ = new QWidget(this);
    outer->addWidget(content_);
    auto* stack = new QVBoxLayout(content_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    // Header.
    auto* header = new QHBoxLayout();
    header->setContentsMargins(12, 10, 12, 10);
    header->setSpacing(10);
    back_ = new QToolButton(content_);
    back_->setObjectName("resultBack");
    back_->setToolTip("Назад к списку (Esc)");
    back_->setFixedSize(24, 24);
    // Clicking the button leaves the keyboard focus where it was, such as in the follow-up field.
    back_->setFocusPolicy(Qt::NoFocus);
    back_->setIcon(QIcon(orvane::SymbolRegistry::pixmap(
        "chevron.left", 12, PanelStyle::tone(palette(), Tone::secondary), devicePixelRatioF())));
    back_->setIconSize(QSize(12, 12));
    // The fill is mostly transparent, so the name must be in ARGB form; the default form would
    // drop the alpha and give a solid colour.
    back_->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 6px; background: %1; }")
                             .arg(PanelStyle::fill(palette(), 0.07).name(QColor::HexArgb)));
    connect(back_, &QToolButton::clicked, this, [this] {
        if (actions_.backToList)
            actions_.backToList();
    });
    header->addWidget(back_);
    auto* handle = new QWidget(content_);
    PanelStyle::makeDragHandle(handle);
    auto* handleRow = new QHBoxLayout(handle);
    handleRow->setContentsMargins(0, 0, 0, 0);
    handleRow->setSpacing(10);
    tileHolder_ = new QWidget(handle);
    tileHolder_->setFixedSize(kTile, kTile);
    // A layout created with a widget as parent installs itself there, so the pointer need not be
    // kept.
    new QHBoxLayout(tileHolder_);
    tileHolder_->layout()->setContentsMargins(0, 0, 0, 0);
    handleRow->addWidget(tileHolder_);
    title_ = PanelStyle::label({}, PanelStyle::kHeadlineFont, QFont::DemiBold, Tone::primary, handle);
    title_->setObjectName("resultTitle");
    // The title's own width is ignored, so a long title cannot widen the panel; it takes the room
    // the other header items leave.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    handleRow->addWidget(title_, 1);
    handleRow->addSpacing(8);
    modelName_ = PanelStyle::label({}, PanelStyle::kCaptionFont, QFont::Normal, Tone::tertiary, handle);
    modelName_->setObjectName("resultModel");
    handleRow->addWidget(modelName_);
    busy_ = new BusyIndicator(handle);
    handleRow->addWidget(busy_);
    header->addWidget(handle, 1);
    stack->addLayout(header);
    stack->addWidget(PanelStyle::divider(content_));

    // The answer area scrolls; growing text extends below without moving what is in view.
    scroll_ = new QScrollArea(content_);
    scroll_->setObjectName("resultScroll");
    // The inner widget follows the width of the viewport, so with the horizontal bar off the
    // content is laid out to fit.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    auto* area = new QWidget();
    area->setAutoFillBackground(false);
    auto* areaStack = new QVBoxLayout(area);
    areaStack->setContentsMargins(14, 14, 14, 14);
    areaStack->setSpacing(12);
    source_ = new SourceQuote(area);
    areaStack->addWidget(source_);
    error_ = new ErrorBox(
        [this] {
            if (actions_.openSettings)
                actions_.openSettings(SettingsSection::ai);
        },
        area);
    areaStack->addWidget(error_);
    answer_ = new AnswerBrowser(area);
    areaStack->addWidget(answer_);
    skeleton_ = new SkeletonLines(area);
    areaStack->addWidget(skeleton_);
    // Takes up the spare height, which keeps a short answer at the top.
    areaStack->addStretch(1);
    // The scroll area becomes the owner of `area`, which was created without a parent.
    scroll_->setWidget(area);
    scroll_->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
    stack->addWidget(scroll_, 1);

    // Follow-up field.
    followUp_ = new QWidget(content_);
    followUp_->setObjectName("followUp");
    auto* followStack = new QVBoxLayout(followUp_);
    followStack->setContentsMargins(0, 0, 0, 0);
    followStack->setSpacing(0);
    followStack->addWidget(PanelStyle::divider(followUp_));
    auto* followRow = new QHBoxLayout();
    followRow->setContentsMargins(14, 10, 14, 10);
    followRow->setSpacing(8);
    followRow->addWidget(PanelStyle::symbol(
        "arrow.turn.down.right", 14, PanelStyle::tone(palette(), Tone::tertiary), followUp_));
    followUpEdit_ = new PanelLineEdit(followUp_);
    followUpEdit_->setObjectName("followUpEdit");
    followUpEdit_->setFrame(false);
    followUpEdit_->setFont(PanelStyle::font(14));
    followUpEdit_->setPlaceholderText("Попросить изменить: короче, на «ты», без эмодзи…");
    QPalette editPalette = followUpEdit_->palette();
    editPalette.setColor(QPalette::PlaceholderText, PanelStyle::tone(editPalette, Tone::tertiary));
    followUpEdit_->setPalette(editPalette);
    followUpEdit_->setStyleSheet("QLineEdit { background: transparent; border: none; }");
    // This signal also fires for `setText`, not just for typing, so writes coming from the runner
    // have to block it.
    connect(followUpEdit_, &QLineEdit::textChanged, this,
        [this](const QString& text) { runner_.followUp.set(text.toStdString()); });
    followRow->addWidget(followUpEdit_, 1);
    followUpCap_ = new KeyCap("↵", followUp_);
    followRow->addWidget(followUpCap_);
    followStack->addLayout(followRow);
    stack->addWidget(followUp_);

    footer_ = new PanelFooterBar(
        [this] {
            if (actions_.openSettings)
                actions_.openSettings(std::nullopt);
        },
        content_);
    stack->addWidget(footer_);

    // The menu is a child of the screen but in no layout, so it can lie over the content;
    // `resizeEvent` places it.
    menu_ = new ActionsMenuView(this);
    menu_->run = [this](int64_t index) {
        if (actions_.runMenuEntry)
            actions_.runMenuEntry(index);
    };

    // Subscribed after all widgets exist, because the callbacks use them.
    resultRule_ = runner_.resultChanged.subscribe([this] { scheduleRender(); });
    followUpRule_ = runner_.followUp.subscribe([this](const std::string& text) {
        // Text typed by the user comes back here unchanged and is left alone; setting it again
        // would move the cursor to the end and clear the undo history.
        if (followUpEdit_->text().toStdString() != text) {
            QSignalBlocker block(followUpEdit_);
            followUpEdit_->setText(qs(text));
        }
        // The footer is updated without waiting for a frame, since the first typed character turns
        // accept into refine.
        if (const auto& state = runner_.result()) {
            followUpCap_->setVisible(hasFollowUp(text));
            renderFooter(*state);
        }
    });
    // Shows a result the runner may already hold, as the subscriptions report later changes.
    render();
}

void ResultView::setContextText(const std::string& text)
{
    contextText_ = text;
    // The selection affects just the title of the main command, so the rest of the screen is not
    // redrawn.
    if (const auto& state = runner_.result())
        renderFooter(*state);
}

void ResultView::setMenu(const std::optional<ActionsMenuView::Menu>& menu) { menu_->present(menu); }

void ResultView::refresh()
{
    // Cancels a waiting frame, which would otherwise draw the same state a second time.
    frame_->stop();
    render();
}

void ResultView::scheduleRender()
{
    // A waiting frame reads the runner when it fires, so it will include this change too.
    if (frame_->isActive())
        return;
    // The first change after a quiet spell draws at once; a burst draws once per frame.
    qint64 since = sinceRender_.isValid() ? sinceRender_.elapsed() : kFrameMs;
    // If the last draw was 5 ms ago the timer waits 11 ms; if it was 40 ms ago it waits 0. Even
    // then drawing happens from the event loop, not inside the runner's notification.
    frame_->start(int(std::max<qint64>(0, kFrameMs - since)));
}

void ResultView::render()
{
    sinceRender_.restart();
    const auto& result = runner_.result();
    content_->setVisible(result.has_value());
    if (!result) {
        // Forgetting the old value makes the next result count as first seen, so its first draw
        // does not move the focus.
        watchedReady_.reset();
        return;
    }
    const AIRunner::ResultState& state = *result;

    // The tile is replaced when the symbol changes and is kept through the frames of one answer.
    // Deleting the old one also takes it out of the layout.
    if (!tile_ || tileSymbol_ != state.icon) {
        delete tile_;
        tile_ = new orvane::SettingsIcon(state.icon, kPurple, kTile, tileHolder_);
        tileHolder_->layout()->addWidget(tile_);
        tileSymbol_ = state.icon;
    }
    title_->setText(qs(state.title));
    modelName_->setText(state.modelName ? qs(*state.modelName) : QString());
    modelName_->setVisible(state.modelName && !state.isInfo);
    busy_->setVisible(state.isRunning);

    // A source of whitespace alone is treated as none, so no empty quote appears.
    bool quoted = state.source && !isBlank(*state.source);
    if (quoted)
        source_->setText(qs(*state.source).trimmed());
    source_->setVisible(quoted);
    if (state.error)
        error_->set(qs(*state.error), state.needsKey);
    error_->setVisible(state.error.has_value());
    answer_->setVisible(!state.text.empty());
    // An empty text hides the answer without clearing it, and the next fragment overwrites the old
    // content.
    if (!state.text.empty())
        answer_->setAnswer(state.text, state.isMarkdown, state.isRunning);
    // The placeholder lines stand in until the first fragment arrives; an empty result that has
    // ended shows neither.
    skeleton_->setVisible(state.text.empty() && state.isRunning);

    bool ready = isReady(state);
    followUp_->setVisible(ready);
    followUpCap_->setVisible(hasFollowUp(*runner_.followUp));
    renderFooter(state);

    // The field takes the focus when the answer becomes ready, not for the first value seen.
    bool changed = watchedReady_ && *watchedReady_ != ready;
    // Stored before the focus moves, so anything that draws again during the focus change does not
    // see the same change twice.
    watchedReady_ = ready;
    // A change in either direction gets here, but `focusFollowUp` checks readiness again, so a new
    // run starting does not take the focus.
    if (changed)
        focusFollowUp();
}

void ResultView::renderFooter(const AIRunner::ResultState& state)
{
    Status line = status(state);
    auto list = commands(state, *runner_.followUp, contextText_);
    // During streaming the status and commands usually stay the same, and returning here keeps the
    // existing buttons alive between frames. The first call passes because no status has been
    // stored yet.
    if (shownStatus_ == line && shownCommands_ == list)
        return;
    shownStatus_ = line;
    shownCommands_ = list;
    // Both sides are emptied before filling, or the new items would be added after the old ones.
    PanelFooterBar::clear(footer_->leading());
    PanelFooterBar::clear(footer_->trailing());
    if (line.symbol) {
        QColor color = PanelStyle::tone(palette(), Tone::secondary);
        // Wrapped in a view to compare the characters; comparing the raw pointers would test
        // addresses.
        if (std::string_view(line.symbol) == "exclamationmark.triangle.fill")
            color = orvane::SettingsStyle::orange(palette());
        else if (std::string_view(line.symbol) == "checkmark")
            color = orvane::SettingsStyle::green(palette());
        footer_->leading()->addWidget(PanelStyle::symbol(line.symbol, 12, color, footer_));
    }
    QLabel* text
        = PanelStyle::label(line.text, PanelStyle::kCaptionFont, QFont::Normal, Tone::secondary, footer_);
    text->setObjectName("resultStatus");
    footer_->leading()->addWidget(text);

    for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0)
            footer_->trailing()->addWidget(new FooterSeparator(footer_));
        // Copied by value because `list` is gone by the time the button is clicked.
        Does does = list[i].does;
        footer_->trailing()->addWidget(new FooterButton(
            list[i].title, list[i].keys, [this, does] { run(does); }, footer_));
    }
}

// Hands the command over without touching the widgets; the screen follows when the runner reports
// a change.
void ResultView::run(Does does)
{
    switch (does) {
    case Does::stop:
        runner_.stop();
        break;
    case Does::retry:
        runner_.retry();
        break;
    case Does::refine:
        runner_.refine();
        break;
    case Does::accept:
        runner_.accept();
        break;
    case Does::copy:
        runner_.copyResult();
        break;
    case Does::menu:
        if (actions_.toggleMenu)
            actions_.toggleMenu();
        break;
    }
}

void ResultView::focusFollowUp()
{
    const auto& result = runner_.result();
    // The field is hidden unless the answer is ready, so in other states the focus stays where it
    // is.
    if (result && isReady(*result))
        followUpEdit_->setFocus(Qt::OtherFocusReason);
}

void ResultView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Drawn before asking for the focus, so that the field's visibility already matches the
    // current result.
    refresh();
    focusFollowUp();
}

void ResultView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout manages the menu, so it must be placed again whenever the screen changes size.
    menu_->place();
}

} // namespace lexora
