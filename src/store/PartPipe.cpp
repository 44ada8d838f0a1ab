#include "store/PartPipe.h"

#include <string>

namespace {
// Enough for the thread making the text never to wait on one that is being written out.
constexpr std::size_t kPipeBuffers = 3;
} // namespace

PartPipe::PartPipe(std::function<void(std::string_view)> consume)
    : consume_(std::move(consume)), parts_(kPipeBuffers), consumer_([this] {
          std::string part;
          try {
              while (parts_.take(part))
                  consume_(part);
          } catch (...) {
              parts_.stop(); // the maker hears of it at its next push()
              throw;
          }
      }) {}

PartPipe::~PartPipe() {
    // What is left is consumed before the job, which this waits for, ends.
    parts_.end();
}

void PartPipe::push(std::string_view part) {
    if (!parts_.put(part))
        consumer_.take(); // throws what ended it
}

void PartPipe::finish() {
    parts_.end();
    consumer_.take();
}
