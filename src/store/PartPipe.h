#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// Parts of a text handed, in order, to `consume` on a thread of its own, so that making a text and
// writing it out overlap on two cores. Each part is copied into one of a few buffers, which are
// reused. The first exception `consume` throws ends the thread; push() and finish() throw it then.
class PartPipe {
public:
    explicit PartPipe(std::function<void(std::string_view)> consume);
    ~PartPipe();
    PartPipe(const PartPipe &) = delete;
    PartPipe &operator=(const PartPipe &) = delete;

    void push(std::string_view part);
    // Waits until every part is consumed.
    void finish();

private:
    void run();
    void close();

    std::function<void(std::string_view)> consume_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> waiting_;
    std::vector<std::string> spare_;
    std::size_t buffers_ = 0;
    bool closed_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};
