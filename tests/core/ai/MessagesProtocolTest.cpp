/*
 * Pins how MessagesProtocol turns text into values: internet dates into system_clock times, and
 * "data:" lines into the payload that interpret then reads as JSON. Unusable input gives nullopt
 * in both readers.
 */
#include "core/ai/MessagesProtocol.h"

#include <gtest/gtest.h>

using namespace lexora;
using namespace std::chrono;

TEST(MessagesProtocol, InternetDates)
{
    // sys_days is midnight UTC, and both offset rows must come back to it: 03:00 less three hours,
    // and 22:30 on the 13th plus 1 h 30 min.
    const auto may14 = sys_days{year{2026} / 5 / 14};
    const std::vector<std::pair<std::string, std::optional<system_clock::time_point>>> cases = {
        {"2026-05-14T00:00:00Z", may14},
        {"2026-05-14T03:00:00+03:00", may14},
        {"2026-05-13T22:30:00-01:30", may14},
        {"2026-05-14T00:00:00.5Z", std::nullopt},
        {"2026-05-14T00:00:00", std::nullopt},
        {"2026-02-30T00:00:00Z", std::nullopt},
        {"2026-05-14T24:00:00Z", std::nullopt},
        {"2026-05-14 00:00:00Z", std::nullopt},
        {"2026-5-14T00:00:00Z", std::nullopt},
        {"", std::nullopt},
        // Outside the clock's range: no date rather than an overflowed one.
        {"9999-12-31T23:59:59Z", std::nullopt},
        {"0001-01-01T00:00:00Z", std::nullopt},
        {"2261-12-31T23:59:59Z", sys_days{year{2261} / 12 / 31} + 23h + 59min + 59s},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(MessagesProtocol::parseInternetDate(text), expected) << text;
}

TEST(MessagesProtocol, DataLines)
{
    // One space after the colon is dropped at most. An empty payload is still a value, while a
    // line that does not begin with "data:" gives nullopt.
    EXPECT_EQ(MessagesProtocol::dataPayload("data: {}"), "{}");
    EXPECT_EQ(MessagesProtocol::dataPayload("data:{}"), "{}");
    EXPECT_EQ(MessagesProtocol::dataPayload("data:  {}"), " {}");
    EXPECT_EQ(MessagesProtocol::dataPayload("data:"), "");
    EXPECT_EQ(MessagesProtocol::dataPayload("event: data:"), std::nullopt);
    EXPECT_EQ(MessagesProtocol::dataPayload(" data: {}"), std::nullopt);
    // Two spaces leave one in front of the JSON, which still parses.
    EXPECT_EQ(MessagesProtocol::interpret(R"( {"type":"content_block_delta","delta":{"type":"text_delta","text":"a"}})"),
              (MessagesProtocol::StreamStep{MessagesProtocol::StreamStep::Kind::text, "a"}));
}
