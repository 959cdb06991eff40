// Text analysis over panel-sized texts, and the calculator on long expressions.
#include "core/detect/DataDetector.h"
#include "core/detect/MathEvaluator.h"
#include "core/detect/QuantityParser.h"
#include "core/detect/TextDetector.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// A fixed mix of 1,000 texts: links, phones, sums, amounts, addresses, dates and prose.
std::vector<std::string> panelTexts()
{
    // Each template must contain {n}. Without it find() returns npos, and npos + 3 wraps round to
    // 2, so the text would be followed by a second copy of itself from its third byte.
    const std::vector<std::string> templates = {
        "https://example.com/articles/{n}?ref=panel",
        "Посмотри www.site{n}.ru/page, там всё есть",
        "ivan.petrov{n}@mail.ru",
        "+7 916 {n}45-67-89",
        "8 (495) 1{n}-45-67",
        "Позвоните мне завтра по номеру +44 20 7946 0{n}, пожалуйста",
        "{n}+2*3",
        "(1{n}-4)/3 =",
        "{n}00 $",
        "{n} евро",
        "{n} km",
        "-{n} °C",
        "ул. Ленина, д. {n}",
        "123456, г. Москва, Ленинский пр-т, {n}к2, кв. 7",
        "{n} Baker Street, London NW1 6XE",
        "Встреча {n}.05.2024 в 10:00 в переговорной",
        "Привет! Как дела? Я сегодня в {n} буду дома, заходи, если хочешь, обсудим планы на выходные.",
        "The quick brown fox jumps over the lazy dog {n} times before breakfast.",
        "версия 1.{n}.3 вышла, IP 192.168.0.{n}",
        "Нужно купить молоко, хлеб, {n} яиц и сыр",
    };
    std::vector<std::string> texts;
    texts.reserve(1000);
    for (int i = 0; i < 1000; ++i) {
        const std::string& pattern = templates[static_cast<size_t>(i) % templates.size()];
        size_t at = pattern.find("{n}");
        std::string text = pattern.substr(0, at);
        // The digit runs from 1 to 9 while the template index runs over 20 entries. For i = 26 the
        // template is number 6 and the digit is 26 % 9 + 1 = 9, which gives "9+2*3". As 9 and 20
        // share no factor, a pair comes back only after 180 texts.
        text += std::to_string(i % 9 + 1);
        text += pattern.substr(at + 3);
        texts.push_back(std::move(text));
    }
    return texts;
}

// Runs first: the one-time cost of building the detector and its first use.
void BM_WarmUp(benchmark::State& state)
{
    for (auto _ : state)
        lexora::TextDetector::warmUp();
}
// One iteration only: further calls would find the detector already built and pull the average
// down.
BENCHMARK(BM_WarmUp)->Iterations(1)->Unit(benchmark::kMillisecond);

// One text per iteration, cycling through the mix: the time shown is the average per text.
void BM_Analyze(benchmark::State& state)
{
    // Static because the library may call this function several times while it looks for a
    // suitable iteration count; the texts are then built once.
    static const std::vector<std::string> texts = panelTexts();
    // Warming up outside the loop keeps the one-time cost out of the average, even when a filter
    // runs this benchmark alone.
    lexora::TextDetector::warmUp();
    size_t index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lexora::TextDetector::analyze(texts[index]));
        index = (index + 1) % texts.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Analyze)->Unit(benchmark::kMicrosecond);

// A 10 MB selection: refused after its first 501 characters, whatever follows them.
void BM_AnalyzeLongSelection(benchmark::State& state)
{
    // The second and third starts each show one visible character made of two code points, 3 and 8
    // bytes long. So 501 visible characters take 1,503 bytes of the one and 4,008 of the other.
    const char* const starts[] = {"Обычный текст, ", "e\u0301", "\U0001F1F7\U0001F1FA"};
    const std::string start = starts[state.range(0)];
    std::string selection;
    selection.reserve(10 << 20);
    // Adds whole starts, so the selection may end a little past 10 MB but never inside a
    // character.
    while (selection.size() < (10 << 20))
        selection += start;
    lexora::TextDetector::warmUp();
    for (auto _ : state) {
        // The time shown covers both refusals, the detector's and the quantity parser's.
        benchmark::DoNotOptimize(lexora::TextDetector::analyze(selection));
        benchmark::DoNotOptimize(lexora::QuantityParser::parse(selection));
    }
    state.SetLabel(start);
}
BENCHMARK(BM_AnalyzeLongSelection)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The detector's parts over the same mix, to see where the time goes.
template <auto Part>
void BM_DetectorPart(benchmark::State& state)
{
    // Each instantiation of the template has its own static texts and detector. Both are built
    // before the timed loop, but the detector's first call falls inside it.
    static const std::vector<std::string> texts = panelTexts();
    static const lexora::DataDetector detector;
    size_t index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize((detector.*Part)(texts[index]));
        index = (index + 1) % texts.size();
    }
}
// Name() replaces the long template expression in the report. Another part can be added the same
// way if it is a const method that accepts a std::string.
BENCHMARK(BM_DetectorPart<&lexora::DataDetector::links>)->Name("BM_Links")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DetectorPart<&lexora::DataDetector::dates>)->Name("BM_Dates")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DetectorPart<&lexora::DataDetector::addresses>)->Name("BM_Addresses")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DetectorPart<&lexora::DataDetector::phoneNumbers>)->Name("BM_Phones")->Unit(benchmark::kMicrosecond);

// Every piece ends in an operator, so pieces join in any order and the final "1" gives the last
// operator its right operand. One round of six pieces is 35 bytes, as × and ÷ take two each. Five
// rounds make 175, three more pieces bring 180, 188 and 192, and the closing digit makes 193.
std::string longExpression()
{
    std::string text;
    const std::string pieces[] = {"12.5+", "3*(4-1)/", "2^2-", "(7+8)*", "10%+", "1,5×2÷"};
    for (size_t i = 0; text.size() < 190; ++i)
        text += pieces[i % std::size(pieces)];
    return text + "1";
}

void BM_MathEvaluate(benchmark::State& state)
{
    const std::string expression = longExpression();
    for (auto _ : state)
        benchmark::DoNotOptimize(lexora::MathEvaluator::evaluate(expression));
    // The label gives bytes, not characters.
    state.SetLabel(std::to_string(expression.size()) + " bytes");
}
BENCHMARK(BM_MathEvaluate)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
