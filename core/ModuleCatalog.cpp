/*
 * Looks up a type's row by id and dispatches through the row's function pointers, using defaults
 * when a row or pointer is missing. Every lookup goes through Type, which checks the id against
 * kNumModuleTypes, so the name, category and flag accessors return an empty string, kCategoryNone,
 * 0 or false for an unknown id. SetupSlot fills a descriptor through Describe and then sets up the
 * slot's parameter block. Create builds an instance from a descriptor whose type Describe has
 * already set.
 */
#include "core/ModuleCatalog.h"

#include "core/Module.h"
#include "core/ModuleDescriptor.h"

namespace {

// Indexed by the ModuleCategory value, so the order must match that enum; CategoryName reads the
// entry at the category number directly.
const char* const kCategoryNames[kNumCategories] = {"None",       "Oscillators", "Filters", "Amplifiers", "Processors",
                                                    "Modulators", "Sequencers",  "Effects", "Tools"};

} // namespace

ModuleCatalog::ModuleCatalog(std::span<const ModuleTypeInfo, kNumModuleTypes> rows, SetUpParamsFn emptyBlock,
                             const std::vector<int> (&categoryLists)[kNumCategories], ReadSlotFileFn readSlotFile)
    : mRows(rows), mEmptyBlock(emptyBlock), mCategoryLists(categoryLists), mReadSlotFile(readSlotFile)
{
}

void ModuleCatalog::ReadSlotFile(int type, SlotFileData& file, const SlotFileRead& read) const
{
    // Both the optional reader and the row's fileData flag are needed; an unknown id fails
    // HasFileData, so nothing is read.
    if (mReadSlotFile && HasFileData(type))
        mReadSlotFile(type, file, read);
}

const ModuleTypeInfo* ModuleCatalog::Type(int type) const
{
    return (type >= 0 && type < kNumModuleTypes) ? &mRows[static_cast<std::size_t>(type)] : nullptr;
}

const char* ModuleCatalog::Name(int type) const
{
    const ModuleTypeInfo* t = Type(type);
    return t ? t->name : "";
}

const char* ModuleCatalog::ShortName(int type) const
{
    const ModuleTypeInfo* t = Type(type);
    return t ? t->shortName : "";
}

int ModuleCatalog::Category(int type) const
{
    const ModuleTypeInfo* t = Type(type);
    return t ? t->category : kCategoryNone;
}

int ModuleCatalog::StateExtraParams(int type) const
{
    const ModuleTypeInfo* t = Type(type);
    return t ? t->stateExtraParams : 0;
}

bool ModuleCatalog::HasFileData(int type) const
{
    const ModuleTypeInfo* t = Type(type);
    return t && t->fileData;
}

bool ModuleCatalog::KeepsValues(int fromType, int toType) const
{
    const ModuleTypeInfo* a = Type(fromType);
    const ModuleTypeInfo* b = Type(toType);
    // Needs both ids valid, distinct and in the same family other than kNone: two kMonoFilters
    // types keep values, a type changed to itself does not, and two kNone types never do.
    return a && b && fromType != toType && a->keepFamily != KeepFamily::kNone && a->keepFamily == b->keepFamily;
}

const char* ModuleCatalog::CategoryName(int category)
{
    return (category >= 0 && category < kNumCategories) ? kCategoryNames[category] : "";
}

const std::vector<int>& ModuleCatalog::CategoryList(int category) const
{
    static const std::vector<int> kNone;
    // An out-of-range category gets the shared empty list, so callers always receive a valid
    // reference.
    return (category >= 0 && category < kNumCategories) ? mCategoryLists[category] : kNone;
}

void ModuleCatalog::SetupSlot(ModuleDescriptor& desc, ModuleHost& host, int slot, int type) const
{
    // The host is stored before the id is checked, so an unknown id still records it; Describe
    // then stores only catalog and slot.
    desc.host = &host;
    const ModuleTypeInfo* t = Type(type);
    Describe(desc, slot, type);
    // The set-up receives the slot's first block index, slot * kParamsPerSlot. A row without its
    // own set-up uses the Empty block function given to the constructor.
    if (t)
        (t->setUp ? t->setUp : mEmptyBlock)(slot * kParamsPerSlot, host);
}

void ModuleCatalog::Describe(ModuleDescriptor& desc, int slot, int type) const
{
    // catalog must be set before ResetDescription, because that calls BuildNames, which reads the
    // type names through catalog.
    desc.catalog = this;
    desc.slot = slot;
    const ModuleTypeInfo* t = Type(type);
    if (!t)
        return;
    // The row gives the type, category and audio class; the describe
    // function adds the ports, outputs and names.
    desc.ResetDescription();
    desc.type = type;
    desc.category = t->category;
    desc.audioClass = t->audioClass;
    if (t->describe)
        t->describe(desc);
    desc.BuildNames();
}

std::unique_ptr<Module> ModuleCatalog::Create(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host) const
{
    // desc must not be null; the type Describe stored picks the factory, and a missing row or
    // create pointer gives a plain Module.
    const ModuleTypeInfo* t = Type(desc->type);
    if (t && t->create)
        return t->create(desc, voice, host);
    return std::make_unique<Module>(desc, voice, host);
}
