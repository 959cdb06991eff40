#include "base/qt/QtMainLoop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <deque>
#include <mutex>

namespace base {
namespace {

class QtTimer final : public Timer {
public:
    QtTimer(QObject* context, std::chrono::milliseconds delay, std::function<void()> fn)
    {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, context, std::move(fn));
        timer_.start(delay);
    }

private:
    QTimer timer_;
};

const auto kRunEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

// Runs the posted closures on the main thread, one per event, in the order they were posted. They
// wait in a queue of our own, not inside Qt's events: its lock orders each hand-over where
// ThreadSanitizer sees it, while Qt's locks, in a library not built for it, are invisible to it.
class QtMainLoop::Runner final : public QObject {
public:
    void post(std::function<void()> fn)
    {
        // Made before the lock is let go: the main thread looks at it only under the lock.
        auto event = std::make_unique<QEvent>(kRunEvent);
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(fn));
        }
        QCoreApplication::postEvent(this, event.release());
    }

    bool event(QEvent* event) override
    {
        std::function<void()> fn;
        {
            std::lock_guard lock(mutex_);
            if (event->type() == kRunEvent) {
                fn = std::move(queue_.front());
                queue_.pop_front();
            }
        }
        if (!fn)
            return QObject::event(event);
        fn();
        return true;
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
};

QtMainLoop::QtMainLoop() : runner_(std::make_unique<Runner>()), thread_(std::this_thread::get_id()) {}

QtMainLoop::~QtMainLoop() = default;

void QtMainLoop::post(std::function<void()> fn) { runner_->post(std::move(fn)); }

std::unique_ptr<Timer> QtMainLoop::postAfter(std::chrono::milliseconds delay, std::function<void()> fn)
{
    return std::make_unique<QtTimer>(runner_.get(), delay, std::move(fn));
}

std::chrono::steady_clock::time_point QtMainLoop::now() const { return std::chrono::steady_clock::now(); }

std::chrono::system_clock::time_point QtMainLoop::wallNow() const { return std::chrono::system_clock::now(); }

bool QtMainLoop::isMainThread() const { return std::this_thread::get_id() == thread_; }

} // namespace base
