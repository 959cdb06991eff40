#include "tests/support/ShownText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The source tree: the test data lives in its tests/data.
const std::filesystem::path kSourceRoot = std::filesystem::path(TEST_DATA_DIR) / ".." / "..";

std::string contents(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The string literals of a C++ source, comments left out; a raw literal as written.
std::vector<std::string> literals(const std::string& source)
{
    std::vector<std::string> found;
    size_t i = 0;
    while (i < source.size()) {
        if (source.compare(i, 2, "//") == 0) {
            i = source.find('\n', i);
            continue;
        }
        if (source.compare(i, 2, "/*") == 0) {
            i = source.find("*/", i);
            i = i == std::string::npos ? i : i + 2;
            continue;
        }
        if (source[i] == '\'') {
            // A character literal is passed over whole; a digit separator is one character.
            if (i + 1 < source.size() && source[i + 1] == '\\')
                i = std::min(source.find('\'', i + 3), source.size() - 1) + 1;
            else
                i += i + 2 < source.size() && source[i + 2] == '\'' ? 3 : 1;
            continue;
        }
        if (source.compare(i, 2, "R\"") == 0) {
            size_t open = source.find('(', i);
            std::string end = ")" + source.substr(i + 2, open - i - 2) + "\"";
            size_t close = source.find(end, open);
            found.push_back(source.substr(open + 1, close - open - 1));
            i = close == std::string::npos ? close : close + end.size();
            continue;
        }
        if (source[i] == '"') {
            std::string text;
            for (++i; i < source.size() && source[i] != '"'; ++i) {
                if (source[i] == '\\')
                    text += source[i++];
                text += source[i];
            }
            found.push_back(text);
        }
        ++i;
    }
    return found;
}

} // namespace

// The program's texts — its own and the kit's Russian and English tables, the log lines a user can
// open, the changelogs and the desktop entry — name nothing of the other platform. Stored ids
// and the key symbols of the panel's model (each shown as Ctrl, Alt …) are no shown text.
TEST(BuiltTexts, NameNothingOfTheOtherPlatform)
{
    const std::vector<std::string> keySymbols{"⌘", "⌥", "⌃", "⇧"};
    size_t files = 0;
    for (const char* folder : {"app", "kit", "core", "platform", "base"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(kSourceRoot / folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".cpp" && extension != ".h")
                continue;
            ++files;
            for (const std::string& text : literals(contents(entry.path()))) {
                if (std::find(keySymbols.begin(), keySymbols.end(), text) != keySymbols.end())
                    continue;
                EXPECT_EQ(test::otherPlatformNames(text), std::vector<std::string>())
                    << entry.path().lexically_relative(kSourceRoot) << ": " << text;
                EXPECT_EQ(text.find("%@"), std::string::npos)
                    << entry.path().lexically_relative(kSourceRoot) << ": " << text;
            }
        }
    }
    EXPECT_GT(files, 500u) << "the source tree was not found at " << kSourceRoot;
    for (const char* file : {"CHANGELOG.md", "CHANGELOG.en.md", "app/resources/lexora.desktop"})
        EXPECT_EQ(test::otherPlatformNames(contents(kSourceRoot / file)), std::vector<std::string>()) << file;
}

TEST(BuiltTexts, TheLiteralReaderSkipsCommentsAndReadsRawLiterals)
{
    const std::string source = "// \"Apple\" in a comment\n"
                               "auto a = \"one \\\"two\\\"\"; /* \"Finder\" */ char q = '\"', e = '\\\"';\n"
                               "auto b = R\"x(raw \"quoted\")x\"; int n = 1'000;\n";
    EXPECT_EQ(literals(source), (std::vector<std::string>{"one \\\"two\\\"", "raw \"quoted\""}));
}
