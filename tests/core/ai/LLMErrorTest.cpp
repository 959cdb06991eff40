/*
 * Fixes what each kind of LLMError says to the user, what it writes to the log, and how it is
 * classed. One table holds a row per kind, with extra rows for payloads, and each row is compared
 * with all the accessors. The other tests cover equality and catching the error through its base
 * class.
 */
#include "core/ai/LLMError.h"

#include <gtest/gtest.h>

using lexora::LLMError;

TEST(LLMError, DescriptionsAndTags)
{
    // Holds the message for the user, the short log tag and the two class flags expected of one
    // error.
    struct Case {
        LLMError error;
        std::string description;
        std::string tag;
        bool isState;
        bool isAnswer;
    };
    // The log tag keeps the HTTP status but leaves out the message, so text from the service does
    // not reach the log that way. An empty message still leaves the colon and space at the end of
    // the description. No row sets both flags, and the http and badResponse rows set neither.
    const std::vector<Case> cases = {
        {LLMError::http(500, ""), "Ошибка сервиса (500): ", "http 500", false, false},
        {LLMError::http(404, "not found"), "Ошибка сервиса (404): not found", "http 404", false, false},
        {LLMError::network(""), "Нет связи с сервисом: ", "network", true, false},
        {LLMError::network("timeout"), "Нет связи с сервисом: timeout", "network", true, false},
        {LLMError::badResponse("x"), "Непонятный ответ сервиса: x", "badResponse", false, false},
        {LLMError::missingKey(), "Не указан ключ API. Добавь его в Настройках → ИИ.", "missingKey", true, false},
        {LLMError::unauthorized(), "Ключ API не подошёл. Проверь его в Настройках → ИИ.", "unauthorized", true, false},
        {LLMError::rateLimited(), "Слишком много запросов. Подожди немного и повтори.", "rateLimited", true, false},
        {LLMError::overloaded(), "Сервис нейросети перегружен. Повтори через минуту.", "overloaded", true, false},
        {LLMError::refused(), "Нейросеть отказалась обрабатывать этот текст.", "refused", false, true},
        {LLMError::truncated(), "Ответ оборвался: текст слишком длинный.", "truncated", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // One side is a std::string, so the characters are compared and not the pointers.
        EXPECT_EQ(c.error.what(), c.description);
        EXPECT_EQ(c.error.errorDescription(), c.description);
        EXPECT_EQ(c.error.logKind(), c.tag);
        EXPECT_EQ(c.error.logDescription(), c.tag);
        EXPECT_EQ(c.error.isState(), c.isState);
        EXPECT_EQ(c.error.isAnswer(), c.isAnswer);
    }
}

TEST(LLMError, EqualityComparesCaseAndPayload)
{
    EXPECT_EQ(LLMError::http(404, "a"), LLMError::http(404, "a"));
    EXPECT_NE(LLMError::http(404, "a"), LLMError::http(404, "b"));
    EXPECT_NE(LLMError::http(404, "a"), LLMError::http(405, "a"));
    // The same payload under another kind is still a different error.
    EXPECT_NE(LLMError::network("a"), LLMError::badResponse("a"));
    EXPECT_EQ(LLMError::missingKey(), LLMError::missingKey());
    // Empty payloads and a zero status leave the kind as the only thing that can tell these errors
    // from missingKey.
    for (const LLMError& other : {LLMError::http(0, ""), LLMError::network(""), LLMError::badResponse(""),
                                  LLMError::unauthorized(), LLMError::rateLimited(), LLMError::overloaded(),
                                  LLMError::refused(), LLMError::truncated()})
        EXPECT_NE(LLMError::missingKey(), other) << other.logKind();
}

TEST(LLMError, IsABaseError)
{
    // Caught by reference, so the thrown object is not sliced down to its base, and code that
    // knows only base::Error still gets the right tag.
    try {
        throw LLMError::unauthorized();
    } catch (const base::Error& error) {
        EXPECT_EQ(error.logDescription(), "unauthorized");
    }
}
