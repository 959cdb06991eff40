#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace test {

class TempDir;
class XvfbServer;

// The private X server and session bus of the X11 test executable; a name is empty when its
// component could not start.
class X11TestEnvironment {
public:
    X11TestEnvironment();
    ~X11TestEnvironment();

    const std::string& displayName() const { return displayName_; }
    const std::string& busAddress() const { return busAddress_; }

private:
    std::unique_ptr<XvfbServer> server_;
    std::string displayName_;
    // The bus's runtime folder, where the accessibility bus it starts puts its socket.
    std::unique_ptr<TempDir> runtime_;
    pid_t bus_ = -1;
    std::string busAddress_;
};

X11TestEnvironment& x11TestEnvironment();

// Points this process's Xlib, Qt and session bus at the private ones, before Qt starts; false,
// said on stderr, when either could not start.
bool enterX11TestEnvironment();

// Runs the Qt event loop (and GLib's, which Qt iterates) until `done` holds or `seconds` pass.
bool spinUntil(const std::function<bool()>& done, double seconds = 10);

// A child process with pipes to its standard input and output.
class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& environment,
        const std::vector<std::string>& arguments = {});
    ~ChildProcess();

    pid_t pid() const { return pid_; }
    void send(const std::string& line);
    // The next line of output, waiting up to `seconds` while the event loop runs; empty on time-out.
    std::string readLine(double seconds = 10);
    // The exit status once the child has ended, waiting up to `seconds`; none on time-out or when
    // it was ended by a signal.
    std::optional<int> exitCode(double seconds = 10);

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string buffer_;
};

} // namespace test
