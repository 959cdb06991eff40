#include "app/runtime/Keychain.h"
#include "app/runtime/RunMode.h"
#include "platform/secrets/MemorySecretStore.h"

#include <gtest/gtest.h>

using namespace lexora;

namespace {

class KeychainTest : public ::testing::Test {
protected:
    KeychainTest() { Keychain::useStore(&store); }
    ~KeychainTest() override { Keychain::useStore(nullptr); }
    platform::sim::MemorySecretStore store;
};

} // namespace

TEST_F(KeychainTest, WritesReplaceAndAnEmptyKeyRemoves)
{
    EXPECT_EQ(Keychain::read("anthropic"), std::nullopt);
    EXPECT_TRUE(Keychain::write("anthropic", "sk-1"));
    EXPECT_TRUE(Keychain::write("anthropic", "sk-2"));
    EXPECT_EQ(Keychain::read("anthropic"), "sk-2");
    EXPECT_EQ(store.itemCount(), 1u);
    EXPECT_EQ(store.lookup(Keychain::kService, "anthropic"), "sk-2");
    EXPECT_TRUE(Keychain::write("anthropic", ""));
    EXPECT_EQ(Keychain::read("anthropic"), std::nullopt);
    EXPECT_EQ(store.itemCount(), 0u);
}

TEST_F(KeychainTest, AFailedWriteKeepsThePreviousKey)
{
    ASSERT_TRUE(Keychain::write("anthropic", "sk-old"));
    store.failStores(true);
    EXPECT_FALSE(Keychain::write("anthropic", "sk-new"));
    EXPECT_EQ(Keychain::read("anthropic"), "sk-old");
    store.failRemoves(true);
    EXPECT_FALSE(Keychain::write("anthropic", "")) << "a key that is still there was not removed";
    EXPECT_EQ(Keychain::read("anthropic"), "sk-old");
}

TEST_F(KeychainTest, ReadsOnlyItsOwnUtf8Item)
{
    store.put(Keychain::kService, "other", "sk-other");
    store.put("another.service", "anthropic", "sk-elsewhere");
    EXPECT_EQ(Keychain::read("anthropic"), std::nullopt);
    store.put(Keychain::kService, "anthropic", "\xff\xfe");
    EXPECT_EQ(Keychain::read("anthropic"), std::nullopt);
    store.put(Keychain::kService, "anthropic", "");
    EXPECT_EQ(Keychain::read("anthropic"), "") << "an empty item reads as the empty text";
    store.failLookups(true);
    EXPECT_EQ(Keychain::read("anthropic"), std::nullopt);
}

TEST_F(KeychainTest, AScreenshotRunLeavesTheStoreAlone)
{
    store.put(Keychain::kService, "anthropic", "sk-real");
    size_t calls = store.callCount();
    RunMode::Override snapshot(false, true);
    EXPECT_EQ(Keychain::read("anthropic"), std::nullopt);
    EXPECT_TRUE(Keychain::write("anthropic", "sk-shot"));
    EXPECT_TRUE(Keychain::write("anthropic", ""));
    EXPECT_EQ(store.callCount(), calls);
    EXPECT_EQ(store.lookup(Keychain::kService, "anthropic"), "sk-real");
}

TEST_F(KeychainTest, AKeyStoredUnderTheFormerNameMovesOnceAndNothingIsLost)
{
    struct Case {
        const char* name;
        std::optional<std::string> former;
        std::optional<std::string> current;
        bool failStores;
        std::optional<std::string> formerAfter;
        std::optional<std::string> currentAfter;
    };
    const Case cases[] = {
        {"moved", "sk-old", std::nullopt, false, std::nullopt, "sk-old"},
        {"nothing to move", std::nullopt, "sk-new", false, std::nullopt, "sk-new"},
        {"a newer key stays", "sk-old", "sk-new", false, std::nullopt, "sk-new"},
        {"a refused write keeps the former item", "sk-old", std::nullopt, true, "sk-old", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::sim::MemorySecretStore fresh;
        Keychain::useStore(&fresh);
        if (c.former)
            fresh.put(Keychain::kFormerService, "anthropic", *c.former);
        if (c.current)
            fresh.put(Keychain::kService, "anthropic", *c.current);
        fresh.failStores(c.failStores);
        Keychain::moveFormerKey("anthropic");
        EXPECT_EQ(fresh.lookup(Keychain::kFormerService, "anthropic"), c.formerAfter);
        EXPECT_EQ(fresh.lookup(Keychain::kService, "anthropic"), c.currentAfter);
        EXPECT_EQ(Keychain::read("anthropic"), c.currentAfter);
    }
    EXPECT_EQ(std::string(Keychain::kService).find("mac"), std::string::npos);
}

TEST(RunMode, FlagsComeFromTheEnvironmentAndTheArguments)
{
    EXPECT_TRUE(RunMode::underTestsFrom("1"));
    EXPECT_TRUE(RunMode::underTestsFrom("")) << "present is enough";
    EXPECT_FALSE(RunMode::underTestsFrom(nullptr));
    EXPECT_TRUE(RunMode::snapshotFrom({"--snapshot", "/tmp/shots"}));
    EXPECT_TRUE(RunMode::snapshotFrom({"--dark", "--snapshot"}));
    EXPECT_FALSE(RunMode::snapshotFrom({"--snapshots", "snapshot", "-snapshot"}));
    EXPECT_TRUE(RunMode::isUnderTests()) << "the test main marks this process";
    EXPECT_FALSE(RunMode::isSnapshot());
}
