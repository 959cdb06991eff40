#pragma once

#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace test {

// A private Xvfb server for one test; `display()` is null when Xvfb could not start.
// `arguments` go to Xvfb after its own (e.g. "-extension", "XTEST" to leave one out).
class XvfbServer {
public:
    explicit XvfbServer(std::vector<std::string> arguments = {})
        : arguments_(std::move(arguments))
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

    // Ends the server under its clients, as a crash would; `display()` is gone with it.
    void kill()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
        // Its connection is dead: closing it would only report the I/O error.
        display_ = nullptr;
    }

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
            std::vector<std::string> command{
                "Xvfb", "-displayfd", fd, "-screen", "0", "1280x800x24", "-nolisten", "tcp"};
            command.insert(command.end(), arguments_.begin(), arguments_.end());
            std::vector<char*> argv;
            for (std::string& part : command)
                argv.push_back(part.data());
            argv.push_back(nullptr);
            ::execvp("Xvfb", argv.data());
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

    std::vector<std::string> arguments_;
    pid_t pid_ = -1;
    std::string name_;
    Display* display_ = nullptr;
};

} // namespace test
