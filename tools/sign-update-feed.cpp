// Signs an update feed for a release:
//   sign-update-feed --key PRIVATE_KEY_BASE64 feed.json       writes feed.json.sig
//   sign-update-feed --generate                               prints a new key pair
// The signature covers the file's exact bytes; publish both files side by side. The public key
// goes into the build setting LEXORA_UPDATE_PUBLIC_KEY.
#include "kit/updates/Ed25519.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace Ed25519 = orvane::Ed25519;

int main(int argc, char** argv)
{
    const std::string usage = "usage: sign-update-feed --key PRIVATE_KEY_BASE64 FEED.json | --generate\n";
    if (argc == 2 && std::string(argv[1]) == "--generate") {
        const auto pair = Ed25519::generate();
        std::cout << "private " << Ed25519::toBase64(pair.privateKey) << "\npublic  "
                  << Ed25519::toBase64(pair.publicKey) << '\n';
        return 0;
    }
    if (argc != 4 || std::string(argv[1]) != "--key") {
        std::cerr << usage;
        return 2;
    }
    const auto key = Ed25519::fromBase64Exact<32>(argv[2]);
    if (!key) {
        std::cerr << "the private key must be 32 bytes in base64\n";
        return 2;
    }
    std::ifstream in(argv[3], std::ios::binary);
    std::ostringstream feed;
    feed << in.rdbuf();
    if (!in) {
        std::cerr << argv[3] << ": cannot read it\n";
        return 1;
    }
    const std::string signaturePath = std::string(argv[3]) + ".sig";
    std::ofstream out(signaturePath, std::ios::binary | std::ios::trunc);
    out << Ed25519::toBase64(Ed25519::sign(*key, feed.str())) << '\n';
    out.close();
    if (!out) {
        std::cerr << signaturePath << ": cannot write it\n";
        return 1;
    }
    std::cout << signaturePath << '\n';
    return 0;
}
