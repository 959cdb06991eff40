#pragma once

#include "base/Error.h"
#include "base/MainLoop.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace base {

// A stream of items from a producer (usually a worker thread) to one consumer, with an unbounded
// buffer. The consumer pulls with `next()` or subscribes with main-loop callbacks; destroying the
// consumer side cancels the producer through its stop token.
template <class T>
class AsyncStream {
    struct State;

public:
    // The producer's side. Items after the end are ignored.
    class Producer {
    public:
        explicit Producer(std::shared_ptr<State> state) : state_(std::move(state)) {}
        void yield(T item) { state_->push(std::move(item)); }
        void finish() { state_->end(nullptr); }
        void fail(std::exception_ptr error) { state_->end(std::move(error)); }
        std::stop_token stopToken() const { return state_->stop.get_token(); }
        bool isCancelled() const { return state_->stop.stop_requested(); }
        // Throws `Cancelled` once the consumer has gone or cancelled.
        void throwIfCancelled() const
        {
            if (isCancelled())
                throw Cancelled();
        }

    private:
        std::shared_ptr<State> state_;
    };

    // A stream and its producer handle, for producers that are not a thread of their own.
    static std::pair<AsyncStream, Producer> make()
    {
        auto state = std::make_shared<State>();
        return {AsyncStream(state), Producer(state)};
    }

    // Runs `body` on a new thread; its return finishes the stream, what it throws fails it.
    // A body that returns after cancellation ends the stream as `Cancelled`.
    static AsyncStream launch(std::function<void(Producer&)> body)
    {
        auto [stream, producer] = make();
        std::thread([producer = std::move(producer), body = std::move(body)]() mutable {
            try {
                body(producer);
                if (producer.isCancelled())
                    producer.fail(std::make_exception_ptr(Cancelled()));
                else
                    producer.finish();
            } catch (...) {
                producer.fail(std::current_exception());
            }
        }).detach();
        return std::move(stream);
    }

    // A stream that fails at once.
    static AsyncStream failed(std::exception_ptr error)
    {
        auto [stream, producer] = make();
        producer.fail(std::move(error));
        return std::move(stream);
    }

    AsyncStream() = default;
    AsyncStream(AsyncStream&&) noexcept = default;
    AsyncStream& operator=(AsyncStream&& other) noexcept
    {
        if (this != &other) {
            cancel();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    ~AsyncStream() { cancel(); }

    // Blocks for the next item; nullopt at the end; rethrows the producer's failure.
    std::optional<T> next()
    {
        std::unique_lock lock(state_->mutex);
        state_->changed.wait(lock, [&] { return !state_->items.empty() || state_->ended; });
        if (!state_->items.empty()) {
            T item = std::move(state_->items.front());
            state_->items.pop_front();
            return item;
        }
        if (state_->error)
            std::rethrow_exception(state_->error);
        return std::nullopt;
    }

    // Delivers items and then the end (null on success) on the main loop, while this stream lives.
    void subscribe(std::function<void(T)> onItem, std::function<void(std::exception_ptr)> onEnd)
    {
        {
            std::lock_guard lock(state_->mutex);
            state_->onItem = std::move(onItem);
            state_->onEnd = std::move(onEnd);
        }
        state_->scheduleDelivery();
    }

    // Stops the producer; no callback is delivered afterwards.
    void cancel()
    {
        if (!state_)
            return;
        bool running;
        {
            std::lock_guard lock(state_->mutex);
            state_->consumerGone = true;
            state_->onItem = nullptr;
            state_->onEnd = nullptr;
            running = !state_->ended;
        }
        // Outside the lock: stop callbacks run right here and may touch the stream.
        if (running)
            state_->stop.request_stop();
    }

    bool valid() const { return state_ != nullptr; }

private:
    struct State : std::enable_shared_from_this<State> {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<T> items;
        bool ended = false;
        bool endDelivered = false;
        bool deliveryPosted = false;
        bool consumerGone = false;
        std::exception_ptr error;
        std::stop_source stop;
        std::function<void(T)> onItem;
        std::function<void(std::exception_ptr)> onEnd;

        void push(T item)
        {
            {
                std::lock_guard lock(mutex);
                if (ended || consumerGone)
                    return;
                items.push_back(std::move(item));
            }
            changed.notify_all();
            scheduleDelivery();
        }

        void end(std::exception_ptr failure)
        {
            {
                std::lock_guard lock(mutex);
                if (ended)
                    return;
                ended = true;
                error = std::move(failure);
            }
            changed.notify_all();
            scheduleDelivery();
        }

        void scheduleDelivery()
        {
            {
                std::lock_guard lock(mutex);
                if (!onItem || deliveryPosted || consumerGone)
                    return;
                deliveryPosted = true;
            }
            mainLoop().post([self = this->shared_from_this()] { self->deliver(); });
        }

        // Main thread: hands over what has arrived, then the end once.
        void deliver()
        {
            std::deque<T> batch;
            std::function<void(T)> itemFn;
            {
                std::lock_guard lock(mutex);
                deliveryPosted = false;
                if (consumerGone)
                    return;
                batch.swap(items);
                itemFn = onItem;
            }
            for (T& item : batch) {
                {
                    std::lock_guard lock(mutex);
                    if (consumerGone)
                        return;
                }
                itemFn(std::move(item));
            }
            std::function<void(std::exception_ptr)> endFn;
            std::exception_ptr failure;
            {
                std::lock_guard lock(mutex);
                if (consumerGone || !ended || !items.empty() || endDelivered)
                    return;
                endDelivered = true;
                endFn = onEnd;
                failure = error;
            }
            if (endFn)
                endFn(failure);
        }
    };

    explicit AsyncStream(std::shared_ptr<State> state) : state_(std::move(state)) {}

    std::shared_ptr<State> state_;
};

} // namespace base
