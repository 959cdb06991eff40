#include "platform/workspace/GioWorkspace.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A desktop entry whose program writes its name and arguments, one per line, to `record`.
void installApp(const test::TempDir& dir, const std::string& id, const std::string& name,
    const std::string& types, const std::string& extra = "")
{
    fs::path program = dir.write("bin/" + id,
        "#!/bin/sh\nprintf '%s\\n' " + id + " \"$@\" >> '" + (dir.path() / "record").string() + "'\n");
    fs::permissions(program, fs::perms::owner_all);
    dir.write("data/applications/" + id + ".desktop",
        "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + program.string()
            + " %u\nMimeType=" + types + "\n" + extra);
}

// Waits up to five seconds for the record to hold `expected`.
bool recorded(const test::TempDir& dir, const std::string& expected)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream file(dir.path() / "record");
        std::stringstream text;
        text << file.rdbuf();
        if (text.str().find(expected) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Runs in a process of its own: GIO reads the desktop entries once per process.
[[noreturn]] void exerciseWorkspace()
{
    test::TempDir dir;
    int failure = 0;
    auto check = [&](bool ok, int code, const std::string& what) {
        if (!ok) {
            std::cerr << "failed: " << what << "\n";
            failure = failure ? failure : code;
        }
    };
    installApp(dir, "alpha", "Альфа", "x-scheme-handler/https;");
    installApp(dir, "beta", "Beta", "x-scheme-handler/https;x-scheme-handler/http;");
    installApp(dir, "gamma", "Gamma", "x-scheme-handler/https;inode/directory;");
    // A handler no menu shows.
    installApp(dir, "delta", "Delta", "x-scheme-handler/https;", "NoDisplay=true\n");
    // What update-desktop-database makes of the entries; GIO reads its type index from it.
    dir.write("data/applications/mimeinfo.cache",
        "[MIME Cache]\nx-scheme-handler/https=alpha.desktop;beta.desktop;gamma.desktop;delta.desktop;\n"
        "x-scheme-handler/http=beta.desktop;\ninode/directory=gamma.desktop;\n");
    dir.write("config/mimeapps.list",
        "[Default Applications]\nx-scheme-handler/https=beta.desktop\ninode/directory=gamma.desktop\n");
    dir.write("files/report.txt", "text");
    setenv("XDG_DATA_HOME", (dir.path() / "data").c_str(), 1);
    setenv("XDG_DATA_DIRS", (dir.path() / "none").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (dir.path() / "none").c_str(), 1);
    // No session bus: revealing falls back to opening the folder.
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir.path() / "no-bus").string()).c_str(), 1);

    platform::GioWorkspace workspace;
    auto others = workspace.otherBrowsers();
    std::set<std::pair<std::string, std::string>> names;
    for (const platform::DesktopApp& app : others)
        names.emplace(app.id, app.name);
    check(others.size() == 2
            && names == std::set<std::pair<std::string, std::string>>{{"alpha", "Альфа"}, {"gamma", "Gamma"}},
        10, "the other browsers are alpha and gamma");
    check(workspace.handlesScheme("https") && !workspace.handlesScheme("maps"), 11, "schemes");

    const std::string tricky = "https://example.com/?q=a;b&c=$(id)'x";
    check(bool(workspace.openWith(tricky, "alpha")), 12, "open with alpha");
    check(recorded(dir, "alpha\n" + tricky + "\n"), 13, "alpha got the address as one argument");
    check(bool(workspace.open("https://example.org/")), 14, "open");
    check(recorded(dir, "beta\nhttps://example.org/\n"), 15, "the default browser got the address");
    check(!workspace.openWith("https://example.org/", "missing"), 16, "no such application");
    check(bool(workspace.reveal((dir.path() / "files/report.txt").string())), 17, "reveal");
    // GIO hands a local folder over as a path or as a file address.
    check(recorded(dir, "gamma\n") && recorded(dir, (dir.path() / "files").string() + "\n"), 18,
        "the folder was opened");

    if (failure) {
        std::ifstream file(dir.path() / "record");
        std::cerr << "recorded:\n" << file.rdbuf();
    }
    fs::remove_all(dir.path());
    std::_Exit(failure);
}

// Runs in a process of its own, on a desktop without a single application.
[[noreturn]] void exerciseEmptyDesktop()
{
    test::TempDir dir;
    dir.write("files/report.txt", "text");
    setenv("XDG_DATA_HOME", (dir.path() / "data").c_str(), 1);
    setenv("XDG_DATA_DIRS", (dir.path() / "none").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (dir.path() / "none").c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir.path() / "no-bus").string()).c_str(), 1);

    platform::GioWorkspace workspace;
    using Outcome = platform::OpenResult::Outcome;
    // The reasons go to the user's log, which speaks Russian whatever GIO's locale.
    const std::string nothingOpens = "ни одна программа не открывает такие файлы или адреса";
    struct Case {
        const char* what;
        platform::OpenResult result;
        Outcome expected;
        std::string reason;
    };
    const std::string folder = "file://" + (dir.path() / "files").string();
    const Case cases[] = {
        {"an https address", workspace.open("https://example.org/"), Outcome::noApplication, nothingOpens},
        {"a folder", workspace.open(folder), Outcome::noApplication, nothingOpens},
        {"a file to reveal", workspace.reveal((dir.path() / "files/report.txt").string()), Outcome::noApplication,
            "нет сеансовой шины D-Bus; папка: " + nothingOpens},
        {"a missing application", workspace.openWith("https://example.org/", "missing"), Outcome::noApplication,
            "нет файла приложения missing.desktop"},
        {"a missing folder", workspace.open(folder + "/gone"), Outcome::failed, "файл или папка не найдены"},
    };
    int failure = 0;
    for (const Case& c : cases)
        if (c.result.outcome != c.expected || c.result.reason != c.reason) {
            std::cerr << "failed: " << c.what << " gave " << int(c.result.outcome) << " «" << c.result.reason
                      << "»\n";
            failure = 1;
        }
    fs::remove_all(dir.path());
    std::_Exit(failure);
}

} // namespace

// Nothing opens: the caller learns whether the desktop has no program for the item, and why, in
// Russian.
TEST(GioWorkspace, SaysWhyNothingOpened)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exerciseEmptyDesktop(), testing::ExitedWithCode(0), "");
}

TEST(GioWorkspace, OpensWithTheDesktopsApplications)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exerciseWorkspace(), testing::ExitedWithCode(0), "");
}
