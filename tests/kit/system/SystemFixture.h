#pragma once

#include "platform/defaults/sim/MemoryUserDefaults.h"
#include "platform/permissions/sim/SimPrivacyAccess.h"
#include "tests/kit/diagnostics/LogFixture.h"

#include <string>
#include <vector>

namespace test {

// The log collected in memory, the virtual clock, simulated privacy access and in-memory
// user defaults.
class SystemTest : public LogTest {
protected:
    SystemTest()
    {
        platform::installPrivacyAccess(&access);
        platform::installUserDefaults(&defaults);
    }
    ~SystemTest() override
    {
        loop.drain();
        platform::installPrivacyAccess(nullptr);
        platform::installUserDefaults(nullptr);
    }

    // Messages written to the log so far, in order.
    static std::vector<std::string> logMessages()
    {
        std::vector<std::string> messages;
        for (const auto& entry : orvane::DiagnosticsTesting::unifiedLogEntries())
            messages.push_back(entry.message);
        return messages;
    }

    platform::sim::SimPrivacyAccess access;
    platform::sim::MemoryUserDefaults defaults;
};

} // namespace test
