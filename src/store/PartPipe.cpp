#include "store/PartPipe.h"

namespace {
// Enough for the thread making the text never to wait on one that is being written out.
constexpr std::size_t kBuffers = 3;
} // namespace

PartPipe::PartPipe(std::function<void(std::string_view)> consume)
    : consume_(std::move(consume)), thread_([this] { run(); }) {}

PartPipe::~PartPipe() {
    close();
}

void PartPipe::push(std::string_view part) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return failure_ || !spare_.empty() || buffers_ < kBuffers; });
    if (failure_)
        std::rethrow_exception(failure_);
    std::string buffer;
    if (spare_.empty()) {
        ++buffers_;
    } else {
        buffer = std::move(spare_.back());
        spare_.pop_back();
    }
    buffer.assign(part.data(), part.size());
    waiting_.push_back(std::move(buffer));
    changed_.notify_all();
}

void PartPipe::finish() {
    close();
    if (failure_)
        std::rethrow_exception(failure_);
}

void PartPipe::close() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void PartPipe::run() {
    for (;;) {
        std::string part;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return closed_ || !waiting_.empty(); });
            if (waiting_.empty())
                return;
            part = std::move(waiting_.front());
            waiting_.pop_front();
        }
        try {
            consume_(part);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(mutex_);
            failure_ = std::current_exception();
            waiting_.clear();
            changed_.notify_all();
            return;
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            spare_.push_back(std::move(part));
        }
        changed_.notify_all();
    }
}
