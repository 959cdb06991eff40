/*
 * Checks how the base folder functions turn environment variables into paths: an absolute value is
 * used as it is, and anything else gives a default under the home folder. Each test pins its
 * variables with ScopedVariable objects before the call it checks, and their destructors put the
 * environment back for the next test.
 */
#include "base/XdgPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name)
    {
        // The old value is copied into a string, because setenv may invalidate the pointer that
        // getenv returned.
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable()
    {
        // An empty optional means the variable was unset, which is different from set but empty.
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the string literals used
    // here do.
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace

TEST(XdgPaths, VariableCountsOnlyWhenAbsolute)
{
    struct Case {
        const char* value;
        std::filesystem::path expected;
    };
    const Case cases[] = {
        {"/srv/data", "/srv/data"},
        {"relative/data", "/home/tester/.local/share"},
        {"", "/home/tester/.local/share"},
        {nullptr, "/home/tester/.local/share"},
    };
    ScopedVariable home("HOME", "/home/tester");
    for (const Case& c : cases) {
        // Lives for one iteration, so each case starts from the original value.
        ScopedVariable data("XDG_DATA_HOME", c.value);
        EXPECT_EQ(base::xdgDataHome(), c.expected) << (c.value ? c.value : "(unset)");
    }
}

TEST(XdgPaths, EachFolderHasItsOwnDefault)
{
    ScopedVariable home("HOME", "/home/tester");
    ScopedVariable state("XDG_STATE_HOME", nullptr);
    ScopedVariable config("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(base::xdgStateHome(), "/home/tester/.local/state");
    EXPECT_EQ(base::xdgConfigHome(), "/home/tester/.config");
}

TEST(XdgPaths, HomeWithoutVariableComesFromTheAccount)
{
    ScopedVariable home("HOME", nullptr);
    EXPECT_TRUE(base::homeFolder().is_absolute());
}
