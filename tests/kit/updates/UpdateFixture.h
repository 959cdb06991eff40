#pragma once

#include "kit/updates/Ed25519.h"
#include "kit/updates/UpdateFeed.h"
#include "kit/updates/UpdateTransfer.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <string>

namespace test {

inline std::string feedItem(const std::string& version, const std::string& archiveURL,
    const std::string& archive, const std::string& releasePage = "https://example.org/release")
{
    return R"({"version":")" + version + R"(","archive":")" + archiveURL + R"(","length":)"
        + std::to_string(archive.size()) + R"(,"sha256":")" + orvane::UpdateTransfer::sha256Hex(archive)
        + R"(","releasePage":")" + releasePage + R"(","notes":"Новое"})";
}

inline std::string feedText(int serial, const std::string& items)
{
    return R"({"serial":)" + std::to_string(serial) + R"(,"items":[)" + items + "]}";
}

// Serves a feed at /feed.json with its signature beside it.
inline void serveSignedFeed(
    LoopbackServer& server, const orvane::Ed25519::KeyPair& keys, const std::string& feed)
{
    server.on("GET", "/feed.json", ServerReply::json(200, feed));
    server.on("GET", "/feed.json.sig",
        ServerReply::text(
            200, orvane::Ed25519::toBase64(orvane::Ed25519::sign(keys.privateKey, feed)) + "\n"));
}

// A folder laid out like an unpacked release archive: the marker, bin/lexora and a version file.
inline std::filesystem::path makeRelease(
    const TempDir& dir, const std::string& name, const std::string& version)
{
    dir.write(name + "/lexora-release", "");
    dir.write(name + "/bin/lexora", "#!/bin/sh\n");
    dir.write(name + "/bin/Lexora.bundle/VERSION", version);
    std::filesystem::permissions(dir / (name + "/bin/lexora"), std::filesystem::perms::owner_all);
    return dir / name;
}

// The .tar.gz of a release folder, with the folder at its top as cpack lays it out.
inline std::string packRelease(const TempDir& dir, const std::string& name)
{
    const auto archive = dir / (name + ".tar.gz");
    const std::string command
        = "tar -czf '" + archive.string() + "' -C '" + dir.path().string() + "' '" + name + "'";
    if (std::system(command.c_str()) != 0)
        return {};
    return dir.read(name + ".tar.gz");
}

} // namespace test
