/*
 * Checks how items made by a producer body on a thread of its own reach the consumer. The consumer
 * either pulls them with next(), which waits for the next item, the end or a failure, or
 * subscribes and gets them through the main loop. Subscribing tests therefore have to turn the
 * fixture's loop before they look at a result. Cancellation is covered both by cancel() and by
 * dropping the stream.
 */
#include "base/AsyncStream.h"
#include "tests/support/MainLoopFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

using namespace std::chrono_literals;
using Stream = base::AsyncStream<std::string>;

class AsyncStreamTest : public test::MainLoopTest {};

TEST_F(AsyncStreamTest, PullsItemsInOrderThenEnds)
{
    Stream stream = Stream::launch([](Stream::Producer& producer) {
        producer.yield("a");
        producer.yield("b");
    });
    EXPECT_EQ(stream.next(), "a");
    EXPECT_EQ(stream.next(), "b");
    EXPECT_EQ(stream.next(), std::nullopt);
    // The end is lasting: a further pull answers nullopt again and neither blocks nor throws.
    EXPECT_EQ(stream.next(), std::nullopt);
}

TEST_F(AsyncStreamTest, PullRethrowsFailureAfterDeliveredItems)
{
    Stream stream = Stream::launch([](Stream::Producer& producer) {
        producer.yield("partial");
        // The exception does not overtake the item yielded before it; it surfaces at the pull that
        // follows.
        throw std::runtime_error("boom");
    });
    EXPECT_EQ(stream.next(), "partial");
    EXPECT_THROW(stream.next(), std::runtime_error);
}

TEST_F(AsyncStreamTest, SubscriberGetsItemsThenEndOnMainLoop)
{
    Stream stream = Stream::launch([](Stream::Producer& producer) {
        for (int i = 0; i < 100; ++i)
            producer.yield(std::to_string(i));
    });
    std::vector<std::string> items;
    bool ended = false;
    std::exception_ptr failure;
    stream.subscribe([&](std::string item) { items.push_back(std::move(item)); },
                     [&](std::exception_ptr error) {
                         ended = true;
                         failure = error;
                     });
    ASSERT_TRUE(loop.runUntil([&] { return ended; }));
    // Fatal, because front() and back() below need a non-empty vector.
    ASSERT_EQ(items.size(), 100u);
    EXPECT_EQ(items.front(), "0");
    EXPECT_EQ(items.back(), "99");
    EXPECT_EQ(failure, nullptr);
}

TEST_F(AsyncStreamTest, DroppingTheStreamCancelsTheProducer)
{
    // Atomic because the body writes these on its own thread; `delivered` is a plain bool, as
    // callbacks run only when this thread turns the loop.
    std::atomic<bool> sawStop{false};
    std::atomic<bool> bodyDone{false};
    bool delivered = false;
    {
        Stream stream = Stream::launch([&](Stream::Producer& producer) {
            auto deadline = std::chrono::steady_clock::now() + 5s;
            while (!producer.isCancelled() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(1ms);
            sawStop = producer.isCancelled();
            producer.yield("late");
            bodyDone = true;
        });
        stream.subscribe([&](std::string) { delivered = true; }, [&](std::exception_ptr) { delivered = true; });
    }
    // The late yield has to be over before the loop is drained, or the check could run too early
    // to see a delivery.
    auto start = std::chrono::steady_clock::now();
    while (!bodyDone && std::chrono::steady_clock::now() - start < 2s)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(sawStop);
    loop.drain();
    EXPECT_FALSE(delivered) << "nothing is delivered after the consumer has gone";
}

TEST_F(AsyncStreamTest, CancelledBodyThatReturnsEndsAsCancelled)
{
    Stream stream = Stream::launch([](Stream::Producer& producer) {
        while (!producer.isCancelled())
            std::this_thread::sleep_for(1ms);
    });
    // The body returns normally here, yet the consumer gets Cancelled and not a plain end.
    stream.cancel();
    // The consumer side still exists after cancel(): pulling reports the cancellation.
    EXPECT_THROW(stream.next(), base::Cancelled);
}

TEST_F(AsyncStreamTest, FailedStreamDeliversItsErrorToSubscriber)
{
    Stream stream = Stream::failed(std::make_exception_ptr(std::runtime_error("no key")));
    std::exception_ptr failure;
    stream.subscribe([](std::string) {}, [&](std::exception_ptr error) { failure = error; });
    loop.drain();
    ASSERT_NE(failure, nullptr);
    EXPECT_THROW(std::rethrow_exception(failure), std::runtime_error);
}
