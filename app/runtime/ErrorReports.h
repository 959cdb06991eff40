#pragma once

#include "kit/diagnostics/ErrorReporter.h"

#include <exception>
#include <functional>

namespace lexora {

class AppModel;

// What error reports tell of the application's state: permission flags, whether a key exists,
// the chosen model, the switcher flag, the panel position setting and two counts; nothing the
// user wrote.
namespace ErrorReports {

// Makes the reporter read the state of `model` at each send, while the model exists (empty
// facts afterwards). `switcherEnabled` tells whether the layout switcher is on. Main thread.
void describe(AppModel& model, std::function<bool()> switcherEnabled);

} // namespace ErrorReports

// Which failures of an AI request are worth a report: refused or cut-off answers never; the
// connection, the key, the quota and the on-device model once per launch; the rest always.
orvane::ErrorReporter::Policy reportPolicy(const std::exception& error);

} // namespace lexora
