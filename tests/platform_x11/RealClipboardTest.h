#pragma once

#include "app/textio/Clipboard.h"
#include "platform/pasteboard/X11SelectionReader.h"
#include "platform/qt/QtPasteboard.h"

#include <gtest/gtest.h>

#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/Requirement.h"

#include <chrono>
#include <functional>
#include <future>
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

    // The clipboard's text as another program reads it; this process serves meanwhile.
    static std::string textFromOutside()
    {
        auto reading = std::async(std::launch::async, [] {
            platform::X11SelectionReader reader(display());
            return reader.readTypes(
                {platform::Pasteboard::kTextType}, {std::chrono::seconds(60), platform::X11SelectionReader::kSizeCapBytes});
        });
        test::spinUntil([&] { return reading.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 90);
        platform::PasteboardSnapshot snapshot = reading.get();
        if (snapshot.items.empty() || !snapshot.items[0].count(platform::Pasteboard::kTextType))
            return snapshot.missing;
        return snapshot.items[0].at(platform::Pasteboard::kTextType);
    }

    platform::QtPasteboard board_;
    std::function<void()> onShortcut;
};

} // namespace test
