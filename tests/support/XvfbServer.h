#pragma once

#include <X11/Xlib.h>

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
        char buffer[32] = {};
        ssize_t got = pid_ > 0 ? ::read(pipeFds[0], buffer, sizeof buffer - 1) : -1;
        ::close(pipeFds[0]);
        if (got <= 0)
            return;
        name_ = ":" + std::string(buffer, size_t(got));
        while (!name_.empty() && (name_.back() == '\n' || name_.back() == ' '))
            name_.pop_back();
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
