/*
 * Turns a curl result code into an error with two texts: a short Russian message for the base
 * class, and a log line with the numeric code, curl's wording and the caller's detail. Both are
 * built from values stored at construction.
 */
#include "base/TransferError.h"

#include "base/CurlLibrary.h"


namespace base {

TransferError::TransferError(int curlCode, std::string detail)
    : Error(describe(curlCode))
    , curlCode_(curlCode)
    , detail_(std::move(detail))
{
    // curl's text is copied now: the library may be closed by the time the error is logged.
    CurlLease lease;
    curlText_ = curl().easy_strerror(static_cast<CURLcode>(curlCode));
}

bool TransferError::isTimeout() const { return curlCode_ == CURLE_OPERATION_TIMEDOUT; }

std::string TransferError::logDescription() const
{
    std::string text = "curl error " + std::to_string(curlCode_) + " (" + curlText_ + ")";
    // Without a detail the line ends at the bracket, as in "curl error 28 (Timeout was reached)".
    if (!detail_.empty())
        text += ": " + detail_;
    return text;
}

std::string TransferError::describe(int curlCode)
{
    switch (curlCode) {
    case CURLE_COULDNT_CONNECT:
        return "Не удалось подключиться к серверу";
    case CURLE_COULDNT_RESOLVE_HOST:
        return "Не удалось найти сервер";
    case CURLE_OPERATION_TIMEDOUT:
        return "Сервер не отвечает";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
        return "Не удалось установить защищённое соединение";
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return "Соединение прервалось";
    case CURLE_SEND_ERROR:
        return "Не удалось отправить запрос";
    // Codes not listed, such as CURLE_URL_MALFORMAT, get this general message; the log line still
    // tells them apart.
    default:
        return "Ошибка сети";
    }
}

} // namespace base
