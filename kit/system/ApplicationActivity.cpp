// No Qt here: Qt's `emit` keyword macro would swallow Signal::emit.
#include "kit/system/ApplicationActivity.h"

namespace orvane {

void connectApplicationActivityToQt();

namespace {

base::Signal<>& activitySignal()
{
    static base::Signal<> signal;
    return signal;
}

} // namespace

void notifyApplicationDidBecomeActive() { activitySignal().emit(); }

base::Signal<>& applicationDidBecomeActive()
{
    connectApplicationActivityToQt();
    return activitySignal();
}

} // namespace orvane
