/*
 * Turns a symbol name into an SVG file and draws that file as a tinted pixmap. A name goes through
 * the static table, or stands for itself when it looks like an icon file name, and is then checked
 * against the program's resources or the icons folder. The answer, found or not, is remembered for
 * the life of the process under a mutex, while finished pixmaps go into Qt's shared pixmap cache.
 * Drawing never fails on a bad name: whatever cannot be found or loaded ends as the dashed
 * placeholder.
 */
#include "kit/system/SymbolRegistry.h"

#include <QFile>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <algorithm>
#include <array>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace orvane::SymbolRegistry {
namespace {

// Symbol name → bootstrap-icons file name (without ".svg"); "@" marks one of our own files.
constexpr auto kSymbols = std::to_array<std::pair<std::string_view, std::string_view>>({
    {"character.cursor.ibeam", "cursor-text"},
    {"checkmark", "check-lg"},
    {"checkmark.circle", "check-circle"},
    {"checkmark.circle.fill", "check-circle-fill"},
    {"chevron.down", "chevron-down"},
    {"chevron.left", "chevron-left"},
    {"chevron.right", "chevron-right"},
    {"circle.dashed", "circle"},
    {"exclamationmark.circle", "exclamation-circle"},
    {"exclamationmark.triangle", "exclamation-triangle"},
    {"exclamationmark.triangle.fill", "exclamation-triangle-fill"},
    {"hand.raised", "sign-stop"},
    {"info.circle", "info-circle"},
    {"magnifyingglass", "search"},
    {"doc.on.clipboard", "clipboard-check"},
    {"plus", "plus-lg"},
    {"slash.circle", "slash-circle"},
    {"xmark", "x-lg"},
    {"xmark.circle", "x-circle"},
    {"xmark.circle.fill", "x-circle-fill"},
    // The icons an action can wear.
    {"sparkles", "stars"},
    {"wand.and.stars", "magic"},
    {"brain", "robot"},
    {"brain.head.profile", "person-bounding-box"},
    {"lightbulb", "lightbulb"},
    {"bolt", "lightning-charge"},
    {"star", "star"},
    {"atom", "@atom"},
    {"cpu", "cpu"},
    {"globe", "globe"},
    {"globe.europe.africa", "globe-europe-africa"},
    {"translate", "translate"},
    {"character.book.closed", "journal-text"},
    {"character.bubble", "chat-text"},
    {"textformat.abc", "fonts"},
    {"a.magnify", "zoom-in"},
    {"book", "book"},
    {"graduationcap", "mortarboard"},
    {"pencil", "pencil"},
    {"pencil.line", "pen"},
    {"square.and.pencil", "pencil-square"},
    {"checkmark.seal", "patch-check"},
    {"text.badge.checkmark", "spellcheck"},
    {"textformat", "type"},
    {"bold.italic.underline", "type-bold"},
    {"text.alignleft", "text-left"},
    {"text.quote", "blockquote-left"},
    {"list.bullet", "list-ul"},
    {"list.number", "list-ol"},
    {"arrow.down.right.and.arrow.up.left", "arrows-angle-contract"},
    {"arrow.up.left.and.arrow.down.right", "arrows-angle-expand"},
    {"scissors", "scissors"},
    {"eraser", "eraser"},
    {"highlighter", "brush"},
    {"doc.text", "file-text"},
    {"bubble.left", "chat-left"},
    {"bubble.left.and.bubble.right", "chat-dots"},
    {"quote.bubble", "chat-quote"},
    {"questionmark.bubble", "question-circle"},
    {"envelope", "envelope"},
    {"paperplane", "send"},
    {"face.smiling", "emoji-smile"},
    {"hand.wave", "hand-index-thumb"},
    {"hand.thumbsup", "hand-thumbs-up"},
    {"heart", "heart"},
    {"briefcase", "briefcase"},
    {"person", "person"},
    {"person.2", "people"},
    {"megaphone", "megaphone"},
    {"doc.on.doc", "files"},
    {"calendar", "calendar"},
    {"clock", "clock"},
    {"number", "hash"},
    {"function", "calculator"},
    {"chart.bar", "bar-chart"},
    {"tablecells", "table"},
    {"curlybraces", "braces"},
    {"chevron.left.forwardslash.chevron.right", "code-slash"},
    {"terminal", "terminal"},
    {"link", "link"},
    {"tag", "tag"},
    {"folder", "folder"},
    {"tray", "inbox"},
    {"cart", "cart"},
    {"dollarsign.circle", "currency-dollar"},
    {"eurosign.circle", "currency-euro"},
    {"rublesign.circle", "@rublesign-circle"},
    {"flag", "flag"},
    {"bookmark", "bookmark"},
    {"pin", "pin"},
    {"bell", "bell"},
    {"gearshape", "gear"},
    {"house", "house"},
    {"airplane", "airplane"},
    {"car", "car-front"},
    {"fork.knife", "@fork-knife"},
    {"cup.and.saucer", "cup-hot"},
    {"leaf", "tree"},
    {"flame", "fire"},
    {"sun.max", "sun"},
    {"moon", "moon"},
    {"music.note", "music-note"},
    {"camera", "camera"},
    {"photo", "image"},
    {"gift", "gift"},
    // The action panel: rows, menus, the result screen and the emoji screen.
    {"pin.fill", "pin-fill"},
    {"pin.slash", "pin-angle"},
    {"equal.circle", "@equal-circle"},
    {"plus.forwardslash.minus", "plus-slash-minus"},
    {"arrow.clockwise", "arrow-clockwise"},
    {"arrow.counterclockwise", "arrow-counterclockwise"},
    {"arrow.left.arrow.right", "arrow-left-right"},
    {"arrow.right", "arrow-right"},
    {"arrow.triangle.2.circlepath", "arrow-repeat"},
    {"arrow.turn.down.right", "arrow-return-right"},
    {"arrow.up.arrow.down", "arrow-down-up"},
    {"arrow.up.forward.app", "box-arrow-up-right"},
    {"arrow.uturn.backward", "arrow-counterclockwise"},
    {"return", "arrow-return-left"},
    {"character.bubble.fill", "chat-text-fill"},
    {"checkmark.seal.fill", "patch-check-fill"},
    {"clock.arrow.circlepath", "clock-history"},
    {"clock.badge.xmark", "clock"},
    {"doc.plaintext", "file-earmark-text"},
    {"dollarsign.arrow.circlepath", "currency-exchange"},
    {"gearshape.fill", "gear-fill"},
    {"hand.wave.fill", "hand-index-thumb-fill"},
    {"key.fill", "key-fill"},
    {"keyboard.fill", "keyboard-fill"},
    {"line.3.horizontal.decrease", "filter"},
    {"lock.fill", "lock-fill"},
    {"lock.shield.fill", "shield-lock-fill"},
    {"minus.circle", "dash-circle"},
    {"quote.opening", "quote"},
    {"rectangle.and.text.magnifyingglass", "search"},
    {"stop.fill", "stop-fill"},
    {"text.badge.plus", "plus-square"},
    {"text.justify", "justify"},
    {"safari", "browser-safari"},
    {"phone", "telephone"},
    {"cursorarrow", "cursor"},
    {"command", "command"},
    {"eye", "eye"},
    {"trash", "trash"},
    {"map", "map"},
    {"ruler", "rulers"},
    {"space", "distribute-horizontal"},
    {"parentheses", "code"},
    {"keyboard", "keyboard"},
    // Settings sections.
    {"macwindow", "window"},
    {"info", "info-lg"},
    {"dollarsign", "currency-dollar"},
    {"power", "power"},
});

// Lets the map of known names, keyed by std::string, be searched with a string_view without
// building a string first. This needs `is_transparent` here as well as the transparent
// `std::equal_to<>` in the map; drop either and `known.find(name)` no longer compiles.
struct NameHash {
    using is_transparent = void;
    // Stored std::string keys are hashed through their string_view too, so a key and a view with
    // the same characters always land in the same bucket.
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

// This character is outside the set `isIconFileName` accepts, so a caller passing "@atom" gets
// nothing; our own files are reached only through a table entry such as "atom".
constexpr std::string_view kOwnPrefix = "@";
// The leading ":/" makes this a Qt resource path, which QFile and QSvgRenderer open but
// std::filesystem cannot see.
constexpr std::string_view kOwnFolder = ":/orvane/symbols/";

// Scans the table from the top and returns the first match, so a second entry with the same symbol
// name would have no effect. The returned view points at a string literal and stays valid for the
// whole run.
std::optional<std::string_view> fileName(std::string_view name)
{
    for (const auto& [symbol, file] : kSymbols)
        if (symbol == name)
            return file;
    return std::nullopt;
}

// A bare bootstrap-icons file name: never a path, never a dotted symbol name.
bool isIconFileName(std::string_view name)
{
    // The empty test is needed because `all_of` is true for an empty range. "cup-hot" passes;
    // "chevron.down", "../x" and "Alarm" fail on the dot, the slash and the capital letter.
    return !name.empty() && std::ranges::all_of(name, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

// Does the uncached lookup, touching the disk or the resources on each call; `svgFile` is the
// caller that remembers the result.
std::optional<QString> resolve(std::string_view name)
{
    // The table wins over the name itself: "phone" gives "telephone" and never phone.svg. "alarm",
    // which has no entry, stands for itself, and an unlisted dotted name becomes the empty view,
    // rejected just below.
    std::string_view file = fileName(name).value_or(isIconFileName(name) ? name : std::string_view());
    if (file.empty())
        return std::nullopt;
    // Handled before the icons folder is looked at, so our own symbols work without the package:
    // "@atom" becomes ":/orvane/symbols/atom.svg".
    if (file.starts_with(kOwnPrefix)) {
        QString path
            = QString::fromUtf8(kOwnFolder) + QString::fromUtf8(file.substr(kOwnPrefix.size())) + ".svg";
        return QFile::exists(path) ? std::optional(path) : std::nullopt;
    }
    // An empty folder joined with "x-lg.svg" would give a relative path and so search the working
    // directory.
    if (iconsDirectory().empty())
        return std::nullopt;
    auto path = iconsDirectory() / (std::string(file) + ".svg");
    // With the error code, a folder that cannot be read counts as a missing file instead of
    // throwing.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return std::nullopt;
    return QString::fromStdString(path.string());
}

// Recolours a drawing by its coverage alone: the SVG's own colours are discarded and only its
// alpha matters. With a tint of alpha 0.5, a pixel covered by half ends at 0.25.
QPixmap tinted(const QImage& mask, const QColor& tint)
{
    // A cheap shared copy; QImage detaches when painting starts, so the caller's mask stays
    // unchanged.
    QImage image = mask;
    QPainter painter(&image);
    // SourceIn keeps the fill only where the image already has alpha. The default mode would paint
    // the whole square in the tint.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), tint);
    painter.end();
    return QPixmap::fromImage(image);
}

} // namespace

// Chosen once, on the first call, and kept until the process ends, so a package installed
// meanwhile is noticed only after a restart.
std::filesystem::path iconsDirectory()
{
    static const std::filesystem::path directory = [] {
        std::error_code ec;
        // A folder counts only if it holds check-lg.svg, so an existing folder without the icons
        // directly inside is passed over. The "svg" subfolder is tried first.
        for (const char* candidate : {"/usr/share/bootstrap-icons/svg", "/usr/share/bootstrap-icons"})
            if (std::filesystem::exists(std::filesystem::path(candidate) / "check-lg.svg", ec))
                return std::filesystem::path(candidate);
        return std::filesystem::path();
    }();
    return directory;
}

std::optional<QString> svgFile(std::string_view name)
{
    // Pickers test every catalog name on each keystroke: look each name up on disk once.
    static std::mutex mutex;
    // Keeps misses as well as hits, so an unknown name costs one lookup too. Nothing is ever
    // removed: a file that appears later is not seen for a name already asked for.
    static std::unordered_map<std::string, std::optional<QString>, NameHash, std::equal_to<>> known;
    // Held during `resolve` as well, so two threads never look up the same name twice. `resolve`
    // must therefore not call back into `svgFile`: the mutex is not recursive.
    std::lock_guard lock(mutex);
    if (auto it = known.find(name); it != known.end())
        return it->second;
    return known.emplace(std::string(name), resolve(name)).first->second;
}

// True only when the file was really found, so a name listed in the table is still not contained
// if its icon is missing on disk.
bool contains(std::string_view name) { return svgFile(name).has_value(); }

// Draws without any cache. One painter and one cleared image serve both outcomes: the SVG when it
// loads, otherwise the placeholder.
static QPixmap drawn(std::string_view name, int size, const QColor& tint, qreal devicePixelRatio)
{
    // Rounds to the nearest device pixel: size 15 at ratio 1.5 is 22.5, plus 0.5 gives 23. The
    // minimum of 1 keeps the image from being null for a size of zero or less.
    int pixels = std::max(1, int(size * devicePixelRatio + 0.5));
    QImage mask(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, which would show through as noise.
    mask.fill(Qt::transparent);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer renderer;
    // A file that exists but is not valid SVG fails in `load` and falls through to the
    // placeholder, with the image still transparent.
    if (auto file = svgFile(name); file && renderer.load(*file)) {
        renderer.render(&painter, QRectF(0, 0, pixels, pixels));
        painter.end();
        QPixmap result = tinted(mask, tint);
        // Makes the enlarged image take up `size` logical pixels again; without it a 32-pixel
        // drawing for size 16 at ratio 2 would appear twice as large.
        result.setDevicePixelRatio(devicePixelRatio);
        return result;
    }
    // Placeholder: a faint dashed circle.
    QColor faint = tint;
    // Replaces the tint's own alpha instead of scaling it, so the placeholder is equally faint for
    // any tint.
    faint.setAlphaF(0.45f);
    // The line grows with the icon but never gets thinner than one pixel: 24 pixels give a width
    // of 2, and 8 pixels give 1.
    QPen pen(faint, std::max(1.0, pixels / 12.0), Qt::DashLine);
    painter.setPen(pen);
    // For 24 pixels the inset is 4 and the circle 16 across; its 2-pixel line reaches from 3 to 21
    // and is not clipped at the edges.
    double inset = pixels / 6.0;
    painter.drawEllipse(QRectF(inset, inset, pixels - 2 * inset, pixels - 2 * inset));
    painter.end();
    // Already painted in the tint colour, so it skips `tinted`, unlike the SVG.
    QPixmap result = QPixmap::fromImage(mask);
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

// The key holds everything that changes the picture, tint alpha included: "xmark" at size 16 in
// opaque red at ratio 2 is "orvane.symbol/xmark/16/ffff0000/2". Any new parameter of `drawn` must
// join the key, or callers would get each other's pictures.
QPixmap pixmap(std::string_view name, int size, const QColor& tint, qreal devicePixelRatio)
{
    // Lists show the same few symbols on every row: each is parsed and drawn once. The cache is
    // Qt's bounded one, which answers only on the main thread.
    QString key = QStringLiteral("orvane.symbol/%1/%2/%3/%4")
                      .arg(QString::fromUtf8(name.data(), qsizetype(name.size())))
                      .arg(size)
                      .arg(tint.rgba(), 0, 16)
                      .arg(devicePixelRatio);
    QPixmap cached;
    // Qt may have dropped the entry to stay within its limit; it is then simply drawn again.
    if (QPixmapCache::find(key, &cached))
        return cached;
    cached = drawn(name, size, tint, devicePixelRatio);
    QPixmapCache::insert(key, cached);
    return cached;
}

} // namespace orvane::SymbolRegistry
