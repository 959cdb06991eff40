/*
 * Fetches small texts into memory and archives to disk for the updater, checking each address
 * before it is requested and the size as bytes arrive. fetch() and download() both hand follow() a
 * callback that performs one request and first empties its own sink, so a redirect's body never
 * mixes with the final answer's. follow() returns the first answer outside 3xx, and
 * requireSuccess() then refuses it unless it succeeded.
 */
#include "kit/updates/UpdateTransfer.h"

#include "base/HttpClient.h"
#include "base/TransferError.h"
#include "kit/updates/UpdateError.h"
#include "kit/updates/UpdateFeed.h"

#include <QUrl>

#include <openssl/evp.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>

namespace orvane::UpdateTransfer {
namespace {

// The host is not examined here: an allowed address is https or loopback, so an allowed one with
// the http scheme must be loopback.
bool isLoopbackHttp(const std::string& url)
{
    return UpdateFeed::isAllowedAddress(url)
        && QUrl(QString::fromStdString(url)).scheme().toLower() == "http";
}

// Sends GET requests along the redirect chain; `send` performs one request.
base::HttpResponse follow(std::string url,
    const std::function<base::HttpResponse(const base::HttpRequest&)>& send, const Options& options)
{
    // `hop` counts the redirects already taken: with the limit at 5 there are at most six
    // requests, and a redirect in the sixth answer is refused.
    for (int hop = 0;; ++hop) {
        if (!UpdateFeed::isAllowedAddress(url))
            throw UpdateError("адрес обновления не защищён (нужен https)");
        base::HttpRequest request;
        request.url = url;
        request.idleTimeout = options.idleTimeout;
        request.connectTimeout = options.idleTimeout;
        base::HttpResponse response;
        try {
            response = send(request);
        } catch (const base::TransferError& error) {
            throw UpdateError(error.what());
        }
        if (response.status < 300 || response.status >= 400)
            return response;
        const auto location = response.header("Location");
        if (!location || hop >= kMaxRedirects)
            throw UpdateError("сервер обновлений ответил " + std::to_string(response.status));
        // Location may be relative: "/new/feed" keeps the scheme and host of the current address.
        const QUrl next = QUrl(QString::fromStdString(url)).resolved(QUrl(QString::fromStdString(*location)));
        const std::string nextURL = next.toString().toStdString();
        // An https address never leads to plain http; plain http stays on loopback.
        const bool allowed
            = UpdateFeed::isAllowedAddress(nextURL) && (!isLoopbackHttp(nextURL) || isLoopbackHttp(url));
        if (!allowed)
            throw UpdateError("адрес обновления не защищён (нужен https)");
        url = nextURL;
    }
}

void requireSuccess(const base::HttpResponse& response)
{
    if (!response.isSuccess())
        throw UpdateError("сервер обновлений ответил " + std::to_string(response.status));
}

struct DigestFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// High half of each byte first: 0xAF becomes "af". download() compares the text exactly, so the
// digits must stay lower-case.
std::string hex(const unsigned char* bytes, unsigned length)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned i = 0; i < length; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xF];
    }
    return text;
}

} // namespace

std::string fetch(const std::string& url, size_t maxBytes, std::stop_token stop, const Options& options)
{
    std::string body;
    const auto response = follow(
        url,
        [&](const base::HttpRequest& request) {
            // Every hop starts empty, so a redirect's own body does not use up `maxBytes` for the
            // next answer.
            body.clear();
            return base::HttpClient::sendStreaming(
                request,
                [&](std::string_view data) {
                    if (body.size() + data.size() > maxBytes)
                        throw UpdateError("ответ сервера обновлений слишком велик");
                    body.append(data);
                },
                stop);
        },
        options);
    requireSuccess(response);
    return body;
}

void download(const std::string& url, const std::filesystem::path& file, uint64_t length,
    const std::string& sha256, std::stop_token stop, const Options& options)
{
    std::unique_ptr<EVP_MD_CTX, DigestFree> digest(EVP_MD_CTX_new());
    std::ofstream out;
    uint64_t received = 0;
    // Runs before each request, so file, hash and count describe the same answer. On the first run
    // close() marks the unopened stream as failed; a successful open() clears that mark, so the
    // test sees only the new opening.
    auto restart = [&] {
        out.close();
        out.open(file, std::ios::binary | std::ios::trunc);
        if (!out || !digest || EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr) != 1)
            throw UpdateError("не удалось записать загрузку на диск");
        received = 0;
    };
    try {
        const auto response = follow(
            url,
            [&](const base::HttpRequest& request) {
                restart();
                return base::HttpClient::sendStreaming(
                    request,
                    [&](std::string_view data) {
                        // `received` never exceeds `length`, so the unsigned subtraction cannot
                        // wrap. With length 100 and 90 received, a chunk of 10 passes and one of
                        // 11 is refused before it is written.
                        if (data.size() > length - received)
                            throw UpdateError("загрузка больше, чем заявлено в ленте");
                        received += data.size();
                        out.write(data.data(), static_cast<std::streamsize>(data.size()));
                        EVP_DigestUpdate(digest.get(), data.data(), data.size());
                    },
                    stop);
            },
            options);
        requireSuccess(response);
        // Closing flushes the buffer, and a failed stream stays failed, so one test covers the
        // errors of all earlier writes too.
        out.close();
        if (!out)
            throw UpdateError("не удалось записать загрузку на диск");
        if (received != length)
            throw UpdateError("загрузка короче, чем заявлено в ленте");
        unsigned char hash[EVP_MAX_MD_SIZE];
        unsigned hashLength = 0;
        EVP_DigestFinal_ex(digest.get(), hash, &hashLength);
        if (hex(hash, hashLength) != sha256)
            throw UpdateError("контрольная сумма загрузки не сходится");
    } catch (...) {
        // Closed first because some systems refuse to remove an open file. The error-code overload
        // keeps a failed removal from replacing the exception rethrown below.
        out.close();
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        throw;
    }
}

std::string sha256Hex(std::string_view data)
{
    unsigned char hash[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_Digest(data.data(), data.size(), hash, &length, EVP_sha256(), nullptr);
    return hex(hash, length);
}

} // namespace orvane::UpdateTransfer
