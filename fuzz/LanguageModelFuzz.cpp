// Language-model files of the layout switcher, read as the files on disk are.

#include "core/layout/LanguageModel.h"
#include "fuzz/Fuzzing.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::shared_ptr<const lexora::LanguageModel> model;
    // A LoadError is a proper answer to a damaged file. Another kind of exception is not caught
    // here and ends the run.
    try {
        model = lexora::LanguageModel::fromBytes(std::span<const uint8_t>(data, size));
    } catch (const lexora::LanguageModel::LoadError&) {
        return 0;
    }
    fuzz::check(model != nullptr, "a model that neither loads nor fails");
    size_t n = static_cast<size_t>(model->n());
    // The table holds one value for each combination of three positions, so n = 3 needs 27 of
    // them.
    fuzz::check(model->logp().size() == n * n * n, "a trigram table of the wrong size");
    // Position 0 is never given to a character: with n = 5 the alphabet may use 1 to 4.
    for (const auto& [character, position] : model->alphabet())
        fuzz::check(
            position >= 1 && static_cast<size_t>(position) < n, "an alphabet position outside the table");
    // The results are dropped; the calls make the model read its entries up to the last one.
    for (size_t i = 0; i < model->dictionarySize(); ++i) {
        model->hash(i);
        model->frequencyClassAt(i);
    }
    // The last 12 bytes serve as one more word. The minimum keeps the subtraction from wrapping
    // for shorter input, which is then taken whole, and the repair mends a character cut at the
    // front.
    std::string tail = fuzz::desktopText(fuzz::bytes(data, size).substr(size - std::min<size_t>(size, 12)));
    for (std::string_view word : {std::string_view("ab"), std::string_view("cab"), std::string_view("привет"),
             std::string_view("ёлка"), std::string_view(tail)}) {
        model->frequencyClass(word);
        model->canSpell(word);
        model->naturalness(word);
    }
    return 0;
}
