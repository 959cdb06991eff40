/*
 * Starts a private X server and a private session bus for the tests, and runs helper programs over
 * pipes. The environment is built once, on first use, and its two names stay empty for whatever
 * did not start, which is how callers learn of failure. The names reach Qt and Xlib through
 * environment variables, so they must be set before Qt connects. Waiting on a child goes through
 * spinUntil, which keeps the Qt event loop running meanwhile, so the tests' own process can still
 * answer events that the child depends on.
 */
#include "tests/platform_x11/X11TestEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

// Xlib after Qt: its macros (Bool, Status) break Qt's headers.
#include "tests/support/TempDir.h"
#include "tests/support/XvfbServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace test {

X11TestEnvironment::X11TestEnvironment()
    : server_(std::make_unique<XvfbServer>())
    , runtime_(std::make_unique<TempDir>())
{
    if (server_->display())
        displayName_ = server_->name();
    // The standard session configuration: its service folders start the accessibility bus on demand.
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    // When fork fails, bus_ is -1: the read below is skipped and the destructor has nothing to
    // stop.
    bus_ = ::fork();
    if (bus_ == 0) {
        ::close(fds[0]);
        // Without a runtime folder of its own, the accessibility bus of every test run on this
        // machine would share one socket in the home's cache.
        ::setenv("XDG_RUNTIME_DIR", runtime_->path().c_str(), 1);
        // The write end keeps its number across exec because pipe() does not mark it
        // close-on-exec, so the daemon can print its address there.
        std::string printAddress = "--print-address=" + std::to_string(fds[1]);
        ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", printAddress.c_str(),
            static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    char buffer[512] = {};
    // Blocks until the daemon prints its address. If exec failed, the child's exit closes the last
    // write end, the read gives 0 and the address stays empty; that needs the parent's own write
    // end closed first.
    ssize_t got = bus_ > 0 ? ::read(fds[0], buffer, sizeof buffer - 1) : -1;
    ::close(fds[0]);
    if (got > 0) {
        busAddress_.assign(buffer, size_t(got));
        while (!busAddress_.empty() && busAddress_.back() == '\n')
            busAddress_.pop_back();
    }
}

X11TestEnvironment::~X11TestEnvironment()
{
    // Members are destroyed after this body, so the daemon has ended before runtime_ goes.
    if (bus_ > 0) {
        ::kill(bus_, SIGTERM);
        ::waitpid(bus_, nullptr, 0);
    }
}

X11TestEnvironment& x11TestEnvironment()
{
    static X11TestEnvironment environment;
    return environment;
}

bool enterX11TestEnvironment()
{
    auto& environment = x11TestEnvironment();
    if (environment.displayName().empty() || environment.busAddress().empty()) {
        std::fprintf(stderr, "Xvfb or dbus-daemon is not available\n");
        return false;
    }
    setenv("DISPLAY", environment.displayName().c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", environment.busAddress().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
}

// The condition is checked before the clock, so it is tried at least once even with zero seconds.
// The short sleep keeps an idle loop from taking a whole processor.
bool spinUntil(const std::function<bool()>& done, double seconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > seconds * 1000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

ChildProcess::ChildProcess(
    const std::string& program, const std::vector<std::string>& environment, const std::vector<std::string>& arguments)
{
    // Built before the fork; the pointers refer to the caller's strings, which outlive the exec.
    // execv searches no PATH, so the program must be given as a path.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int toChild[2], fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0)
        return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(toChild[0], STDIN_FILENO);
        ::dup2(fromChild[1], STDOUT_FILENO);
        ::close(toChild[1]);
        ::close(fromChild[0]);
        for (const std::string& assignment : environment)
            ::putenv(const_cast<char*>(assignment.c_str()));
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    in_ = toChild[1];
    // Reads must not block, or readLine could neither run the event loop nor keep its time limit.
    out_ = fromChild[0];
    ::fcntl(out_, F_SETFL, O_NONBLOCK);
}

ChildProcess::~ChildProcess()
{
    // A stopped child would not act on SIGTERM until continued, and waitpid would hang; hence
    // SIGCONT first.
    if (pid_ > 0) {
        ::kill(pid_, SIGCONT);
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    if (in_ >= 0)
        ::close(in_);
    if (out_ >= 0)
        ::close(out_);
}

std::optional<int> ChildProcess::exitCode(double seconds)
{
    int status = 0;
    bool ended = spinUntil([&] { return pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_; }, seconds);
    if (!ended)
        return std::nullopt;
    // The child has been reaped and its number may be reused, so the destructor must not signal
    // it.
    pid_ = -1;
    if (!WIFEXITED(status))
        return std::nullopt;
    return WEXITSTATUS(status);
}

void ChildProcess::send(const std::string& line)
{
    std::string text = line + "\n";
    [[maybe_unused]] auto written = ::write(in_, text.data(), text.size());
}

std::string ChildProcess::readLine(double seconds)
{
    std::string line;
    spinUntil(
        [&] {
            char chunk[256];
            ssize_t got = ::read(out_, chunk, sizeof chunk);
            if (got > 0)
                buffer_.append(chunk, size_t(got));
            // Searched even when nothing new was read, since an earlier read may have brought
            // several lines: after "a\nb\n" this call gives "a" and the next finds "b" in buffer_.
            size_t end = buffer_.find('\n');
            if (end == std::string::npos)
                return false;
            line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return true;
        },
        seconds);
    return line;
}

} // namespace test
