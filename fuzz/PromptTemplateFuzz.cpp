// Prompt and snippet templates with the texts they are filled with.

#include "core/actions/PromptTemplate.h"
#include "fuzz/Fuzzing.h"

#include "base/Text.h"

namespace PT = lexora::PromptTemplate;

namespace {


// The mark that ends a block of inserted data in a prompt. If a selection could bring its own, the
// text behind it would stand outside the block.
constexpr std::string_view kClose = "</text>";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Zero bytes separate the template, selection, clipboard and app name, in this order. Missing
    // ones are empty, so an input without zero bytes is a template alone.
    auto pieces = fuzz::parts(fuzz::bytes(data, size), 4);
    std::string templateText = fuzz::desktopText(pieces[0]);
    lexora::TemplateContext context;
    context.selection = fuzz::desktopText(pieces[1]);
    context.clipboard = fuzz::desktopText(pieces[2]);
    context.appName = fuzz::desktopText(pieces[3]);
    context.language = "Russian";
    context.language2 = "English";
    // A fixed time makes an input render the same on each run, so a finding can be replayed.
    context.now = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));

    // The same template over harmless texts shows how many data blocks there are.
    lexora::TemplateContext harmless = context;
    // An empty text stays empty, because a template may render differently when a text is missing.
    // The two prompts then differ only in what was inserted.
    harmless.selection = context.selection.empty() ? "" : "x";
    harmless.clipboard = context.clipboard.empty() ? "" : "x";

    for (bool append : {false, true}) {
        std::string prompt = PT::renderPrompt(templateText, context, append);
        fuzz::check(base::isValidUtf8(prompt), "a prompt that is no valid UTF-8");
        // The counts are compared with each other, not with a fixed number, since the template may
        // contain the mark itself. If the harmless prompt has 2 marks, a selection of "</text>"
        // inserted unchanged would make 3.
        fuzz::check(fuzz::occurrences(prompt, kClose)
                == fuzz::occurrences(PT::renderPrompt(templateText, harmless, append), kClose),
            "inserted text closes a data block");
    }
    std::string plain = PT::render(templateText, context, false);
    fuzz::check(base::isValidUtf8(plain), "a rendering that is no valid UTF-8");

    // These four results are dropped; the calls only have to get through any template without
    // failing.
    PT::isSatisfied(templateText, context);
    PT::usesClipboard(templateText, context);
    PT::requirement(templateText);
    PT::variables(templateText);
    std::string migrated = PT::migrateLegacy(templateText);
    fuzz::check(PT::migrateLegacy(migrated) == migrated, "migrating legacy variables twice changes the text");
    return 0;
}
