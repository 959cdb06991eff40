/*
 * Wraps libcrypto's raw-key Ed25519 calls and its base64 block functions. Keys are passed as plain
 * arrays, and each call builds its own key and context handles, which free themselves on every
 * return or throw, so no state is kept between calls. Verification reports trouble as false and
 * decoding as an empty optional, while signing and key generation throw.
 */
#include "kit/updates/Ed25519.h"

#include "base/Error.h"
#include "base/TextTrim.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace orvane::Ed25519 {
namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using KeyHandle = std::unique_ptr<EVP_PKEY, KeyFree>;
using ContextHandle = std::unique_ptr<EVP_MD_CTX, ContextFree>;

const unsigned char* bytes(std::string_view text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

} // namespace

bool verify(const PublicKey& key, std::string_view message, const Signature& signature)
{
    KeyHandle pkey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
    ContextHandle context(EVP_MD_CTX_new());
    if (!pkey || !context)
        return false;
    // The digest argument is null because Ed25519 does its own hashing; naming a digest makes the
    // initialisation fail.
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return false;
    // The result must be compared with 1: a mismatch gives 0, but other errors can be negative,
    // which would count as true in a plain test.
    return EVP_DigestVerify(context.get(), signature.data(), signature.size(), bytes(message), message.size())
        == 1;
}

Signature sign(const PrivateKey& key, std::string_view message)
{
    KeyHandle pkey(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
    ContextHandle context(EVP_MD_CTX_new());
    if (!pkey || !context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        throw base::Error("Ed25519: the private key is not usable");
    Signature signature{};
    // In and out: the call reads the room available and writes back the length used.
    size_t length = signature.size();
    if (EVP_DigestSign(context.get(), signature.data(), &length, bytes(message), message.size()) != 1
        || length != signature.size())
        throw base::Error("Ed25519: signing failed");
    return signature;
}

KeyPair generate()
{
    KeyPair pair{};
    // An Ed25519 private key is any 32 random bytes, so the seed is drawn directly and the public
    // key is derived from it below.
    if (RAND_bytes(pair.privateKey.data(), static_cast<int>(pair.privateKey.size())) != 1)
        throw base::Error("Ed25519: no random bytes");
    KeyHandle pkey(EVP_PKEY_new_raw_private_key(
        EVP_PKEY_ED25519, nullptr, pair.privateKey.data(), pair.privateKey.size()));
    size_t length = pair.publicKey.size();
    if (!pkey || EVP_PKEY_get_raw_public_key(pkey.get(), pair.publicKey.data(), &length) != 1)
        throw base::Error("Ed25519: cannot derive the public key");
    return pair;
}

std::string toBase64(std::string_view data)
{
    // Every started group of three bytes takes four characters, plus one for the terminating NUL
    // that EVP_EncodeBlock writes. For 32 bytes that is 4 * 11 + 1 = 45; the call returns 44, and
    // the resize drops the NUL.
    std::string text(4 * ((data.size() + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(
        reinterpret_cast<unsigned char*>(text.data()), bytes(data), static_cast<int>(data.size()));
    text.resize(static_cast<size_t>(written));
    return text;
}

std::optional<std::string> fromBase64(std::string_view text)
{
    text = base::trimmedSpaces(text);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    // Empty text counts as a failure, not as zero bytes, and unpadded base64 is refused.
    if (text.empty() || text.size() % 4 != 0)
        return std::nullopt;
    // EVP_DecodeBlock skips some white space at the ends by itself, so the alphabet is checked
    // first; a space or line break within the text is refused.
    for (char c : text) {
        const bool valid = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || c == '+' || c == '/' || c == '=';
        if (!valid)
            return std::nullopt;
    }
    std::string data(text.size() / 4 * 3, '\0');
    const int written = EVP_DecodeBlock(
        reinterpret_cast<unsigned char*>(data.data()), bytes(text), static_cast<int>(text.size()));
    if (written < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts padding as zero bytes.
    size_t padding = 0;
    if (text.back() == '=')
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    // Padding may stand only in the last one or two places. "A===" has padding 2 but its first '='
    // at index 1, before 4 - 2, so it is refused; with no '=' at all, find returns npos and the
    // test passes.
    if (text.find('=') < text.size() - padding)
        return std::nullopt;
    // 44 characters with one '=' decode to 33 bytes, leaving 32.
    data.resize(static_cast<size_t>(written) - padding);
    return data;
}

} // namespace orvane::Ed25519
