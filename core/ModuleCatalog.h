// The module types as the engine sees them: one row per type id with its
// names, category and the facts the engine needs, plus the two dispatches
// (describe and set up a slot; create an instance). The module library fills
// the rows; the plug-in object is given the catalogue at construction, so the
// engine depends on no module type.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "core/Constants.h"

class Module;
class ModuleDescriptor;
class ModuleHost;
class PolyVoice;
struct SlotFileData;

using DescribeFn = void (*)(ModuleDescriptor& desc);
using SetUpParamsFn = void (*)(int firstParam, ModuleHost& host);
using CreateModuleFn = std::unique_ptr<Module> (*)(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host);
// What a slot's file is read for: the user's folder of samples, the rate the
// slot's instances play at, the sample memory the patch's other slots leave,
// and whether the user has just picked the file.
struct SlotFileRead {
    std::string wavFolder;
    double sampleRate = 44100.0;
    std::uint64_t sampleRoom = std::numeric_limits<std::uint64_t>::max();
    bool chosen = false;
};
// Reads the file that a slot of the type names into its file data (a pending
// wave-table import, the sample of its path). Runs ahead of the module
// instances, outside the plug-in lock.
using ReadSlotFileFn = void (*)(int type, SlotFileData& file, const SlotFileRead& read);

// Types whose block values survive a change between them (same mode).
enum class KeepFamily : int { kNone = 0, kMonoFilters, kStereoFilters };

struct ModuleTypeInfo {
    int id;
    const char* name;
    const char* shortName;
    int category;
    bool audioClass;
    DescribeFn describe;   // ports, outputs and names; null: none
    SetUpParamsFn setUp;   // null: the Empty block
    CreateModuleFn create; // null: a plain Module
    int stateExtraParams;  // extra parameters kept in the program state
    bool fileData;         // the slot keeps a wave table or sample path
    KeepFamily keepFamily;
};

constexpr int kTypeEmpty = 0;

enum ModuleCategory : int {
    kCategoryNone = 0,
    kCategoryOscillators = 1,
    kCategoryFilters = 2,
    kCategoryAmplifiers = 3,
    kCategoryProcessors = 4,
    kCategoryModulators = 5,
    kCategorySequencers = 6,
    kCategoryEffects = 7,
    kCategoryTools = 8,
};
constexpr int kNumCategories = 9;

class ModuleCatalog {
public:
    // rows[i].id == i for every type; emptyBlock sets up type 0's block.
    ModuleCatalog(std::span<const ModuleTypeInfo, kNumModuleTypes> rows, SetUpParamsFn emptyBlock,
                  const std::vector<int> (&categoryLists)[kNumCategories], ReadSlotFileFn readSlotFile = nullptr);

    // The row of a type; null for an id outside 0..55.
    const ModuleTypeInfo* Type(int type) const;
    const char* Name(int type) const;
    const char* ShortName(int type) const;
    int Category(int type) const;
    int StateExtraParams(int type) const;
    bool HasFileData(int type) const;
    // True when the block values are kept from one type to the other.
    bool KeepsValues(int fromType, int toType) const;
    static const char* CategoryName(int category);
    // Type ids of a category in menu order.
    const std::vector<int>& CategoryList(int category) const;

    // Describe the slot and set up its 16 parameters for the type; an id
    // outside 0..55 changes nothing.
    void SetupSlot(ModuleDescriptor& desc, ModuleHost& host, int slot, int type) const;
    // Only the description (no parameter record is touched): for a scratch
    // descriptor that instances are made ahead with.
    void Describe(ModuleDescriptor& desc, int slot, int type) const;
    // A new instance of the descriptor's type (a plain Module for Empty and
    // unknown ids). Instances may be made ahead, outside
    // the plug-in lock, with a scratch descriptor of the same type, and bound
    // to the slot's own descriptor later (Module::Rebind): a module's
    // constructor reads only its descriptor's output counts and asks its host
    // nothing but a voice's place.
    std::unique_ptr<Module> Create(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host) const;
    // See ReadSlotFileFn; nothing for a type without file data.
    void ReadSlotFile(int type, SlotFileData& file, const SlotFileRead& read) const;

private:
    std::span<const ModuleTypeInfo, kNumModuleTypes> mRows;
    SetUpParamsFn mEmptyBlock;
    const std::vector<int> (&mCategoryLists)[kNumCategories];
    ReadSlotFileFn mReadSlotFile;
};

template <typename T>
std::unique_ptr<Module> CreateModule(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host)
{
    std::unique_ptr<T> m = std::make_unique<T>(desc, voice, host);
    // &T::ControlTick names Module's own when no class on the way overrides it.
    if constexpr (std::is_same_v<decltype(&T::ControlTick), void (Module::*)(bool)>)
        m->SetEmptyControlTick();
    if constexpr (std::is_same_v<decltype(&T::ProcessSample), void (Module::*)()>)
        m->SetEmptyProcessSample();
    if constexpr (!std::is_same_v<decltype(&T::ProcessRun), void (Module::*)(int)>) {
        m->mHasRunVersion = true;
        m->AllocateRuns();
    }
    return m;
}
