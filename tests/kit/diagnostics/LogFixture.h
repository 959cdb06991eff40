/*
 * Gives log tests their own folder and starting state, and reads back what was logged. The folder
 * member outlives the destructor body, so the last flush still runs before it is destroyed.
 */
#pragma once

#include "kit/diagnostics/DiagnosticsTesting.h"
#include "kit/diagnostics/Log.h"
#include "tests/support/MainLoopFixture.h"
#include "tests/support/TempDir.h"

#include <fstream>
#include <sstream>
#include <string>

namespace test {

// A fresh log folder, the journal collected in memory, the reporter forgotten.
class LogTest : public MainLoopTest {
protected:
    LogTest()
    {
        orvane::DiagnosticsTesting::resetDiagnostics();
        orvane::DiagnosticsTesting::useLogDirectory(dir.path());
        orvane::DiagnosticsTesting::setClock(nullptr);
        orvane::DiagnosticsTesting::captureUnifiedLog(true);
        orvane::DiagnosticsTesting::clearUnifiedLog();
    }
    ~LogTest() override
    {
        orvane::DiagnosticsTesting::resetDiagnostics();
        orvane::DiagnosticsTesting::setClock(nullptr);
        orvane::Log::flush();
    }

    // A file that cannot be opened reads as an empty string, just like an empty one.
    static std::string readAll(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Flushes first, so that lines logged just before are in the file when it is read.
    std::string logText()
    {
        orvane::Log::flush();
        return readAll(orvane::Log::fileURL());
    }

    TempDir dir;
};

} // namespace test
