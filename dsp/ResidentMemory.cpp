#include "dsp/ResidentMemory.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace resident {

void MakeResident(void* data, std::size_t bytes)
{
    static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (at + page - 1) & ~(page - 1);
    const std::uintptr_t end = (at + bytes) & ~(page - 1);
    if (end <= begin)
        return;
#ifdef MADV_POPULATE_WRITE
    // Taken at its word only where the first page then is resident: an
    // emulator may accept the call and do nothing.
    unsigned char first = 0;
    if (madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) == 0 &&
        mincore(reinterpret_cast<void*>(begin), static_cast<std::size_t>(page), &first) == 0 && (first & 1) != 0)
        return;
#endif
    // Page by page, here rather than where the memory is first used.
    for (std::uintptr_t p = begin; p < end; p += page) {
        volatile unsigned char* byte = reinterpret_cast<volatile unsigned char*>(p);
        *byte = *byte;
    }
}

} // namespace resident
