/*
 * Signs a small feed with a fresh key pair and checks that verification fails once the key, the
 * message or the signature differs. The Base64 half encodes a public key, reads it back and runs a
 * table of good and bad texts through the decoder. Keys are generated on each run, so no expected
 * value depends on a fixed key.
 */
#include "kit/updates/Ed25519.h"

#include <gtest/gtest.h>

namespace Ed25519 = orvane::Ed25519;

TEST(Ed25519, VerifiesOnlyTheExactBytesUnderTheRightKey)
{
    const auto pair = Ed25519::generate();
    const auto other = Ed25519::generate();
    const std::string feed = R"({"serial":1,"items":[]})";
    const auto signature = Ed25519::sign(pair.privateKey, feed);
    EXPECT_TRUE(Ed25519::verify(pair.publicKey, feed, signature));
    EXPECT_FALSE(Ed25519::verify(other.publicKey, feed, signature));

    std::string flipped = feed;
    // Index 5 is the 'i' of "serial", which becomes 'h': the text is still valid JSON, so only the
    // signature can tell.
    flipped[5] ^= 0x01;
    EXPECT_FALSE(Ed25519::verify(pair.publicKey, flipped, signature));
    EXPECT_FALSE(Ed25519::verify(pair.publicKey, feed + "\n", signature));
    auto damaged = signature;
    // A signature has 64 bytes, so this changes the top bit of the last one.
    damaged[63] ^= 0x80;
    EXPECT_FALSE(Ed25519::verify(pair.publicKey, feed, damaged));
}

TEST(Ed25519, Base64RoundTripAndExactLength)
{
    const auto pair = Ed25519::generate();
    const std::string text = Ed25519::toBase64(pair.publicKey);
    // 32 bytes make 11 groups of up to three, and 11 x 4 = 44 characters with padding.
    EXPECT_EQ(text.size(), 44u);
    EXPECT_EQ(Ed25519::fromBase64Exact<32>(text), pair.publicKey);
    EXPECT_EQ(Ed25519::fromBase64Exact<32>(" " + text + "\n"), pair.publicKey);

    struct Case {
        const char* text;
        std::optional<std::string> bytes;
    };
    // Space around a text is accepted above, but space inside one is refused here, as are short or
    // misplaced padding and the URL alphabet's '-' and '_'.
    const Case cases[] = {
        {"", std::nullopt},
        {"YWJj", "abc"},
        {"YWI=", "ab"},
        {"YQ==", "a"},
        {"YQ=", std::nullopt},
        {"Y=Q=", std::nullopt},
        {"YW J", std::nullopt},
        {"YW-_", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ed25519::fromBase64(c.text), c.bytes) << c.text;
    // Valid Base64, but it gives 3 bytes where 32 are asked for.
    EXPECT_FALSE(Ed25519::fromBase64Exact<32>("YWJj"));
}
