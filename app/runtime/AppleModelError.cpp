/*
 * Builds the on-device model's errors through named factories, since the constructor is private.
 * Two have fixed sentences, while `unavailable` takes its text from the caller.
 */
#include "app/runtime/AppleModelError.h"

namespace lexora {

AppleModelError::AppleModelError(Case kind, std::string reason, std::string description)
    : base::Error(std::move(description)), kind_(kind), reason_(std::move(reason))
{
}

AppleModelError AppleModelError::unavailable(std::string reason)
{
    // Copied before `reason` is moved from, because the same sentence serves as both reason and
    // description.
    std::string description = reason;
    return {Case::unavailable, std::move(reason), std::move(description)};
}

AppleModelError AppleModelError::tooLong()
{
    return {Case::tooLong, {}, "Текст слишком длинный для модели на устройстве. Выбери Claude для этого действия."};
}

AppleModelError AppleModelError::language() { return {Case::language, {}, "Модель на устройстве не работает с этим языком."}; }

} // namespace lexora
