// Large blocks of the C library's allocator on huge pages.
//
// A scene's pictures are made as it opens: the GL driver allocates each
// texture's storage and clears it in one call, and on 4 KiB pages every one
// of them is a page fault the kernel serves then (about 8,700 for the world
// map's 34 MiB page, over 100 ms of one frame on a virtual machine). Backed
// by 2 MiB pages the same storage takes a handful of faults. The C library
// only advises huge pages for its blocks when its tunable
// "glibc.malloc.hugetlb" is set at start, and it reads its tunables before
// main, so a program that wants them restarts itself once with the tunable
// set.
#pragma once

namespace ember {

// Restarts the program (same executable, arguments and process) with the
// tunable set, unless the environment already names it; a value there (0
// turns it off, for a debugger or a memory checker) is kept as given.
// Returns only when no restart happened: the tunable was already named, or
// the restart failed (logged; the program runs on with the small pages).
// Call it first thing in main, before any thread starts.
void restartWithHugePageAllocator(char** argv);

} // namespace ember
