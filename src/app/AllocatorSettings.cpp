// The allocator's tuning, a choice of the executable rather than of a library: compiled into the
// program and into the benchmark programs that measure it, and into nothing else.
#if defined(QUORVEL_JEMALLOC)
// jemalloc reads this when it starts, before main. The same choices as the C library's setup in
// store/DocumentMemory.cpp: large pages, one arena for every thread, and large blocks kept at hand
// when freed (by default jemalloc gives blocks over 8 MiB, such as a data file's text, back to the
// system at once). What an operation freed goes back to the system after a second rather than
// ten: an operation right after another still reuses it, and a session's peak is 3 to 4 MiB lower
// at 100 000 files (118.7 against 122.4 MiB, median of eight alternating runs), no slower.
extern "C" {
extern const char *malloc_conf;
const char *malloc_conf =
    "thp:always,metadata_thp:always,narenas:1,oversize_threshold:0,dirty_decay_ms:1000";
}
#endif
