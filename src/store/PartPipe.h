#pragma once

#include "store/BackgroundJob.h"
#include "store/PartQueue.h"

#include <functional>
#include <string_view>

// Parts of a text handed, in order, to `consume` on a thread of the pool, so that making a text
// and writing it out overlap on two cores. The first exception `consume` throws ends its job;
// push() and finish() throw it then.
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
    std::function<void(std::string_view)> consume_;
    PartQueue parts_;
    tagstore::BackgroundJob<void> consumer_; // last: started once the rest is made
};
