#pragma once

#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace test {

// A private Xvfb server for one test; `display()` is null when Xvfb could not start.
class XvfbServer {
public:
    XvfbServer()
    {
        // Servers started at the same moment by parallel tests can race for one display number,
        // and the loser gives up: try again.
        for (int attempt = 0; attempt < 5 && !display_; ++attempt)
            start();
    }

    ~XvfbServer() { stop(); }

    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    Display* display() const { return display_; }
    const std::string& name() const { return name_; }

private:
    void start()
    {
        stop();
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(pipeFds[0]);
            std::string fd = std::to_string(pipeFds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten",
                "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        // Xvfb writes the number and then a line feed; closing the pipe before the line feed
        // arrives makes that second write fail, and Xvfb exits.
        std::string number;
        char c = 0;
        while (pid_ > 0 && number.size() < 16) {
            ssize_t got = ::read(pipeFds[0], &c, 1);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0 || c == '\n')
                break;
            number += c;
        }
        ::close(pipeFds[0]);
        if (c != '\n' || number.empty())
            return;
        name_ = ":" + number;
        display_ = XOpenDisplay(name_.c_str());
    }

    void stop()
    {
        if (display_)
            XCloseDisplay(display_);
        display_ = nullptr;
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
        name_.clear();
    }

    pid_t pid_ = -1;
    std::string name_;
    Display* display_ = nullptr;
};

} // namespace test
