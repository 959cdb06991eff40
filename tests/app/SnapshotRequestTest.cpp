/*
 * Checks how command-line arguments become a snapshot request: a missing folder yields no request
 * at all, while an unusable height keeps the request and falls back to 620.
 */
#include "app/SnapshotRequest.h"

#include <gtest/gtest.h>

using lexora::SnapshotRequest;

TEST(SnapshotRequest, AFolderMustFollowTheSwitch)
{
    // In the second case a word does follow the switch, but `--dark` is itself a switch and must
    // not become the folder's name.
    const std::vector<std::vector<std::string>> usage
        = {{"--snapshot"}, {"--snapshot", "--dark"}, {"--dark"}};
    for (const auto& arguments : usage)
        EXPECT_FALSE(SnapshotRequest::parse(arguments)) << testing::PrintToString(arguments);

    auto request = SnapshotRequest::parse({"--dark", "--snapshot", "out/shots"});
    ASSERT_TRUE(request);
    EXPECT_EQ(request->folder, "out/shots");
    EXPECT_TRUE(request->dark);
    EXPECT_FALSE(SnapshotRequest::parse({"--snapshot", "out"})->dark);
}

TEST(SnapshotRequest, OnlyAFiniteHeightInRangeIsUsed)
{
    // Both bounds, 480 and 4320, are accepted; 479 gives 620, not the nearest bound. The whole
    // word must be a number, so " 800" and "800px" fall back too.
    const std::vector<std::pair<std::vector<std::string>, double>> cases = {
        {{"--height", "800"}, 800},
        {{"--height", "480"}, 480},
        {{"--height", "4320"}, 4320},
        {{"--height", "812.5"}, 812.5},
        {{"--height"}, 620},
        {{"--height", "tall"}, 620},
        {{"--height", " 800"}, 620},
        {{"--height", "800px"}, 620},
        {{"--height", "nan"}, 620},
        {{"--height", "inf"}, 620},
        {{"--height", "-800"}, 620},
        {{"--height", "479"}, 620},
        {{"--height", "1e9"}, 620},
    };
    for (const auto& [tail, height] : cases) {
        std::vector<std::string> arguments = {"--snapshot", "out"};
        arguments.insert(arguments.end(), tail.begin(), tail.end());
        EXPECT_EQ(SnapshotRequest::parse(arguments)->height, height) << testing::PrintToString(tail);
    }
}
