/*
 * Checks how home folders in text become ~ and what is removed from a report event. The first
 * tests pass strings straight to the path replacement, with the usual locations, with a given list
 * of homes and with the real ones. The later tests pass whole events or single breadcrumbs through
 * the reporter's scrubbing, which must apply the same replacement deep inside nested parts, drop
 * personal fields and shorten long texts. Apart from the real home folders, the inputs are fixed,
 * so the expected results are exact.
 */
#include "base/Text.h"
#include "kit/diagnostics/ErrorReporter.h"
#include "kit/diagnostics/Log.h"
#include "kit/diagnostics/ReportEvent.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace Log = orvane::Log;
using orvane::ReportEvent;

namespace {

TEST(Redaction, UserPaths)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    // The whole user name goes with its parent folder, and the rest of the path stays. Shared is
    // kept only as a complete name, so SharedStuff is replaced like a user's folder. In the same
    // way /root needs a boundary after it, which /rootfs lacks, and /home must be a complete
    // component, unlike /homestead.
    const Case cases[] = {
        {"/Users/anna/Documents/x.txt", "~/Documents/x.txt"},
        {"/Users/Shared/report.txt", "/Users/Shared/report.txt"},
        {"see /Users/Shared and more", "see /Users/Shared and more"},
        {"/Users/SharedStuff/a", "~/a"},
        {"it ends with /Users/bob", "it ends with ~"},
        {"nothing to see", "nothing to see"},
        {"/home/anna/.config/Lexora", "~/.config/Lexora"},
        {"/home/анна/файл и /home/bob", "~/файл и ~"},
        {"/root/.local/state", "~/.local/state"},
        {"/root", "~"},
        {"/rootfs/x and /homestead/y", "/rootfs/x and /homestead/y"},
        {"a:/Users/anna b:/home/anna", "a:~ b:~"},
        // The name ends where user names end: what follows stays.
        {"open /home/alice\" failed", "open ~\" failed"},
        {"cannot open '/home/alice'", "cannot open '~'"},
        {"/home/alice:/bin/sh", "~:/bin/sh"},
        {"in «/home/анна», and /root.", "in «~», and ~."},
        {"/home/john.doe-2/x", "~/x"},
        {"see /Users/Shared.", "see /Users/Shared."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Log::redactingUserPaths(c.text), c.expected) << c.text;
}

TEST(Redaction, AHomeFolderElsewhereIsReplacedAsAWholePathComponent)
{
    // This home is outside the usual locations, so it is found only because it is passed in.
    const std::vector<std::string> homes = {"/srv/name"};
    struct Case {
        std::string text;
        std::string expected;
    };
    // The match needs a boundary on both sides. A quote, colon, comma or slash may follow the
    // home, but another letter, accented or not, makes a different name; in /data/srv/name the
    // home is only the tail of a longer path.
    const Case cases[] = {
        {"cannot open '/srv/name'", "cannot open '~'"}, {"/srv/name:/bin/sh", "~:/bin/sh"},
        {"home=/srv/name, next", "home=~, next"}, {"«/srv/name/файл»", "«~/файл»"},
        {"/srv/name/x /srv/name", "~/x ~"}, {"/data/srv/name/x", "/data/srv/name/x"},
        {"/srv/names/x", "/srv/names/x"}, {"/srv/nameé", "/srv/nameé"},
        {"/srv/name\u0301", "/srv/name\u0301"}, // a combining mark makes it another name
    };
    for (const auto& c : cases)
        EXPECT_EQ(Log::redactingUserPaths(c.text, homes), c.expected) << c.text;
}

TEST(Redaction, TheRealHomeFolderWhereverItIs)
{
    // If no home folder is known, the loop has nothing to check and the test passes.
    for (const auto& home : Log::homeFolders()) {
        EXPECT_EQ(Log::redactingUserPaths("open " + home + "/notes.txt"), "open ~/notes.txt");
        // A longer name that only begins like the home folder is not the home folder.
        EXPECT_EQ(Log::redactingUserPaths(home + "extra/x").find("~extra"), std::string::npos);
    }
}

// Puts a user path into the text-bearing parts of an event, so that a part the scrubbing skips
// shows up as a failed comparison. Some frame fields are left empty to cover frames that know only
// part of their origin.
ReportEvent fullEvent()
{
    ReportEvent event;
    event.user = orvane::ReportUser{"id-1", "10.0.0.1", "anna@example.com", "anna"};
    event.serverName = "anna-laptop";
    event.message = "open /Users/anna/x failed";
    event.fingerprint = {"where", "/Users/anna"};
    event.tags = {{"where", "/Users/anna"}};
    orvane::ReportException exception;
    exception.type = "SIGSEGV";
    exception.value = "in /Users/Shared/lib and /home/anna/lib";
    exception.stacktrace = orvane::ReportStackTrace{{{"main", "/home/anna/bin/lexora", "/home/anna/src/main.cpp", "0x1"}}};
    event.exceptions.push_back(exception);
    event.threads.push_back({1, "main", true, orvane::ReportStackTrace{{{std::nullopt, "/root/lib.so", std::nullopt, "0x2"}}}});
    event.stacktrace = orvane::ReportStackTrace{{{std::nullopt, std::nullopt, "/Users/anna/a.cpp", std::nullopt}}};
    event.debugImages.push_back({"/home/anna/lib/libx.so", "0x1000"});
    event.breadcrumbs.push_back({{}, orvane::ReportLevel::info, "log", "saved /home/anna/db"});
    event.extra = base::Json{{"path", "/home/anna/x"}, {"count", 3}};
    // Mixes objects, arrays, numbers and a flag, and has one path as a key. Strings must be
    // redacted at any depth, while keys and other values stay as they are.
    event.contexts["app"] = base::Json{
        {"files", base::Json::array({base::Json{{"path", "/Users/anna/a"}, {"size", 12}, {"ok", true}},
                                     base::Json::array({"/Users/anna/b", 1.5})})},
        {"/Users/anna key", "kept key"}};
    return event;
}

TEST(ReportScrub, ClearsPersonalDataAndRedactsEveryPathBearingPart)
{
    ReportEvent event = orvane::ErrorReporter::scrub(fullEvent());
    ASSERT_TRUE(event.user);
    EXPECT_EQ(event.user->id, "id-1");
    // Of the user only the id survives; address, mail and name must be absent, not just blank.
    EXPECT_FALSE(event.user->ipAddress || event.user->email || event.user->username);
    EXPECT_FALSE(event.serverName);
    EXPECT_EQ(event.message, "open ~/x failed");
    EXPECT_EQ(event.exceptions[0].value, "in /Users/Shared/lib and ~/lib");
    EXPECT_EQ(event.exceptions[0].stacktrace->frames[0],
              (orvane::ReportFrame{"main", "~/bin/lexora", "~/src/main.cpp", "0x1"}));
    EXPECT_EQ(event.threads[0].stacktrace->frames[0].package, "~/lib.so");
    EXPECT_EQ(event.stacktrace->frames[0].fileName, "~/a.cpp");
    EXPECT_EQ(event.debugImages[0].codeFile, "~/lib/libx.so");
    EXPECT_EQ(event.breadcrumbs[0].message, "saved ~/db");
    EXPECT_EQ(*event.extra, (base::Json{{"path", "~/x"}, {"count", 3}}));
    EXPECT_EQ(event.contexts["app"],
              (base::Json{{"files", base::Json::array({base::Json{{"path", "~/a"}, {"size", 12}, {"ok", true}},
                                                       base::Json::array({"~/b", 1.5})})},
                          {"/Users/anna key", "kept key"}}));
    // Tags and fingerprint pass as they are.
    EXPECT_EQ(event.tags["where"], "/Users/anna");
    EXPECT_EQ(event.fingerprint[1], "/Users/anna");
}

// Absent parts must stay absent: scrubbing must not create an empty user, message or stack trace
// that the event never had.
TEST(ReportScrub, AnEmptyEventLosesOnlyItsServerName)
{
    ReportEvent event;
    event.serverName = "host";
    ReportEvent scrubbed = orvane::ErrorReporter::scrub(event);
    EXPECT_FALSE(scrubbed.serverName);
    EXPECT_FALSE(scrubbed.user || scrubbed.message || scrubbed.extra || scrubbed.stacktrace);
    EXPECT_TRUE(scrubbed.contexts.empty() && scrubbed.breadcrumbs.empty() && scrubbed.exceptions.empty());
}

// Takes text and not a char, because one visible character may be several bytes long.
std::string repeated(std::string_view character, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += character;
    return text;
}

TEST(ReportScrub, MessagesAndBreadcrumbsAreCutByCharacters)
{
    // It takes three bytes, so 500 of them are 1,500 bytes and 1,000 code points and must still
    // pass uncut. A limit counted in either of those units would fail here.
    const std::string e = "e\xCC\x81"; // one character, two code points
    struct Case {
        size_t limit;
        size_t length;
        bool cut;
    };
    // The limit also selects the path through the code: 500 applies to event messages, 300 to
    // breadcrumbs. Each is tried at the limit and one character above it.
    for (const Case& c : {Case{500, 500, false}, Case{500, 501, true}, Case{300, 300, false}, Case{300, 301, true}}) {
        std::string text = repeated(e, c.length);
        std::string expected = c.cut ? repeated(e, c.limit) + "…" : text;
        std::string result;
        if (c.limit == 500) {
            ReportEvent event;
            event.message = text;
            result = *orvane::ErrorReporter::scrub(event).message;
            // Cut once already, it stays as it is.
            ReportEvent again;
            again.message = result;
            EXPECT_EQ(*orvane::ErrorReporter::scrub(again).message, result);
        } else {
            result = *orvane::ErrorReporter::scrubBreadcrumb({{}, orvane::ReportLevel::info, "log", text}).message;
        }
        EXPECT_EQ(result, expected) << c.limit << " " << c.length;
        // The ellipsis comes on top of the limit, so a cut message counts 501 characters and a cut
        // breadcrumb 301.
        EXPECT_EQ(base::graphemeCount(result), c.cut ? c.limit + 1 : c.length);
    }
    // A breadcrumb without a message must not gain an empty one.
    EXPECT_FALSE(orvane::ErrorReporter::scrubBreadcrumb({{}, orvane::ReportLevel::info, "log", std::nullopt}).message);
}

} // namespace
