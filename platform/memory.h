// How the program's heap takes memory from the system.
#pragma once
#include <cstddef>

namespace plat {

// Asks for the heap in large pages where the system gives them. A solution makes and drops
// records by the hundred thousand and its heap grows to tens of megabytes; on a virtual machine
// each first touch of a small page traps to the host and costs tens of microseconds, which on a
// small network is more than the solution itself. The heap is reserved (not touched) in one
// stretch whose first 16 MB are marked for large pages (a larger heap is not rounded up to whole
// large pages past them), large blocks come from it rather than from maps of their own that are
// given back and touched again, and it is not given back while the program runs. Call it before
// the program's static objects are made (a constructor of priority 101 in main's file), so that
// the lasting tables they make come from it; a second call does nothing. Without large pages on
// the system it changes nothing but the reservation.
void prefer_large_pages();

// Zeroed room of `bytes` in small pages, each taking memory only once written: a table laid out
// for the largest case of which a run writes only the start. A map of its own, never given back;
// null when the system gives none.
void* sparse_zeroed_block(std::size_t bytes);
// The stretch of a sparse block from `at` for `bytes` zeroed: its whole pages given back, so that
// they take memory again only once written.
void zero_sparse_stretch(void* at, std::size_t bytes);

}  // namespace plat
