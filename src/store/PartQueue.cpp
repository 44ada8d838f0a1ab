/*
 * Moves a fixed stock of buffers round between two threads under one mutex. put() fills a buffer
 * and queues it, take() hands it to the taker, and the taker's next take() puts it back among the
 * spare ones. The taker must therefore pass the same string each time.
 */
#include "store/PartQueue.h"

bool PartQueue::put(std::string_view part) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return stopped_ || !spare_.empty() || made_ < buffers_; });
    if (stopped_)
        return false;
    std::string buffer;
    if (spare_.empty()) {
        // Counts buffers ever made and never falls, which bounds the stock.
        ++made_;
    } else {
        buffer = std::move(spare_.back());
        spare_.pop_back();
    }
    buffer.assign(part.data(), part.size());
    waiting_.push_back(std::move(buffer));
    changed_.notify_all();
    return true;
}

void PartQueue::end() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
    }
    changed_.notify_all();
}

bool PartQueue::take(std::string &part) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (takerHolds_) {
        spare_.push_back(std::move(part));
        takerHolds_ = false;
        changed_.notify_all();
    }
    changed_.wait(lock, [this] { return stopped_ || ended_ || !waiting_.empty(); });
    // After end(), parts still waiting are handed out first.
    if (stopped_ || waiting_.empty())
        return false;
    part = std::move(waiting_.front());
    waiting_.pop_front();
    takerHolds_ = true;
    return true;
}

void PartQueue::stop() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
        waiting_.clear();
    }
    changed_.notify_all();
}
