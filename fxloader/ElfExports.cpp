/*
 * Reads the file with pread and checks its ELF header against this build's class, byte order and
 * machine. It then reads the section headers and each dynamic symbol table in turn, together with
 * its linked string table. Read refuses any range past the size Regular recorded, so a truncated
 * file or a lying header fails instead of being read past its end. A match is a defined global or
 * weak function whose whole name equals the one asked for.
 */
#include "fxloader/ElfExports.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace fxloader {
namespace {

// The ELF types of this process's width.
using Ehdr = ElfW(Ehdr);
using Shdr = ElfW(Shdr);
using Sym = ElfW(Sym);
#if __SIZEOF_POINTER__ == 8
constexpr unsigned char kClass = ELFCLASS64;
#define TV_ELF_ST_BIND ELF64_ST_BIND
#define TV_ELF_ST_TYPE ELF64_ST_TYPE
#else
constexpr unsigned char kClass = ELFCLASS32;
#define TV_ELF_ST_BIND ELF32_ST_BIND
#define TV_ELF_ST_TYPE ELF32_ST_TYPE
#endif
#if defined(__x86_64__)
constexpr std::uint16_t kMachine = EM_X86_64;
#elif defined(__i386__)
constexpr std::uint16_t kMachine = EM_386;
#else
#error "ELF machine of this build unknown"
#endif

// A symbol table larger than this is not a plug-in's.
constexpr std::uint64_t kMaxTableBytes = 64u << 20;

class File {
public:
    // O_NONBLOCK keeps the open of a FIFO or device from hanging; Regular rejects those files
    // afterwards.
    explicit File(const std::string& path) : mFd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)) {}
    ~File()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // This has to succeed before Read is used, because it sets the size that Read's bounds check
    // uses.
    bool Regular()
    {
        struct stat st {};
        if (mFd < 0 || ::fstat(mFd, &st) != 0 || !S_ISREG(st.st_mode))
            return false;
        mSize = static_cast<std::uint64_t>(st.st_size);
        return true;
    }
    // Reads size bytes at offset; false when they are not all in the file.
    bool Read(std::uint64_t offset, void* out, std::uint64_t size) const
    {
        // Written so that offset + size cannot wrap. With a 100-byte file, offset 90 and size 20
        // fail because 20 > 100 - 90.
        if (offset > mSize || size > mSize - offset)
            return false;
        auto* p = static_cast<char*>(out);
        while (size > 0) {
            const ssize_t n = ::pread(mFd, p, size, static_cast<off_t>(offset));
            // A result of 0 means end of file; after a short read, the loop continues from where
            // it stopped.
            if (n <= 0)
                return false;
            p += n;
            offset += static_cast<std::uint64_t>(n);
            size -= static_cast<std::uint64_t>(n);
        }
        return true;
    }

private:
    int mFd;
    std::uint64_t mSize = 0;
};

} // namespace

bool ExportsFunction(const std::string& path, const char* name)
{
    File file(path);
    Ehdr eh{};
    // Only little-endian objects are accepted, which covers both machines this builds for.
    // e_shentsize must equal sizeof(Shdr) for the array read below.
    if (!file.Regular() || !file.Read(0, &eh, sizeof(eh)) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
        eh.e_ident[EI_CLASS] != kClass || eh.e_ident[EI_DATA] != ELFDATA2LSB || eh.e_type != ET_DYN ||
        eh.e_machine != kMachine || eh.e_shentsize != sizeof(Shdr) || eh.e_shnum == 0)
        return false;
    std::vector<Shdr> sections(eh.e_shnum);
    if (!file.Read(eh.e_shoff, sections.data(), sizeof(Shdr) * sections.size()))
        return false;
    const std::size_t nameLength = std::strlen(name);
    for (const Shdr& sh : sections) {
        if (sh.sh_type != SHT_DYNSYM || sh.sh_entsize != sizeof(Sym) || sh.sh_link >= sections.size())
            continue;
        const Shdr& strtab = sections[sh.sh_link];
        if (sh.sh_size > kMaxTableBytes || strtab.sh_size > kMaxTableBytes)
            return false;
        std::vector<Sym> symbols(sh.sh_size / sizeof(Sym));
        std::vector<char> strings(strtab.sh_size);
        if (!file.Read(sh.sh_offset, symbols.data(), sizeof(Sym) * symbols.size()) ||
            !file.Read(strtab.sh_offset, strings.data(), strings.size()))
            return false;
        for (const Sym& s : symbols) {
            const unsigned bind = TV_ELF_ST_BIND(s.st_info);
            // Undefined symbols are imports, so they are skipped along with data and local
            // symbols.
            if (s.st_shndx == SHN_UNDEF || TV_ELF_ST_TYPE(s.st_info) != STT_FUNC ||
                (bind != STB_GLOBAL && bind != STB_WEAK) || s.st_name >= strings.size())
                continue;
            // The name ends within the table.
            const char* symbolName = strings.data() + s.st_name;
            const std::size_t room = strings.size() - s.st_name;
            // room > nameLength means the name and its terminator lie inside the table, so
            // comparing nameLength + 1 bytes also rejects longer names that begin with it. For
            // example, a 20-byte table, st_name 15 and a 4-character name give room 5, just
            // enough.
            if (room > nameLength && std::memcmp(symbolName, name, nameLength + 1) == 0)
                return true;
        }
    }
    return false;
}

} // namespace fxloader
