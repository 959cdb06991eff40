/*
 * Builds the widget tree for a list of releases and turns each item's inline Markdown into rich
 * text for a QLabel. The constructor calls releaseView() for each release, which sends dates
 * through dateText() and items through markdown(). Clicked links come back through openLink(),
 * which checks the address before calling the opener. That opener is one static shared by all
 * views, so setLinkOpener() also affects views that already exist.
 */
#include "kit/changelog/WhatsNewView.h"

#include "base/DateFormat.h"
#include "base/Regex.h"
#include "base/Strings.h"
#include "kit/changelog/ChangelogTexts.h"
#include "kit/diagnostics/DiagnosticsTexts.h"
#include "platform/workspace/Workspace.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include <charconv>
#include <chrono>

namespace orvane {
namespace {

void openInBrowser(const std::string& url) { platform::workspace().open(url); }

std::function<void(const std::string&)>& linkOpener()
{
    static std::function<void(const std::string&)> opener = openInBrowser;
    return opener;
}

std::string escapedHtml(std::string_view text)
{
    // The ampersand goes first: done later, it would escape the entities made by the other steps,
    // turning "<" into "&amp;lt;".
    std::string result = base::replacingAll(text, "&", "&amp;");
    result = base::replacingAll(result, "<", "&lt;");
    result = base::replacingAll(result, ">", "&gt;");
    return base::replacingAll(result, "\"", "&quot;");
}

// Styles a run of text outside code spans.
std::string styled(std::string_view text)
{
    // Only http and https targets become links; any other target leaves the brackets as plain
    // text. The address ends at the first closing parenthesis.
    static const base::Regex link(R"(\[([^\]]+)\]\((https?://[^)\s]+)\))");
    static const base::Regex bold(R"(\*\*(.+?)\*\*)");
    // The opening asterisk must be followed by something other than a space or an asterisk, so "2
    // * 3 * 4" stays as written while "*new*" becomes italic.
    static const base::Regex italic(R"((?<!\*)\*([^*\s][^*]*?)\*(?!\*))");
    static const base::Regex strike(R"(~~(.+?)~~)");
    // Escaping comes before any tag is added, so markup typed in an item shows as text and a quote
    // in an address cannot end the href attribute.
    std::string result = link.replaceAll(escapedHtml(text), "<a href=\"$2\">$1</a>");
    result = bold.replaceAll(result, "<b>$1</b>");
    result = italic.replaceAll(result, "<i>$1</i>");
    return strike.replaceAll(result, "<s>$1</s>");
}

// Sizes in pixels, as the settings windows give theirs: in points the text comes out a third larger
// on a 96-dpi screen and wraps at every few words.
QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, bool secondary)
{
    // Made without a parent; the widget whose layout takes the label in becomes its owner.
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    if (secondary)
        label->setStyleSheet("color: palette(placeholder-text);");
    return label;
}

QString qs(const std::string& text) { return QString::fromStdString(text); }

QWidget* releaseView(const Changelog::Release& release)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    // A release without a version shows a dash in its place, as in "Version —".
    const std::string version
        = DiagnosticsTexts::formatted(changelogText("Version %1"), release.version.value_or("—"));
    header->addWidget(label(qs(version), 14, QFont::DemiBold, false), 0, Qt::AlignBaseline);
    if (release.date)
        header->addWidget(
            label(qs(WhatsNewView::dateText(*release.date)), 12, QFont::Normal, true), 0, Qt::AlignBaseline);
    header->addStretch();
    column->addLayout(header);
    for (const auto& section : release.sections) {
        auto* sectionColumn = new QVBoxLayout;
        sectionColumn->setSpacing(3);
        sectionColumn->addWidget(label(qs(section.title), 12, QFont::Medium, true));
        for (const auto& item : section.items) {
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            // Aligned to the top so the bullet stays beside the first line when the item wraps.
            row->addWidget(label("•", 13, QFont::Normal, true), 0, Qt::AlignTop);
            auto* text = label(qs(WhatsNewView::markdown(item)), 13, QFont::Normal, false);
            text->setTextFormat(Qt::RichText);
            text->setWordWrap(true);
            // With this off, QLabel emits linkActivated instead of opening the address itself, so
            // each click passes the checks in openLink().
            text->setOpenExternalLinks(false);
            text->setTextInteractionFlags(Qt::TextBrowserInteraction);
            QObject::connect(text, &QLabel::linkActivated,
                [](const QString& url) { WhatsNewView::openLink(url.toStdString()); });
            row->addWidget(text, 1);
            sectionColumn->addLayout(row);
        }
        // The section's labels get `box` as their parent here, when their layout joins one that is
        // already installed on a widget.
        column->addLayout(sectionColumn);
    }
    return box;
}

} // namespace

WhatsNewView::WhatsNewView(const std::string& title, const std::vector<Changelog::Release>& releases,
    std::function<void()> onClose, QWidget* parent)
    : QWidget(parent)
{
    setMinimumSize(380, 300);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* heading = label(qs(title), 18, QFont::DemiBold, false);
    heading->setObjectName("heading");
    heading->setContentsMargins(20, 20, 20, 10);
    column->addWidget(heading);

    auto* content = new QWidget;
    auto* list = new QVBoxLayout(content);
    list->setSpacing(18);
    list->setContentsMargins(20, 0, 20, 12);
    if (releases.empty())
        list->addWidget(label(qs(changelogText("Nothing here yet.")), 13, QFont::Normal, true));
    for (const auto& release : releases)
        list->addWidget(releaseView(release));
    // Takes up the spare height, so a short list stays at the top.
    list->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setWidget(content);
    // Lets the content follow the viewport's width; the word-wrapped labels need this to rewrap
    // when the window is resized.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(scroll, 1);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(14, 14, 14, 14);
    buttons->addStretch();
    auto* gotIt = new QPushButton(qs(changelogText("Got It")));
    gotIt->setObjectName("gotIt");
    gotIt->setDefault(true);
    gotIt->setAutoDefault(true);
    // The view does not close itself: without a callback the button does nothing.
    connect(gotIt, &QPushButton::clicked, this, [onClose = std::move(onClose)] {
        if (onClose)
            onClose();
    });
    buttons->addWidget(gotIt);
    column->addLayout(buttons);
}

std::string WhatsNewView::markdown(const std::string& item)
{
    // Code spans first: nothing inside them is styled.
    static const base::Regex code(R"(`([^`]+)`)");
    // Rich text would otherwise collapse runs of spaces and drop line breaks.
    std::string html = "<span style=\"white-space:pre-wrap\">";
    size_t at = 0;
    // For "Use `a*b*` now" the match has offset 4 and length 6, backticks included: "Use " is
    // styled, "a*b*" is only escaped, and `at` moves to 10.
    for (const auto& match : code.allMatches(item)) {
        html += styled(std::string_view(item).substr(at, match.offset() - at));
        // In the text's own font, set off by weight: a monospaced space reads as two in a sentence
        // ("{Выделенный  текст}").
        html += "<span style=\"font-weight:600\">" + escapedHtml(match.group(item, 1)) + "</span>";
        at = match.offset() + match.length();
    }
    // Styles the tail, or the whole item when it has no code span. Pieces are styled separately,
    // so bold or italics that open before a code span and close after it are not recognised.
    html += styled(std::string_view(item).substr(at));
    return html + "</span>";
}

std::string WhatsNewView::dateText(const std::string& date)
{
    // Only a real date of the shape 2026-12-14 in ASCII digits is reworded.
    int parts[3] = {};
    const size_t widths[3] = {4, 2, 2};
    size_t at = 0;
    // Each pass checks the hyphen before the field, then the field's fixed width. "2026-12-14"
    // moves `at` to 4, 7 and 10.
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && (at >= date.size() || date[at++] != '-'))
            return date;
        if (at + widths[i] > date.size())
            return date;
        const char* first = date.data() + at;
        const char* last = first + widths[i];
        auto [end, error] = std::from_chars(first, last, parts[i]);
        // A field must be used up entirely: in "2026-1-14" the month field is "1-", parsing stops
        // at the hyphen, and the text is returned unchanged.
        if (error != std::errc() || end != last)
            return date;
        at += widths[i];
    }
    const std::chrono::year_month_day day{
        std::chrono::year(parts[0]), std::chrono::month(unsigned(parts[1])), std::chrono::day(unsigned(parts[2]))};
    // Rejects trailing characters, and days the calendar lacks, such as 2026-02-30.
    if (at != date.size() || !day.ok())
        return date;
    const bool russian = DiagnosticsTexts::currentLanguage() == "ru";
    // sys_days is midnight UTC, so a time zone west of it would print the previous day. Languages
    // other than Russian get the English form.
    return base::formatDate(std::chrono::sys_days(day), russian ? "d MMMM y 'г'." : "MMMM d, y",
        russian ? "ru_RU" : "en_US", "UTC");
}

bool WhatsNewView::openLink(const std::string& url)
{
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != "http" && scheme != "https") || parsed.host().isEmpty())
        return false;
    linkOpener()(url);
    return true;
}

void WhatsNewView::setLinkOpener(std::function<void(const std::string&)> opener)
{
    linkOpener() = opener ? std::move(opener) : openInBrowser;
}

} // namespace orvane
