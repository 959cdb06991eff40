#include "kit/system/SymbolRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

// Every symbol the panel, the settings and the toasts draw by a fixed name has a drawing: a name
// the registry does not know shows the placeholder.
TEST(SymbolNames, EveryFixedNameTheViewsDrawResolves)
{
    namespace fs = std::filesystem;
    fs::path root = fs::path(TEST_DATA_DIR) / ".." / "..";
    // pixmap("name", …), symbol("name", …), and both names of pixmap(flag ? "a" : "b", …).
    const std::regex call(R"re((?:pixmap|symbol)\(\s*(?:[\w.>()-]+\s*\?\s*"([^"]+)"\s*:\s*)?"([^"]+)")re");
    std::set<std::string> names;
    for (const char* folder : {"app", "kit"})
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder)) {
            if (entry.path().extension() != ".cpp")
                continue;
            std::ifstream file(entry.path());
            std::stringstream text;
            text << file.rdbuf();
            std::string source = text.str();
            for (std::sregex_iterator match(source.begin(), source.end(), call), end; match != end; ++match)
                for (size_t group : {1, 2})
                    if ((*match)[group].matched)
                        names.insert((*match)[group].str());
        }
    ASSERT_GT(names.size(), 10u) << "the sources were not found under " << root;
    for (const std::string& name : names)
        EXPECT_TRUE(orvane::SymbolRegistry::svgFile(name)) << name;
}
