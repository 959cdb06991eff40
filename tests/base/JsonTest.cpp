/*
 * Covers the JSON helpers: single-key enum objects, sorted dumping, parsing that reports failure
 * through an empty result, typed key reads and UUID text. The first test chains build, dump, parse
 * and read, so a change to the stored shape on one side alone fails there.
 */
#include "base/Json.h"

#include <gtest/gtest.h>

TEST(Json, EnumWithUnlabelledPayloadRoundTrips)
{
    base::Json value = base::enumCaseWithValue("http", 429);
    std::string text = base::dumpJson(value);
    // A payload without a label is stored under the key "_0", and readers look it up by that name.
    EXPECT_EQ(text, R"({"http":{"_0":429}})");

    auto decoded = base::readEnumCase(*base::parseJson(text));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->name, "http");
    EXPECT_EQ(decoded->payload["_0"], 429);
}

TEST(Json, EnumCaseNeedsExactlyOneKey)
{
    EXPECT_FALSE(base::readEnumCase(base::Json::object()));
    EXPECT_FALSE(base::readEnumCase(base::Json{{"a", 1}, {"b", 2}}));
    EXPECT_FALSE(base::readEnumCase(base::Json("a")));
}

TEST(Json, DumpSortsKeysAndRepairsInvalidUtf8)
{
    base::Json value = {{"b", 1}, {"a", std::string("ok\xff")}};
    // Byte FF cannot occur in UTF-8, so it becomes EF BF BD, the encoding of U+FFFD.
    EXPECT_EQ(base::dumpJson(value), "{\"a\":\"ok\xEF\xBF\xBD\",\"b\":1}");
}

TEST(Json, ParseNeverThrows)
{
    EXPECT_FALSE(base::parseJson("{"));
    EXPECT_FALSE(base::parseJson(""));
    EXPECT_TRUE(base::parseJson("[]"));
}

TEST(Json, ReadKeyKeepsDefaultForMissingNullOrMistypedValues)
{
    base::Json object = *base::parseJson(R"({"flag":true,"count":"3","name":null,"ratio":2,"list":["a",1]})");
    bool flag = false;
    int count = 7;
    std::string name = "default";
    double ratio = 0.5;
    std::vector<std::string> list = {"x"};
    EXPECT_TRUE(base::readKey(object, "flag", flag));
    // The string "3" is not converted to a number, so count stays 7.
    EXPECT_FALSE(base::readKey(object, "count", count));
    EXPECT_FALSE(base::readKey(object, "name", name));
    EXPECT_FALSE(base::readKey(object, "missing", name));
    EXPECT_TRUE(base::readKey(object, "ratio", ratio));
    // One wrong element rejects the whole list: the target keeps {"x"} and is not left half filled
    // with "a".
    EXPECT_FALSE(base::readKey(object, "list", list));
    EXPECT_TRUE(flag);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(name, "default");
    EXPECT_EQ(ratio, 2.0);
    EXPECT_EQ(list, std::vector<std::string>{"x"});
    EXPECT_FALSE(base::readKey(base::Json::array(), "flag", flag));
}

TEST(Json, UUIDsAreUpperCaseAndValidated)
{
    std::string id = base::newUUID();
    EXPECT_TRUE(base::isUUID(id));
    // Index 14 follows eight digits, a dash, four digits and a dash, which is where a UUID carries
    // its version.
    EXPECT_EQ(id[14], '4');
    EXPECT_EQ(id.find_first_of("abcdef"), std::string::npos);
    EXPECT_NE(base::newUUID(), id);

    EXPECT_EQ(base::normalizedUUID("6ba7b810-9dad-11d1-80b4-00c04fd430c8"), "6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
    EXPECT_FALSE(base::isUUID("6ba7b810-9dad-11d1-80b4-00c04fd430c"));
    EXPECT_FALSE(base::isUUID("6ba7b810x9dad-11d1-80b4-00c04fd430c8"));
    EXPECT_FALSE(base::isUUID("zba7b810-9dad-11d1-80b4-00c04fd430c8"));
}
