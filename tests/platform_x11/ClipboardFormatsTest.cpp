#include "app/textio/Clipboard.h"
#include "kit/diagnostics/Log.h"
#include "platform/pasteboard/X11SelectionReader.h"
#include "platform/qt/QtPasteboard.h"

#include <gtest/gtest.h>

#include "tests/platform_x11/ClipboardOwnerText.h"
#include "tests/platform_x11/QtCatchUp.h"
#include "tests/platform_x11/RealClipboardTest.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/Requirement.h"
#include "tests/support/TempDir.h"

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <future>
#include <set>

using platform::Pasteboard;
using platform::PasteboardForm;
using platform::PasteboardSnapshot;
using platform::X11SelectionReader;
using namespace std::chrono_literals;

namespace {

constexpr const char* kPasted = "вставленный текст";

// Owners whose data is not plain UTF-8 text in 8-bit units: each must be read, and put back after a
// paste, with its own target, type, unit and bytes.
struct Owner {
    const char* name;
    // xclip's -t, or the test owner's mode when `xclipTarget` is empty.
    const char* xclipTarget;
    const char* ownerMode;
    std::string bytes;
    // Where the snapshot keeps it, and how it came.
    std::string type;
    PasteboardForm form;
};

std::string integers(std::initializer_list<uint32_t> values)
{
    std::string bytes(values.size() * 4, '\0');
    size_t at = 0;
    for (uint32_t value : values) {
        std::memcpy(bytes.data() + at, &value, 4);
        at += 4;
    }
    return bytes;
}

// Every byte value but the control characters, over and over: more than one chunk of a transfer.
std::string latin1Text(size_t bytes)
{
    std::string text(bytes, ' ');
    for (size_t i = 0; i < bytes; ++i)
        text[i] = char(0x20 + i % 0xE0);
    return text;
}

const std::vector<Owner>& owners()
{
    static const std::vector<Owner> list = {
        {"xclip -t STRING", "STRING", "", "Gr\xfc\xdf" "e aus K\xf6ln\n", "STRING", {"STRING", "STRING", 8}},
        {"xclip -t STRING, 1 MB", "STRING", "", latin1Text(1'000'003), "STRING", {"STRING", "STRING", 8}},
        {"xclip -t UTF8_STRING, not valid UTF-8", "UTF8_STRING", "", "A\xff\xfe" "B" + std::string(5000, '\x80'),
            Pasteboard::kTextType, {"UTF8_STRING", "UTF8_STRING", 8}},
        {"UTF8_STRING answered as INTEGER", "", "integer", integers({1, 2, 3}), Pasteboard::kTextType,
            {"UTF8_STRING", "INTEGER", 32}},
    };
    return list;
}

std::set<std::string> typesOf(const platform::PasteboardItem& item)
{
    std::set<std::string> types;
    for (const auto& [type, bytes] : item)
        types.insert(type);
    return types;
}

class ClipboardFormatsTest : public test::RealClipboardTest {
protected:
    void SetUp() override
    {
        RealClipboardTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        LEXORA_REQUIRE(::access("/usr/bin/xclip", X_OK) == 0, "xclip is not installed (scripts/setup)");
    }

    // The owner takes the clipboard; waits until this process knows, and its clock is past the
    // owner's.
    std::unique_ptr<test::ChildProcess> own(const Owner& owner)
    {
        int64_t before = board_.changeCount();
        std::unique_ptr<test::ChildProcess> program;
        if (*owner.xclipTarget) {
            std::filesystem::path file = files_.write("clipboard", owner.bytes);
            program = std::make_unique<test::ChildProcess>("/bin/sh", std::vector<std::string>{});
            program->send(std::string("exec xclip -selection clipboard -quiet -t ") + owner.xclipTarget + " -i "
                + file.string() + " 2>&1");
            EXPECT_EQ(program->readLine(30), "Waiting for selection requests, Control-C to quit");
        } else {
            program = std::make_unique<test::ChildProcess>("./clipboard_owner", std::vector<std::string>{});
            program->send(std::string("own ") + std::to_string(owner.bytes.size()) + " " + owner.ownerMode + " 0");
            EXPECT_EQ(program->readLine(30), "owned");
        }
        EXPECT_TRUE(test::spinUntil([&] { return board_.changeCount() != before; }, 30));
        EXPECT_TRUE(test::catchUpWithXServer());
        return program;
    }

    // The clipboard as another program reads it, with time to spare; this process's event loop
    // runs meanwhile, so that it can serve what it holds itself.
    static PasteboardSnapshot fromOutside()
    {
        auto reading = std::async(std::launch::async, [] {
            return X11SelectionReader(display()).read({30s, X11SelectionReader::kSizeCapBytes});
        });
        test::spinUntil([&] { return reading.wait_for(0s) == std::future_status::ready; }, 60);
        return reading.get();
    }

    // The snapshot holds the owner's data as it came, and nothing else.
    static void expectAsOffered(const PasteboardSnapshot& snapshot, const Owner& owner)
    {
        EXPECT_TRUE(snapshot.complete()) << snapshot.missing;
        ASSERT_EQ(snapshot.items.size(), 1u);
        const platform::PasteboardItem& item = snapshot.items[0];
        EXPECT_EQ(typesOf(item), std::set<std::string>{owner.type});
        auto bytes = item.find(owner.type);
        ASSERT_NE(bytes, item.end());
        EXPECT_TRUE(bytes->second == owner.bytes)
            << bytes->second.size() << " bytes of " << owner.bytes.size() << ": " << bytes->second.substr(0, 40);
        auto form = snapshot.forms.find(owner.type);
        ASSERT_NE(form, snapshot.forms.end());
        EXPECT_EQ(form->second.target, owner.form.target);
        EXPECT_EQ(form->second.type, owner.form.type);
        EXPECT_EQ(form->second.format, owner.form.format);
    }

    test::TempDir files_;
};

} // namespace

TEST_F(ClipboardFormatsTest, TheReaderTakesEachFormatAsItCame)
{
    for (const Owner& owner : owners()) {
        SCOPED_TRACE(owner.name);
        auto program = own(owner);
        expectAsOffered(X11SelectionReader(display()).read(), owner);
    }
}

// A paste into a program that takes the text, then the user's clipboard back: the same targets,
// each with the owner's type, unit and bytes, and no other data. A second paste finds that
// clipboard held by this process, and puts it back the same.
TEST_F(ClipboardFormatsTest, APastePutsEachFormatBackAsItCame)
{
    test::ChildProcess front("./accessible_helper", {"QT_QPA_PLATFORM=xcb"});
    LEXORA_REQUIRE(front.readLine().starts_with("ready "), "the helper did not start");
    onShortcut = [&] { front.send("paste-late 0"); };
    for (const Owner& owner : owners()) {
        SCOPED_TRACE(owner.name);
        auto program = own(owner);
        for (int paste = 1; paste <= 2; ++paste) {
            SCOPED_TRACE(paste);
            bool done = false;
            lexora::Clipboard::paste(kPasted, std::nullopt, [&] { done = true; });
            EXPECT_EQ(front.readLine(30), std::string("pasted ").append(kPasted));
            ASSERT_TRUE(test::spinUntil([&] { return done; }, 30));
            expectAsOffered(fromOutside(), owner);
        }
    }
}

// A format the owner offers and then refuses to hand over cannot come back: the rest does, and the
// log names it.
TEST_F(ClipboardFormatsTest, AFormatTheOwnerWithholdsIsNamedInTheLog)
{
    test::ChildProcess program("./clipboard_owner", {});
    int64_t before = board_.changeCount();
    program.send("own 100 refuse 0");
    ASSERT_EQ(program.readLine(30), "owned");
    ASSERT_TRUE(test::spinUntil([&] { return board_.changeCount() != before; }, 30));
    ASSERT_TRUE(test::catchUpWithXServer());
    bool done = false;
    lexora::Clipboard::paste(kPasted, std::nullopt, [&] { done = true; });
    ASSERT_TRUE(test::spinUntil([&] { return done; }, 30));
    PasteboardSnapshot now = fromOutside();
    ASSERT_EQ(now.items.size(), 1u);
    EXPECT_EQ(now.items[0][Pasteboard::kTextType], test::clipboardOwnerText(100));
    EXPECT_FALSE(now.items[0].count(Pasteboard::kHtmlType));
    std::string line = orvane::Log::tail(2).value_or("");
    EXPECT_NE(line.find("Буфер обмена восстановлен без форматов, которые владелец не отдал: text/html"),
        std::string::npos)
        << line;
}

// An owner that dies in the middle of a transfer in chunks, during the paste's own read or during a
// read just before it (a snippet reads the clipboard for its text first): the clipboard keeps the
// pasted text rather than being left without an owner, and the log names the format that broke off.
TEST_F(ClipboardFormatsTest, AnOwnerThatDiesMidTransferLeavesThePastedTextAndIsLogged)
{
    for (bool readBefore : {false, true}) {
        SCOPED_TRACE(readBefore ? "read before the paste" : "read by the paste");
        auto program = std::make_unique<test::ChildProcess>("./clipboard_owner", std::vector<std::string>{});
        int64_t before = board_.changeCount();
        program->send("own 1048576 die 0");
        ASSERT_EQ(program->readLine(30), "owned");
        ASSERT_TRUE(test::spinUntil([&] { return board_.changeCount() != before; }, 30));
        ASSERT_TRUE(test::catchUpWithXServer());
        if (readBefore) {
            EXPECT_FALSE(lexora::Clipboard::string());
            EXPECT_TRUE(program->exitCode(30)) << "the owner did not die during the read";
            // As while a snippet's keyword is erased: this process learns that the owner is gone.
            before = board_.changeCount();
            EXPECT_TRUE(test::spinUntil([&] { return board_.changeCount() != before; }, 30));
        }
        orvane::Log::flush();
        std::string logBefore = orvane::Log::tail(2).value_or("");
        bool done = false;
        lexora::Clipboard::paste(kPasted, std::nullopt, [&] { done = true; });
        ASSERT_TRUE(test::spinUntil([&] { return done; }, 30));
        PasteboardSnapshot now = fromOutside();
        ASSERT_EQ(now.items.size(), 1u) << "the clipboard has no owner";
        EXPECT_EQ(now.items[0][Pasteboard::kTextType], kPasted);
        orvane::Log::flush();
        std::string line = orvane::Log::tail(2).value_or("");
        EXPECT_NE(line, logBefore);
        EXPECT_NE(line.find("Буфер обмена оставлен как есть"), std::string::npos) << line;
        EXPECT_NE(line.find("UTF8_STRING"), std::string::npos) << line;
    }
}
