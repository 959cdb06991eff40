/*
 * Builds one row from a button holding two labels, which takes the free width, and a switch at its
 * right end. A click on the button runs the `edit` callback; a click on the switch saves a changed
 * copy of the snippet. Labels and dimming are set once, in the constructor, so a changed snippet
 * needs a new row.
 */
#include "app/settings/SnippetRow.h"

#include "app/stores/SnippetsStore.h"
#include "kit/settings_ui/RowSwitch.h"
#include "kit/settings_ui/SettingsStyle.h"

#include <QFontDatabase>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>

namespace lexora {
namespace {

constexpr int kRowGap = 10;
constexpr int kLabelGap = 12;
constexpr int kRowKeywordWidth = 130;
constexpr int kFontSize = 13;
constexpr double kDisabledOpacity = 0.5;

// A plain button whose whole rectangle, the free room after the preview included, takes clicks.
class LabelButton final : public QPushButton {
public:
    // The button draws no frame, so only the labels and the hand cursor show. Expanding is what
    // gives it the empty room beside a short preview.
    LabelButton()
    {
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(
            QStringLiteral("QPushButton { border: none; background: transparent; text-align: left; }"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    // The labels laid out inside, not the button's own text.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QPushButton::sizeHint(); }
    QSize minimumSizeHint() const override
    {
        return layout() ? layout()->minimumSize() : QPushButton::minimumSizeHint();
    }
};

// Cuts what does not fit at its end.
class ElidedLabel final : public QLabel {
public:
    // Ignored width with a zero minimum keeps a long text from widening the row; the label takes
    // what is left and cuts the text to it. Plain text format shows markup in a snippet literally.
    explicit ElidedLabel(QString text)
        : full_(std::move(text))
    {
        setMinimumWidth(0);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setTextFormat(Qt::PlainText);
        setText(full_);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // Elides from `full_`, not from the text now shown, so a label that grows again regains
        // what was cut.
        setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
    }

private:
    QString full_;
};

} // namespace

std::string SnippetRow::preview(const std::string& text)
{
    std::string line = text;
    // Each feed is replaced singly: "a\n\nb" becomes "a", two spaces and "b", the same length as
    // before.
    std::replace(line.begin(), line.end(), '\n', ' ');
    return line;
}

SnippetRow::SnippetRow(
    const Snippet& snippet, SnippetsStore& store, std::function<void()> edit, QWidget* parent)
    : QWidget(parent)
    , snippet_(snippet)
    , label_(new LabelButton)
    , keyword_(new QLabel(QString::fromStdString(snippet.keyword)))
    , preview_(new ElidedLabel(QString::fromStdString(preview(snippet.text))))
    , switch_(new orvane::RowSwitch(snippet.isEnabled))
{
    setObjectName("snippetRow");
    setAccessibleName(QString::fromStdString(snippet.keyword));
    setMinimumHeight(orvane::SettingsStyle::kRowMinHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(orvane::SettingsStyle::kRowPadding);
    row->setSpacing(kRowGap);

    label_->setObjectName("snippetOpen");
    label_->setToolTip(QStringLiteral("Изменить сниппет"));
    label_->setAccessibleName(QStringLiteral("Изменить сниппет «%1»").arg(QString::fromStdString(snippet.keyword)));
    connect(label_, &QAbstractButton::clicked, this, [edit = std::move(edit)] { edit(); });
    auto* labelRow = new QHBoxLayout(label_);
    labelRow->setContentsMargins(0, 0, 0, 0);
    labelRow->setSpacing(kLabelGap);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(kFontSize);
    keyword_->setFont(mono);
    keyword_->setTextFormat(Qt::PlainText);
    // One fixed width lines the previews up from row to row, whatever the keyword's length.
    keyword_->setFixedWidth(kRowKeywordWidth);
    // Mouse events pass through the labels to the button that holds them.
    keyword_->setAttribute(Qt::WA_TransparentForMouseEvents);
    labelRow->addWidget(keyword_);
    preview_->setFont(orvane::SettingsStyle::font(kFontSize));
    orvane::SettingsStyle::setRole(preview_, "secondary");
    preview_->setAttribute(Qt::WA_TransparentForMouseEvents);
    labelRow->addWidget(preview_, 1);
    if (!snippet.isEnabled) {
        // Set on the button, the effect covers both labels inside it; the switch lies outside and
        // keeps full opacity.
        auto* dim = new QGraphicsOpacityEffect(label_);
        dim->setOpacity(kDisabledOpacity);
        label_->setGraphicsEffect(dim);
    }
    row->addWidget(label_, 1);

    switch_->setObjectName("snippetEnabled");
    switch_->setAccessibleName(QStringLiteral("Включить сниппет «%1»").arg(QString::fromStdString(snippet.keyword)));
    // `clicked` comes from the user and not from `setChecked`, so putting the switch back below
    // does not save again. After a successful save nothing of the row is touched, as the store's
    // announcement may replace the rows.
    connect(switch_, &QAbstractButton::clicked, this, [this, &store](bool on) {
        Snippet switched = snippet_;
        switched.isEnabled = on;
        if (store.save(switched))
            return;
        // Refused: the store announces no change, so the switch goes back to what it holds.
        const auto& all = store.all.get();
        auto stored = std::find_if(all.begin(), all.end(), [this](const Snippet& s) { return s.id == snippet_.id; });
        QSignalBlocker block(switch_);
        // If the snippet is gone from the store, the click is undone: switching on falls back to
        // off.
        switch_->setChecked(stored != all.end() ? stored->isEnabled : !on);
    });
    row->addWidget(switch_, 0, Qt::AlignVCenter);
}

} // namespace lexora
