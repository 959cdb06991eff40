#pragma once

#include "app/textio/Clipboard.h"
#include "platform/qt/QtPasteboard.h"

#include <gtest/gtest.h>

#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/Requirement.h"

#include <functional>
#include <string>

namespace test {

// This process's real clipboard on the private display. The copy and paste shortcuts reach no
// program: they call `onShortcut`, where a test plays the program that takes them.
class RealClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LEXORA_REQUIRE(!display().empty(), "Xvfb is not available");
        platform::installPasteboard(&board_);
        lexora::Clipboard::installKeyPoster({[this](uint16_t, uint64_t) {
                                                 if (onShortcut)
                                                     onShortcut();
                                             },
            [] { return lexora::Clipboard::Exchange::shortcuts; }});
    }
    void TearDown() override
    {
        lexora::Clipboard::installKeyPoster({});
        platform::installPasteboard(nullptr);
    }

    static const std::string& display() { return x11TestEnvironment().displayName(); }

    platform::QtPasteboard board_;
    std::function<void()> onShortcut;
};

} // namespace test
