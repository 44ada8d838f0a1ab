#pragma once

// Turns the event loop as a user away from the program would, until the program has read ahead
// what another program changed in its data files (a second at least, twenty at most).
void waitForReadsAhead();
