#pragma once

// Memory for one thread's allocations, made ready on another thread.
//
// Writing an SVG or PDF picture allocates and frees a few hundred KB over
// and over on the thread that writes it (zlib's state, 270 KB for each
// stream of a PDF, and cairo's buffers). Each page the C library's heap
// takes from the system costs a page fault on its first touch, and glibc
// gives the top of its heap back whenever 128 KB of it lie free there, and
// maps every block of 128 KB or more on its own: the writing paid for the
// same pages again and again, on the run's critical path. Kept, the heap
// took 0.2 ms off writing the PDF of a 10,000,000-part run on 15 cores (2.6
// to 2.4 ms) and 0.13 ms off its SVG (1.85 to 1.72), time stamps around the
// writing, medians of 41 interleaved runs; with 1 MB of it touched beside
// the run on the picture's start thread, the PDF's writing met 11 to 20
// page faults instead of 86 to 131.

// On the thread whose allocations are to find their memory ready: keeps
// the C library's heap from giving memory back to the system and from
// mapping blocks under 4 MB on their own, for the rest of the process, and
// gives bytes of the thread's heap, untouched, for readyHeapBlock; nullptr
// where the C library has no such settings, or no memory to give.
void* heapBlockToReady(long bytes);

// On any thread: touches every page of block, bytes long (as given by
// heapBlockToReady, or nullptr for nothing), and frees it, which leaves its
// pages to the heap of the thread that took it.
void readyHeapBlock(void* block, long bytes);
