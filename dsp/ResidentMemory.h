// Memory about to be filled (a table, a chunk of large blocks), made resident
// in one system call instead of one page fault per page as it is first
// written. Each fault enters the kernel: a few microseconds on a machine,
// tens on a virtual machine, so a few megabytes of fresh pages touched one by
// one cost tens of milliseconds.
#pragma once

#include <cstddef>

namespace resident {

// The whole pages inside [data, data + bytes) made resident and writable;
// their contents do not change. Where the system cannot do it in one call (a
// kernel before 5.14, an emulator) each page is written here in turn.
void MakeResident(void* data, std::size_t bytes);

} // namespace resident
