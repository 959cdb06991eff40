// Signs an update feed for a release:
//   sign-update-feed --key-file PRIVATE_KEY_FILE feed.json    writes feed.json.sig
//   sign-update-feed --key-file - feed.json < PRIVATE_KEY_FILE (the key on standard input)
//   sign-update-feed --generate                               prints a new key pair
// The key file holds the base64 private key. It is never taken from the command line, where any
// user on the machine could read it in the process list. The signature covers the feed's exact
// bytes; publish both files side by side. The public key goes into the build setting
// LEXORA_UPDATE_PUBLIC_KEY.
#include "base/Json.h"
#include "kit/updates/Ed25519.h"

#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

namespace Ed25519 = orvane::Ed25519;

namespace {

std::string readAll(std::istream& in)
{
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<std::string> readKey(const std::string& source)
{
    if (source == "-")
        return readAll(std::cin);
    std::ifstream in(source, std::ios::binary);
    if (!in)
        return std::nullopt;
    return readAll(in);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string usage
        = "usage: sign-update-feed --key-file PRIVATE_KEY_FILE|- FEED.json | --generate\n";
    if (argc == 2 && std::string(argv[1]) == "--generate") {
        const auto pair = Ed25519::generate();
        std::cout << "private " << Ed25519::toBase64(pair.privateKey) << "\npublic  "
                  << Ed25519::toBase64(pair.publicKey) << '\n';
        return 0;
    }
    if (argc != 4 || std::string(argv[1]) != "--key-file") {
        std::cerr << usage;
        return 2;
    }
    const auto text = readKey(argv[2]);
    if (!text) {
        std::cerr << argv[2] << ": cannot read it\n";
        return 1;
    }
    const auto key = Ed25519::fromBase64Exact<32>(*text);
    if (!key) {
        std::cerr << "the private key must be 32 bytes in base64\n";
        return 2;
    }
    std::ifstream in(argv[3], std::ios::binary);
    const std::string feed = readAll(in);
    if (!in) {
        std::cerr << argv[3] << ": cannot read it\n";
        return 1;
    }
    const std::string signaturePath = std::string(argv[3]) + ".sig";
    std::ofstream out(signaturePath, std::ios::binary | std::ios::trunc);
    out << Ed25519::toBase64(Ed25519::sign(*key, feed)) << '\n';
    out.close();
    if (!out) {
        std::cerr << signaturePath << ": cannot write it\n";
        return 1;
    }
    std::cout << signaturePath << '\n';
    return 0;
}
