/*
 * Runs the signing program as a separate process and judges it by its exit code and by the
 * signature file it leaves beside the feed. Each row passes the private key in another way. Where
 * signing should succeed, the signature is read back and verified against the feed text with the
 * public key, so an exit code of 0 alone is not enough.
 */
#include "kit/updates/Ed25519.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

namespace {

// The signing tool beside the test executables, run through the shell for its redirections.
int signFeed(const std::string& arguments)
{
    // The path is relative, so the test must run in the folder that holds the tool. Output is
    // discarded; a row that needs standard input brings its own "<" in the arguments.
    const int status = std::system(("./sign-update-feed " + arguments + " >/dev/null 2>&1").c_str());
    // A tool ended by a signal has no exit code; -1 differs from 0 and so counts as a failure to
    // sign.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SignUpdateFeed, ReadsThePrivateKeyFromAFileOrStandardInputOnly)
{
    test::TempDir dir;
    const auto keys = orvane::Ed25519::generate();
    const std::string privateKey = orvane::Ed25519::toBase64(keys.privateKey);
    // The newline makes the file look like one saved by an editor or echo, and the tool has to
    // accept it.
    const auto keyFile = dir.write("private.key", privateKey + "\n");
    const std::string feed = R"({"serial":1,"items":[]})";
    const auto feedFile = dir.write("feed.json", feed);
    const std::string quoted = "'" + feedFile.string() + "'";

    struct Case {
        const char* name;
        std::string arguments;
        bool signs;
    };
    const Case cases[] = {
        {"key file", "--key-file '" + keyFile.string() + "' " + quoted, true},
        {"standard input", "--key-file - " + quoted + " < '" + keyFile.string() + "'", true},
        {"key on the command line", "--key " + privateKey + " " + quoted, false},
        {"missing key file", "--key-file '" + (dir / "none").string() + "' " + quoted, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A signature left by an earlier row would make a refusing row look as if it had signed.
        std::filesystem::remove(dir / "feed.json.sig");
        EXPECT_EQ(signFeed(c.arguments) == 0, c.signs);
        // Stops the test here on a mismatch, since the lines below read the file.
        ASSERT_EQ(std::filesystem::exists(dir / "feed.json.sig"), c.signs);
        if (!c.signs)
            continue;
        const auto signature = orvane::Ed25519::fromBase64Exact<64>(dir.read("feed.json.sig"));
        ASSERT_TRUE(signature);
        EXPECT_TRUE(orvane::Ed25519::verify(keys.publicKey, feed, *signature));
    }
}

} // namespace
