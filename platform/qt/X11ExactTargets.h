#pragma once

#include <QAbstractNativeEventFilter>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace platform {

// Answers other programs' requests for chosen targets of the clipboard this process holds, each
// with its own type, unit and bytes: Qt sends every target as a type of the target's name in 8-bit
// units, and STRING and TEXT converted from its text. Large data goes in chunks (INCR). Requests
// for other targets are left to Qt. Filters the application's events while it lives. Main thread.
class X11ExactTargets final : public QAbstractNativeEventFilter {
public:
    struct Target {
        std::string type;
        // 8, 16 or 32 bits; 16- and 32-bit units are in this machine's byte order.
        int format = 8;
        std::string bytes;
    };

    // nullptr off X11.
    static std::unique_ptr<X11ExactTargets> install();
    ~X11ExactTargets() override;
    X11ExactTargets(const X11ExactTargets&) = delete;
    X11ExactTargets& operator=(const X11ExactTargets&) = delete;

    // The targets, by name, of the clipboard just written; none: Qt answers every request. A
    // transfer under way ends with the data it began with.
    void serve(const std::map<std::string, Target>& targets);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // Data over this goes in chunks of this size, as xclip and GTK send it.
    static constexpr size_t kChunkBytes = 256 * 1024;
    // A requestor that asks for no next chunk for this long has given up.
    static constexpr auto kChunkSilence = std::chrono::seconds(5);

private:
    struct Data {
        uint32_t type = 0;
        uint8_t format = 8;
        std::string bytes;
    };
    struct Transfer {
        uint32_t requestor = 0;
        uint32_t property = 0;
        std::shared_ptr<const Data> data;
        size_t sent = 0;
        std::chrono::steady_clock::time_point lastAsked;
    };

    explicit X11ExactTargets(xcb_connection_t* connection);
    uint32_t atom(const std::string& name);
    bool answer(const void* request);
    void sendNext(const void* change);

    xcb_connection_t* connection_;
    uint32_t clipboard_ = 0;
    uint32_t incr_ = 0;
    size_t chunkBytes_ = kChunkBytes;
    std::map<uint32_t, std::shared_ptr<const Data>> targets_;
    std::vector<Transfer> transfers_;
};

} // namespace platform
