// The IDE process's heap policy. A fresh glibc process hands memory back to
// the system as soon as 128 KB lie free at the top of its heap, and serves
// every block of 128 KB or more with its own mapping; both thresholds only
// rise once the process frees a large mapped block. So in a fresh IDE each
// view that is built and dropped (a comparison, a build log, a project tree)
// returns its memory and takes every page back with a fault for the next one,
// and on a virtual machine a fault costs tens of microseconds. The policy
// sets from the start the thresholds glibc's own adjustment reaches after its
// first 32 MB block: blocks below 32 MB come from the heap, and up to 64 MB
// may lie free at its top. Elsewhere than glibc it does nothing.
#pragma once

namespace HeapPolicy {

// Sets the thresholds for the whole process; calling it again does no harm.
void keepFreedMemory();

// The thresholds it sets, in bytes.
inline constexpr long MappedBlockThreshold = 32L * 1024 * 1024;
inline constexpr long KeptTopThreshold = 2 * MappedBlockThreshold;

} // namespace HeapPolicy
