#pragma once

#include <deque>
#include <vector>

namespace platform {

// Which input events the grabs of a hold kept from the applications, told by the request serial
// the server stamps on each event: a device's events from its own grab request up to its own
// ungrab request went to the grabbing connection. Each device counts from its own request: the
// grabs of one hold go out one after another, and a key typed between the pointer's grab and the
// keyboard's still reached the application. Serials are those of the requests themselves
// (`NextRequest` just before each). Input thread.
class DeviceGrabs {
public:
    void grabbed(int device, unsigned long serial);
    void ungrabbed(int device, unsigned long serial);
    // Whether an event of `device`'s, stamped with `serial`, went to the grabbing connection.
    bool kept(int device, unsigned long serial) const;
    // The devices grabbed now.
    std::vector<int> devices() const;

private:
    struct Range {
        int device = 0;
        unsigned long start = 0;
        unsigned long end = 0; // 0 while it lasts
    };
    std::deque<Range> ranges_;
};

} // namespace platform
