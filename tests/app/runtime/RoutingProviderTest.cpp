#include "app/runtime/RoutingProvider.h"
#include "platform/ondevice/ScriptedOnDeviceModel.h"

#include <gtest/gtest.h>
#include <mutex>

using namespace lexora;

namespace {

// A cloud side that answers with its own id and remembers what it was asked.
class RecordingProvider final : public LLMProvider {
public:
    std::string id() const override { return "cloud"; }
    base::AsyncStream<std::string> stream(const LLMRequest& request) const override
    {
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        return base::AsyncStream<std::string>::launch([](auto& producer) { producer.yield("cloud"); });
    }
    std::vector<LLMRequest> requests() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::vector<LLMRequest> requests_;
};

std::string answer(base::AsyncStream<std::string> stream)
{
    std::string text;
    while (auto fragment = stream.next())
        text += *fragment;
    return text;
}

} // namespace

TEST(RoutingProvider, OnDeviceModelIDGoesToTheDeviceEverythingElseToTheCloud)
{
    auto cloud = std::make_shared<RecordingProvider>();
    auto device = std::make_shared<platform::sim::ScriptedOnDeviceModel>();
    device->setScript({.snapshots = {"device"}});
    RoutingProvider router(cloud, AppleModelProvider("apple", device));
    EXPECT_EQ(router.id(), "router");

    for (int64_t maxTokens : {0, 16000, -1})
        EXPECT_EQ(answer(router.stream(LLMRequest{"apple-on-device", "s", "u", maxTokens})), "device");
    EXPECT_TRUE(cloud->requests().empty());

    const std::vector<LLMRequest> cloudRequests = {
        {"Apple-On-Device", "s", "u", 1},
        {"apple-on-device ", "s", "u", 2},
        {"latest:opus", "system", "user", 16000},
        {"claude-haiku-5-5", "", "", 3},
    };
    for (const LLMRequest& request : cloudRequests)
        EXPECT_EQ(answer(router.stream(request)), "cloud") << request.model;
    EXPECT_EQ(cloud->requests(), cloudRequests);
}
