#include "kit/system/SymbolRegistry.h"

#include <QPainter>
#include <QSvgRenderer>
#include <array>
#include <utility>

namespace orvane::SymbolRegistry {
namespace {

// Symbol name → bootstrap-icons file name (without ".svg").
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
});

std::optional<std::string_view> fileName(std::string_view name)
{
    for (const auto& [symbol, file] : kSymbols)
        if (symbol == name)
            return file;
    return std::nullopt;
}

QPixmap tinted(const QImage& mask, const QColor& tint)
{
    QImage image = mask;
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), tint);
    painter.end();
    return QPixmap::fromImage(image);
}

} // namespace

std::filesystem::path iconsDirectory()
{
    static const std::filesystem::path directory = [] {
        std::error_code ec;
        for (const char* candidate : {"/usr/share/bootstrap-icons/svg", "/usr/share/bootstrap-icons"})
            if (std::filesystem::exists(std::filesystem::path(candidate) / "check-lg.svg", ec))
                return std::filesystem::path(candidate);
        return std::filesystem::path();
    }();
    return directory;
}

std::optional<std::filesystem::path> svgFile(std::string_view name)
{
    auto file = fileName(name);
    if (!file || iconsDirectory().empty())
        return std::nullopt;
    auto path = iconsDirectory() / (std::string(*file) + ".svg");
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return std::nullopt;
    return path;
}

bool contains(std::string_view name) { return svgFile(name).has_value(); }

QPixmap pixmap(std::string_view name, int size, const QColor& tint, qreal devicePixelRatio)
{
    int pixels = std::max(1, int(size * devicePixelRatio + 0.5));
    QImage mask(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer renderer;
    if (auto file = svgFile(name); file && renderer.load(QString::fromStdString(file->string()))) {
        renderer.render(&painter, QRectF(0, 0, pixels, pixels));
        painter.end();
        QPixmap result = tinted(mask, tint);
        result.setDevicePixelRatio(devicePixelRatio);
        return result;
    }
    // Placeholder: a faint dashed circle.
    QColor faint = tint;
    faint.setAlphaF(0.45f);
    QPen pen(faint, std::max(1.0, pixels / 12.0), Qt::DashLine);
    painter.setPen(pen);
    double inset = pixels / 6.0;
    painter.drawEllipse(QRectF(inset, inset, pixels - 2 * inset, pixels - 2 * inset));
    painter.end();
    QPixmap result = QPixmap::fromImage(mask);
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

} // namespace orvane::SymbolRegistry
