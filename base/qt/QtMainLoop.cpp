#include "base/qt/QtMainLoop.h"

#include <QObject>
#include <QTimer>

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

} // namespace

QtMainLoop::QtMainLoop() : context_(std::make_unique<QObject>()), thread_(std::this_thread::get_id()) {}

QtMainLoop::~QtMainLoop() = default;

void QtMainLoop::post(std::function<void()> fn)
{
    QMetaObject::invokeMethod(context_.get(), std::move(fn), Qt::QueuedConnection);
}

std::unique_ptr<Timer> QtMainLoop::postAfter(std::chrono::milliseconds delay, std::function<void()> fn)
{
    return std::make_unique<QtTimer>(context_.get(), delay, std::move(fn));
}

std::chrono::steady_clock::time_point QtMainLoop::now() const { return std::chrono::steady_clock::now(); }

std::chrono::system_clock::time_point QtMainLoop::wallNow() const { return std::chrono::system_clock::now(); }

bool QtMainLoop::isMainThread() const { return std::this_thread::get_id() == thread_; }

} // namespace base
