#pragma once

#include <string>
#include <utility>
#include <vector>

namespace test {

// Forty capitalised words a person types, each with whether it is Russian: the switcher's test and
// its benchmark on a busy machine type the same ones.
inline const std::vector<std::pair<std::string, bool>>& fortyMixedCaseWords()
{
    static const std::vector<std::pair<std::string, bool>> words = {{"Привет", true}, {"This", false},
        {"Сначала", true}, {"World", false}, {"Потому", true}, {"Program", false}, {"Сегодня", true},
        {"Window", false}, {"Человек", true}, {"Country", false}, {"Правда", true}, {"Problem", false},
        {"Вопрос", true}, {"Question", false}, {"Машина", true}, {"Morning", false}, {"Деньги", true},
        {"Friend", false}, {"Погода", true}, {"Weather", false}, {"Москва", true}, {"Window", false},
        {"Книга", true}, {"Number", false}, {"Сейчас", true}, {"People", false}, {"Всегда", true},
        {"Little", false}, {"Думать", true}, {"Thanks", false}, {"Письмо", true}, {"Letter", false},
        {"Дорога", true}, {"Street", false}, {"Неделя", true}, {"Family", false}, {"Завтра", true},
        {"Tomorrow", false}, {"Новости", true}, {"Yesterday", false}};
    return words;
}

} // namespace test
