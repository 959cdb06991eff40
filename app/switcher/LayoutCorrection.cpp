/*
 * Joins the texts of a correction's keys, in their order, into the original and replacement
 * strings; no keys give an empty string.
 */
#include "app/switcher/LayoutCorrection.h"

namespace lexora {
namespace {

std::string joined(const std::vector<TypedKey>& keys)
{
    std::string text;
    for (const TypedKey& key : keys)
        text += key.text;
    return text;
}

} // namespace

std::string LayoutCorrection::originalText() const { return joined(original); }
std::string LayoutCorrection::replacementText() const { return joined(replacement); }

} // namespace lexora
