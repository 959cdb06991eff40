#pragma once

#include <chrono>
#include <string>

namespace lexora {

// What the template variables stand for in one run.
struct TemplateContext {
    std::string selection; // as captured, untrimmed; empty when nothing was selected
    std::string clipboard; // as captured, untrimmed; empty when none
    std::string appName;   // the front application
    std::string language;  // the main language's English name ("Russian")
    std::string language2; // the second language's English name
    std::chrono::system_clock::time_point now; // what "{Дата}" and "{Время}" show

    bool operator==(const TemplateContext&) const = default;
};

} // namespace lexora
