// The effect variant: finds the synthesizer library in this library's own
// folder, lets it create its plug-in object with the host's callback and hands
// that object to the host as an audio effect. Only the category and effect
// name requests are answered here; every other call goes to the synthesizer.
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "framework/vst/VstAbi.h"
#include "fxloader/ElfExports.h"

#define TARNVALE_FX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using ProbeProc = int (*)();

constexpr const char* kProbeExport = "isTarnvale";
constexpr const char* kEntryExport = "VSTPluginMain";
constexpr const char* kLibraryExtension = ".so";
constexpr vst::int32 kFxUniqueId = vst::FourCC('w', 'm', 'T', 'X');
constexpr char kFxEffectName[] = "Tarnvale FX";
constexpr vst::int32 kSynthFlag = vst::kFlagIsSynth;

static_assert(sizeof(kFxEffectName) == 12);
static_assert(sizeof(kFxEffectName) <= vst::kMaxEffectNameLength);

// The dispatcher the synthesizer's objects came with; every object of one
// library has the same one.
std::atomic<vst::DispatcherProc> gSynthDispatcher{nullptr};

template <typename Proc>
Proc SymbolAs(void* library, const char* name)
{
    void* symbol = dlsym(library, name);
    Proc proc = nullptr;
    static_assert(sizeof(proc) == sizeof(symbol));
    std::memcpy(&proc, &symbol, sizeof(proc));
    return proc;
}

// Folder of this library's file, ending with '/'; empty when unknown or when
// the file was named without a folder.
std::string OwnLibraryFolder()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&OwnLibraryFolder), &info) || !info.dli_fname)
        return {};
    const std::string file = info.dli_fname;
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

bool HasLibraryExtension(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return false;
    const std::size_t n = std::strlen(kLibraryExtension);
    if (path.size() - dot != n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = path[dot + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != kLibraryExtension[i])
            return false;
    }
    return true;
}

// Entry names of the folder in byte order, so the search never depends on the
// order the file system lists them in; false when the folder cannot be read.
bool ListFolder(const std::string& folder, std::vector<std::string>& names)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return false;
    while (const dirent* entry = readdir(dir))
        names.emplace_back(entry->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    return true;
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

vst::intptr HookedDispatcher(vst::Effect* effect, vst::int32 opcode, vst::int32 index, vst::intptr value, void* ptr,
                             float opt)
{
    switch (opcode) {
    case vst::kGetPlugCategory:
        return vst::kCategoryEffect;
    case vst::kGetEffectName:
        if (!ptr)
            return 0;
        std::memcpy(ptr, kFxEffectName, sizeof(kFxEffectName));
        return 1;
    default:
        break;
    }
    const vst::DispatcherProc dispatcher = gSynthDispatcher.load(std::memory_order_acquire);
    return dispatcher ? dispatcher(effect, opcode, index, value, ptr, opt) : 0;
}

// Presents the synthesizer's object as the effect. The stored dispatcher only
// ever takes one value: an object from another copy of the synthesizer library
// (the folder changed since the first instance) is closed again and refused.
vst::Effect* Present(vst::Effect* effect)
{
    vst::DispatcherProc expected = nullptr;
    if (!gSynthDispatcher.compare_exchange_strong(expected, effect->dispatcher, std::memory_order_acq_rel) &&
        expected != effect->dispatcher) {
        effect->dispatcher(effect, vst::kClose, 0, 0, nullptr, 0.0f);
        return nullptr;
    }
    effect->flags &= ~kSynthFlag;
    effect->uniqueId = kFxUniqueId;
    effect->dispatcher = &HookedDispatcher;
    return effect;
}

} // namespace

TARNVALE_FX_EXPORT vst::Effect* VSTPluginMain(vst::HostCallback host)
{
    const std::string folder = OwnLibraryFolder();
    // dlopen searches the library path for a name without a '/'.
    const std::string prefix = folder.empty() ? std::string("./") : folder;
    std::vector<std::string> names;
    if (!ListFolder(prefix, names))
        return nullptr;

    for (const std::string& name : names) {
        const std::string path = prefix + name;
        // Only a library that exports the probe is loaded at all: another
        // plug-in's start-up code never runs inside the host.
        if (IsFolder(path) || !HasLibraryExtension(path) || !fxloader::ExportsFunction(path, kProbeExport))
            continue;
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library)
            continue;
        const ProbeProc probe = SymbolAs<ProbeProc>(library, kProbeExport);
        if (!probe || probe() != 1) {
            dlclose(library);
            continue;
        }
        // A library that answers the probe but has no entry point is no
        // synthesizer either.
        const auto entry = SymbolAs<vst::PluginMainProc>(library, kEntryExport);
        if (!entry) {
            dlclose(library);
            continue;
        }
        // The synthesizer library stays loaded for the life of the process.
        vst::Effect* effect = entry(host);
        return effect ? Present(effect) : nullptr;
    }
    return nullptr;
}

// Older hosts look for "main": it hands the callback through unchanged.
TARNVALE_FX_EXPORT vst::Effect* MainEntry(vst::HostCallback host) __asm__("main");
TARNVALE_FX_EXPORT vst::Effect* MainEntry(vst::HostCallback host)
{
    return VSTPluginMain(host);
}
