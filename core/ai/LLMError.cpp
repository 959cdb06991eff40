/*
 * Builds the providers' error values. Each factory goes through the private constructor, which
 * composes the user's sentence once and keeps kind, status and message for later questions.
 * `logKind`, `isState` and `isAnswer` are worked out from the kind, and the message never enters
 * the log tag.
 */
#include "core/ai/LLMError.h"

#include <utility>

namespace lexora {

namespace {

// Only `http` shows the status, and only `http`, `network` and `badResponse` show the message:
// status 500 with "boom" gives "Ошибка сервиса (500): boom". The other kinds have fixed sentences.
std::string describe(LLMError::Case kind, int status, const std::string& message)
{
    using Case = LLMError::Case;
    switch (kind) {
    case Case::http:
        return "Ошибка сервиса (" + std::to_string(status) + "): " + message;
    case Case::network:
        return "Нет связи с сервисом: " + message;
    case Case::badResponse:
        return "Непонятный ответ сервиса: " + message;
    case Case::missingKey:
        return "Не указан ключ API. Добавь его в Настройках → ИИ.";
    case Case::unauthorized:
        return "Ключ API не подошёл. Проверь его в Настройках → ИИ.";
    case Case::rateLimited:
        return "Слишком много запросов. Подожди немного и повтори.";
    case Case::overloaded:
        return "Сервис нейросети перегружен. Повтори через минуту.";
    case Case::refused:
        return "Нейросеть отказалась обрабатывать этот текст.";
    case Case::truncated:
        return "Ответ оборвался: текст слишком длинный.";
    }
    return {};
}

} // namespace

// The base class is initialized before the members, so `describe` reads `message` while it is
// still whole; the move into `message_` comes after.
LLMError::LLMError(Case kind, int status, std::string message)
    : base::Error(describe(kind, status, message)), kind_(kind), status_(status), message_(std::move(message))
{
}

LLMError LLMError::http(int status, std::string message) { return {Case::http, status, std::move(message)}; }
LLMError LLMError::network(std::string message) { return {Case::network, 0, std::move(message)}; }
LLMError LLMError::badResponse(std::string message) { return {Case::badResponse, 0, std::move(message)}; }
// From here on the kinds carry no status or message, so two errors of the same kind compare equal.
LLMError LLMError::missingKey() { return {Case::missingKey, 0, {}}; }
LLMError LLMError::unauthorized() { return {Case::unauthorized, 0, {}}; }
LLMError LLMError::rateLimited() { return {Case::rateLimited, 0, {}}; }
LLMError LLMError::overloaded() { return {Case::overloaded, 0, {}}; }
LLMError LLMError::refused() { return {Case::refused, 0, {}}; }
LLMError LLMError::truncated() { return {Case::truncated, 0, {}}; }

std::string LLMError::logKind() const
{
    switch (kind_) {
    case Case::http:
        return "http " + std::to_string(status_);
    case Case::network:
        return "network";
    case Case::badResponse:
        return "badResponse";
    case Case::missingKey:
        return "missingKey";
    case Case::unauthorized:
        return "unauthorized";
    case Case::rateLimited:
        return "rateLimited";
    case Case::overloaded:
        return "overloaded";
    case Case::refused:
        return "refused";
    case Case::truncated:
        return "truncated";
    }
    return {};
}

bool LLMError::isState() const
{
    switch (kind_) {
    case Case::network:
    case Case::missingKey:
    case Case::unauthorized:
    case Case::rateLimited:
    case Case::overloaded:
        return true;
    // Takes in `http`, `badResponse`, `refused` and `truncated`. The last two belong to
    // `isAnswer`; `http` and `badResponse` are in neither group.
    default:
        return false;
    }
}

bool LLMError::isAnswer() const { return kind_ == Case::refused || kind_ == Case::truncated; }

} // namespace lexora
