// Checks CHANGELOG.md and CHANGELOG.en.md against the house rules; exit status 1 when a rule is
// broken, 2 when a file cannot be read. Run by ctest, so a broken changelog fails CI.
#include "base/Text.h"
#include "kit/changelog/Changelog.h"
#include "kit/changelog/ChangelogCheck.h"

#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

namespace {

std::optional<orvane::Changelog> load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in || !base::isValidUtf8(text.str()))
        return std::nullopt;
    return orvane::Changelog::parse(text.str(), orvane::Changelog::isEnglishPath(path));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: changelog-check CHANGELOG.md CHANGELOG.en.md\n";
        return 2;
    }
    const auto russian = load(argv[1]);
    const auto english = load(argv[2]);
    if (!russian || !english) {
        std::cerr << (russian ? argv[2] : argv[1]) << ": cannot read it as UTF-8 text\n";
        return 2;
    }
    int problems = 0;
    auto report = [&](const std::string& file, const std::vector<std::string>& found) {
        for (const auto& problem : found) {
            std::cout << file << ": " << problem << '\n';
            ++problems;
        }
    };
    report(argv[1], orvane::ChangelogCheck::problems(*russian));
    report(argv[2], orvane::ChangelogCheck::problems(*english));
    report(argv[2], orvane::ChangelogCheck::translationProblems(*russian, *english));
    return problems == 0 ? 0 : 1;
}
