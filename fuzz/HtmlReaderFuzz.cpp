// HTML from other applications' clipboards, read through Qt and written as Markdown.

#include "app/textio/HtmlReader.h"
#include "core/richtext/RichText.h"
#include "fuzz/Fuzzing.h"

#include "base/Text.h"

#include <QGuiApplication>

namespace {

// Qt's fonts need an application; it lives as long as the process.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "HtmlReaderFuzz";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ensureApplication();
    std::string html(fuzz::bytes(data, size));
    auto text = lexora::attributedTextFromHtml(html);
    if (!text)
        return 0;
    for (const auto& run : text->runs)
        fuzz::check(run.attributes.lists.size() <= lexora::AttributedText::kMaxListDepth, "a list too deep");
    // Each line repeats at most a bounded indent, and each address is written out in the HTML.
    if (auto markdown = lexora::RichText::markdown(*text)) {
        fuzz::check(base::isValidUtf8(*markdown), "the Markdown is no valid UTF-8");
        fuzz::check(markdown->size() <= 100 * (html.size() + 16), "Markdown many times its document");
    }
    return 0;
}
