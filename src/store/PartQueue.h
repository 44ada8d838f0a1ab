#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// Parts of bytes handed in order from the thread that makes them to the one thread that takes
// them, so that making and using them overlap on two cores. Each part is copied into one of at
// most `buffers` buffers, which are reused: the maker waits when all are taken, so a fast maker
// holds no more than that. The store's one queue between two threads (PartPipe's text written
// out while it is made, the rest of a large folder listed while its names are taken).
class PartQueue {
public:
    explicit PartQueue(std::size_t buffers) : buffers_(buffers) {}
    PartQueue(const PartQueue &) = delete;
    PartQueue &operator=(const PartQueue &) = delete;

    // The maker's: hands over a copy of `part`, waiting for a free buffer; false (and nothing
    // handed over) once the taker has stopped.
    bool put(std::string_view part);
    // The maker's: no part comes after those handed over.
    void end();

    // The taker's: the next part, waiting for it, in `part`, whose previous part (taken from here)
    // goes back to be reused; false once the maker has ended and every part is taken, or after
    // stop().
    bool take(std::string &part);
    // The taker's: takes no more; the parts not yet taken are dropped and put() returns false.
    void stop();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> waiting_;
    std::vector<std::string> spare_;
    const std::size_t buffers_;
    std::size_t made_ = 0;
    bool takerHolds_ = false; // one buffer, the part taken last
    bool ended_ = false;
    bool stopped_ = false;
};
