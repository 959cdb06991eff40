#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// Detached Ed25519 signatures over OpenSSL's libcrypto, and the base64 form keys and signatures
// travel in (build settings, the feed's signature file, the signing tool's key file).
namespace Ed25519 {

using PublicKey = std::array<uint8_t, 32>;
using PrivateKey = std::array<uint8_t, 32>; // the seed
using Signature = std::array<uint8_t, 64>;

struct KeyPair {
    PublicKey publicKey;
    PrivateKey privateKey;
};

// Whether `signature` signs exactly `message` under `key`.
bool verify(const PublicKey& key, std::string_view message, const Signature& signature);
// Throws base::Error when libcrypto refuses the key.
Signature sign(const PrivateKey& key, std::string_view message);
KeyPair generate();

// Standard base64 with padding; surrounding whitespace is ignored when decoding. None unless
// the text decodes to exactly N bytes.
std::string toBase64(std::string_view bytes);
std::optional<std::string> fromBase64(std::string_view text);
template <size_t N> std::optional<std::array<uint8_t, N>> fromBase64Exact(std::string_view text)
{
    auto bytes = fromBase64(text);
    if (!bytes || bytes->size() != N)
        return std::nullopt;
    std::array<uint8_t, N> result{};
    for (size_t i = 0; i < N; ++i)
        result[i] = static_cast<uint8_t>((*bytes)[i]);
    return result;
}
template <size_t N> std::string toBase64(const std::array<uint8_t, N>& bytes)
{
    return toBase64(std::string_view(reinterpret_cast<const char*>(bytes.data()), N));
}

} // namespace Ed25519
} // namespace orvane
