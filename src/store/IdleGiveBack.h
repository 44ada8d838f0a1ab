#pragma once

namespace tagstore {

// Every operation ends by calling this (SlotGuard after each slot, start-up after each of its
// reads): once the program has been idle for a while after the last operation, the memory that
// operations freed is handed back to the system (giveBackFreedMemory()). Operations in quick
// succession keep it for each other. Does nothing before the application object exists; never
// throws.
void giveBackWhenIdle() noexcept;

} // namespace tagstore
