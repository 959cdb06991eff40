/*
 * Builds feed texts as JSON and checks what the parser takes from them, what it refuses by
 * throwing UpdateError, which addresses it allows and which item it picks for a given version. A
 * helper supplies well-formed items for the good feeds, while the bad ones are written out so that
 * each can carry its own fault.
 */
#include "kit/updates/UpdateFeed.h"

#include "kit/updates/UpdateError.h"

#include <gtest/gtest.h>

using orvane::UpdateFeed;

namespace {

// 64 hexadecimal digits, the length of a SHA-256 written as text; the parser checks the form here,
// as there is no file to hash.
const std::string kHash(64, 'a');

// The extra text goes in just before the closing brace, so it must begin with a comma to keep the
// JSON valid.
std::string item(const std::string& version, const std::string& extra = "")
{
    return R"({"version":")" + version
        + R"(","archive":"https://example.org/l.tar.gz","length":10,"sha256":")" + kHash
        + R"(","releasePage":"https://example.org/r")" + extra + "}";
}

TEST(UpdateFeed, ReadsAWellFormedFeed)
{
    const auto feed
        = UpdateFeed::parse(R"({"serial":7,"items":[)" + item("0.2.0", R"(,"notes":"Новое")") + "]}");
    EXPECT_EQ(feed.serial, 7);
    ASSERT_EQ(feed.items.size(), 1u);
    EXPECT_EQ(feed.items[0].version, "0.2.0");
    EXPECT_EQ(feed.items[0].length, 10u);
    EXPECT_EQ(feed.items[0].notes, "Новое");
}

TEST(UpdateFeed, RefusesMalformedFeeds)
{
    // Each item departs from a good one in a single field, so a parser that stopped checking that
    // field would accept the item and fail the test. In order: plain http, a letter in the
    // version, lengths 0 and -1, a short hash, a release page that is no web address, and a length
    // of almost 10^12.
    const std::string badItems[] = {
        R"({"version":"0.2","archive":"http://example.org/l","length":10,"sha256":")" + kHash
            + R"(","releasePage":"https://e.org"})",
        R"({"version":"0.2b","archive":"https://example.org/l","length":10,"sha256":")" + kHash
            + R"(","releasePage":"https://e.org"})",
        R"({"version":"0.2","archive":"https://example.org/l","length":0,"sha256":")" + kHash
            + R"(","releasePage":"https://e.org"})",
        R"({"version":"0.2","archive":"https://example.org/l","length":-1,"sha256":")" + kHash
            + R"(","releasePage":"https://e.org"})",
        R"({"version":"0.2","archive":"https://example.org/l","length":10,"sha256":"ABC","releasePage":"https://e.org"})",
        R"({"version":"0.2","archive":"https://example.org/l","length":10,"sha256":")" + kHash
            + R"(","releasePage":"javascript:x"})",
        R"({"version":"0.2","archive":"https://example.org/l","length":999999999999,"sha256":")" + kHash
            + R"(","releasePage":"https://e.org"})",
    };
    for (const auto& bad : badItems)
        EXPECT_THROW(UpdateFeed::parse(R"({"serial":1,"items":[)" + bad + "]}"), orvane::UpdateError) << bad;
    // These fail before any item is looked at: no JSON, the wrong top-level type, missing members,
    // members of the wrong type and a text that breaks off.
    for (const char* bad :
        {"", "[]", "{}", R"({"serial":"1","items":[]})", R"({"serial":1,"items":{}})", "{\"serial\":1,"})
        EXPECT_THROW(UpdateFeed::parse(bad), orvane::UpdateError) << bad;
}

TEST(UpdateFeed, AllowedAddresses)
{
    // Plain http is allowed for loopback hosts, which lets the tests use a local server without a
    // certificate.
    for (const char* yes :
        {"https://example.org/feed.json", "http://127.0.0.1:8080/f", "http://localhost/f", "http://[::1]/f"})
        EXPECT_TRUE(UpdateFeed::isAllowedAddress(yes)) << yes;
    // The last address only begins like a loopback one: its host is 127.0.0.1.example.org, so a
    // prefix comparison would wrongly let it through. An address with a user and password is
    // refused even over https.
    for (const char* no : {"", "http://example.org/f", "ftp://example.org/f", "file:///tmp/f", "https://",
             "example.org", "https://user:pw@example.org/f", "http://127.0.0.1.example.org/f"})
        EXPECT_FALSE(UpdateFeed::isAllowedAddress(no)) << no;
}

TEST(UpdateFeed, NewestStrictlyNewerItemOnly)
{
    // The items are out of order, so taking the first or the last newer one would give the wrong
    // answer.
    const auto feed = UpdateFeed::parse(R"({"serial":1,"items":[)" + item("0.1.0") + "," + item("0.3.0") + ","
        + item("0.2.5") + "," + item("0.0.9") + "]}");
    EXPECT_EQ(feed.newestAfter("0.1.0")->version, "0.3.0");
    // An equal version is not newer, and a current version above all the items gives no result
    // either.
    EXPECT_FALSE(feed.newestAfter("0.3.0"));
    EXPECT_FALSE(feed.newestAfter("1.0"));
}

} // namespace
