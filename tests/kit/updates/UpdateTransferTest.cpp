/*
 * Downloads from a local server and compares the failure sentence with the expected one, where an
 * empty sentence means success. The expected length and hash are passed in as a feed would give
 * them, and the server's replies are bent one way at a time: changed, shorter, longer, missing,
 * cut off or redirected. The last test covers fetch, which returns the body as a string under a
 * size limit instead of writing a file.
 */
#include "kit/updates/UpdateTransfer.h"

#include "kit/updates/UpdateError.h"
#include "tests/kit/updates/UpdateFixture.h"

#include <gtest/gtest.h>

namespace UpdateTransfer = orvane::UpdateTransfer;
using test::ServerReply;

namespace {

class UpdateTransferTest : public testing::Test {
protected:
    // The failure's sentence, or "" when the download was accepted.
    std::string download(const std::string& path, uint64_t length, const std::string& sha256)
    {
        // The server's URL goes in front of the path, so the first request is always to the
        // loopback host. Only UpdateError is turned into a sentence; another exception fails the
        // test.
        try {
            UpdateTransfer::download(server.url() + path, file, length, sha256, {}, options);
            return "";
        } catch (const orvane::UpdateError& error) {
            EXPECT_FALSE(std::filesystem::exists(file)) << "a refused download is removed";
            return error.what();
        }
    }

    test::LoopbackServer server;
    test::TempDir dir;
    std::filesystem::path file = dir / "download.tar.gz";
    UpdateTransfer::Options options{std::chrono::milliseconds(2000)};
    // The explicit length 18 is needed because the text holds a NUL, at which a plain conversion
    // would stop. It also counts the literal's closing NUL, so the archive has 18 + 100000 =
    // 100018 bytes.
    std::string archive = std::string("\x1f\x8b\r\n\0binary\r\nbody", 18) + std::string(100000, 'x');
};

TEST_F(UpdateTransferTest, StreamsTheBodyByteForByte)
{
    ServerReply reply = ServerReply::text(200, "", "application/gzip");
    reply.chunked = true;
    // The first cut falls between '\r' and '\n' and the second part holds the NUL, so code that
    // treats the body as lines or as a C string would lose bytes.
    reply.parts = {{archive.substr(0, 3)}, {archive.substr(3, 5)}, {archive.substr(8)}};
    server.on("GET", "/a.tar.gz", reply);
    EXPECT_EQ(download("/a.tar.gz", archive.size(), UpdateTransfer::sha256Hex(archive)), "");
    EXPECT_EQ(dir.read("download.tar.gz"), archive);
}

TEST_F(UpdateTransferTest, RefusesWhatTheFeedDoesNotVouchFor)
{
    std::string flipped = archive;
    // One bit of the padding changes and the length stays the same, so only the hash can reveal
    // it.
    flipped[100] ^= 0x04;
    server.on("GET", "/flipped", ServerReply::text(200, flipped));
    server.on("GET", "/short", ServerReply::text(200, archive.substr(0, archive.size() - 1)));
    server.on("GET", "/long", ServerReply::text(200, archive + "x"));
    server.on("GET", "/missing", ServerReply::text(404, "not found"));
    ServerReply cut = ServerReply::text(200, archive.substr(0, 1000));
    // The connection ends early here, unlike /short, which is a complete reply with one byte too
    // few.
    cut.cutOff = true;
    server.on("GET", "/cut", cut);

    const std::string hash = UpdateTransfer::sha256Hex(archive);
    EXPECT_EQ(download("/flipped", archive.size(), hash), "контрольная сумма загрузки не сходится");
    EXPECT_EQ(download("/short", archive.size(), hash), "загрузка короче, чем заявлено в ленте");
    EXPECT_EQ(download("/long", archive.size(), hash), "загрузка больше, чем заявлено в ленте");
    EXPECT_EQ(download("/missing", archive.size(), hash), "сервер обновлений ответил 404");
    // The wording depends on how the broken connection is noticed, so any failure will do.
    EXPECT_NE(download("/cut", archive.size(), hash), "");
}

TEST_F(UpdateTransferTest, FollowsRedirectsOnlyToAllowedAddresses)
{
    server.on("GET", "/a.tar.gz", ServerReply::text(200, archive));
    ServerReply hop = ServerReply::text(302, "");
    // A relative address, which has to be resolved against the server before it is checked and
    // followed.
    hop.headers.push_back({"Location", "/a.tar.gz"});
    server.on("GET", "/hop", hop);
    ServerReply away = ServerReply::text(302, "");
    // The target is checked at each hop: starting from an allowed address does not excuse plain
    // http to another host.
    away.headers.push_back({"Location", "http://example.org/a.tar.gz"});
    server.on("GET", "/away", away);
    ServerReply loop = ServerReply::text(302, "");
    // Points back to itself. Following has to stop at some hop, and the 302 then counts as the
    // final answer and is reported like any other bad status.
    loop.headers.push_back({"Location", "/loop"});
    server.on("GET", "/loop", loop);

    EXPECT_EQ(download("/hop", archive.size(), UpdateTransfer::sha256Hex(archive)), "");
    EXPECT_EQ(download("/away", archive.size(), UpdateTransfer::sha256Hex(archive)),
        "адрес обновления не защищён (нужен https)");
    EXPECT_EQ(download("/loop", archive.size(), UpdateTransfer::sha256Hex(archive)),
        "сервер обновлений ответил 302");
}

TEST_F(UpdateTransferTest, FetchCapsTheBody)
{
    // 2000 spaces and "{}" make 2002 bytes: under the limit of 4096 they come back whole, and over
    // the limit of 1000 they cause an exception rather than a shortened text.
    std::string feed(2002, ' ');
    feed.replace(2000, 2, "{}");
    server.on("GET", "/feed.json", ServerReply::json(200, feed));
    EXPECT_EQ(UpdateTransfer::fetch(server.url() + "/feed.json", 4096, {}, options).size(), 2002u);
    EXPECT_THROW(UpdateTransfer::fetch(server.url() + "/feed.json", 1000, {}, options), orvane::UpdateError);
    EXPECT_THROW(
        UpdateTransfer::fetch("http://example.org/feed.json", 1000, {}, options), orvane::UpdateError);
}

} // namespace
