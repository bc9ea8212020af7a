/*
 * Keeps a slot's description: input counts and port-parameter lists per signal kind, output
 * counts, letters, names and file data. A catalogue's Describe calls ResetDescription, lets the
 * type's describe function fill fields and call SetPortParams, and then rebuilds the names. The
 * accessors map a signal kind to the fields that belong to it. A kind without such fields gets
 * zero, null or an empty list. Audio and sync outputs share the audio letters and names.
 */
#include "core/ModuleDescriptor.h"

#include <cstdio>
#include <cstring>

void SlotFileData::Clear()
{
    words.clear();
    // shrink_to_fit gives back the wave table's memory as well as emptying it.
    words.shrink_to_fit();
    wordCount = 0;
    loadedSample.reset();
    loadPending = false;
    path.clear();
}

// catalog is still null here, so BuildNames leaves both names empty until a catalogue describes
// the slot.
ModuleDescriptor::ModuleDescriptor()
{
    std::strcpy(audioLetters, "ABCDEFGH");
    std::strcpy(modLetters, "ABCDEFGH");
    std::strcpy(gateLetters, "ABCDEFGH");
    BuildNames();
}

ModuleDescriptor::~ModuleDescriptor() = default;

// slot, master, host, catalog and fileData are not touched, so a slot keeps its place, owner and
// file across a change of type.
void ModuleDescriptor::ResetDescription()
{
    type = 0;
    category = 0;
    audioClass = false;
    instanceNumber = 0;
    audioInputs = audioOutputs = 0;
    modInputs = modOutputs = 0;
    gateInputs = gateOutputs = 0;
    syncInputs = syncOutputs = 0;
    audioOrModInputs = 0;
    paramsUsed = 0;
    extraParamsUsed = 0;
    std::strcpy(audioLetters, "ABCDEFGH");
    std::strcpy(modLetters, "ABCDEFGH");
    std::strcpy(gateLetters, "ABCDEFGH");
    audioOutputNames.clear();
    modOutputNames.clear();
    gateOutputNames.clear();
    allPortParams.clear();
    audioPortParams.clear();
    modPortParams.clear();
    gatePortParams.clear();
    syncPortParams.clear();
    audioOrModPortParams.clear();
    BuildNames();
}

void ModuleDescriptor::BuildNames()
{
    typeName = catalog ? catalog->Name(type) : "";
    typeShortName = catalog ? catalog->ShortName(type) : "";
    // For a type named "Osc" and instance 2 this gives "Osc 2" and "Osc2". snprintf cuts the names
    // to 31 and 6 characters.
    if (instanceNumber > 0) {
        std::snprintf(longName, sizeof(longName), "%s %i", typeName, instanceNumber);
        std::snprintf(shortName, sizeof(shortName), "%s%i", typeShortName, instanceNumber);
    } else {
        std::snprintf(longName, sizeof(longName), "%s", typeName);
        std::snprintf(shortName, sizeof(shortName), "%s", typeShortName);
    }
}

namespace {

// The input count and port-parameter list of an input kind; none for others.
struct InputsOfKind {
    int* count;
    std::vector<int>* ports;
};

// Pairs each input kind's count with its port list, so SetPortParams updates both together; kinds
// without inputs get two nulls.
InputsOfKind Inputs(ModuleDescriptor& d, int kind)
{
    switch (kind) {
    case kSignalAudio:
        return {&d.audioInputs, &d.audioPortParams};
    case kSignalMod:
        return {&d.modInputs, &d.modPortParams};
    case kSignalGate:
        return {&d.gateInputs, &d.gatePortParams};
    case kSignalAudioOrMod:
        return {&d.audioOrModInputs, &d.audioOrModPortParams};
    case kSignalSync:
        return {&d.syncInputs, &d.syncPortParams};
    default:
        return {nullptr, nullptr};
    }
}

} // namespace

void ModuleDescriptor::SetPortParams(int kind, const std::vector<int>& values)
{
    const InputsOfKind inputs = Inputs(*this, kind);
    if (!inputs.ports)
        return;
    *inputs.ports = values;
    *inputs.count = static_cast<int>(values.size());
    // allPortParams only grows here and is emptied only by ResetDescription, so it holds every
    // kind's values in the order the kinds were set.
    allPortParams.insert(allPortParams.end(), values.begin(), values.end());
}

void ModuleDescriptor::SetPortParams(int kind, std::initializer_list<int> values)
{
    SetPortParams(kind, std::vector<int>(values));
}

int ModuleDescriptor::GetInputCount(int kind) const
{
    // const_cast only lets the const accessors reuse Inputs; nothing is written through the
    // returned pointers.
    const int* count = Inputs(const_cast<ModuleDescriptor&>(*this), kind).count;
    return count ? *count : 0;
}

int ModuleDescriptor::GetOutputCount(int kind) const
{
    // kSignalAudioOrMod has inputs only, so its output count is 0.
    switch (kind) {
    case kSignalAudio:
        return audioOutputs;
    case kSignalMod:
        return modOutputs;
    case kSignalGate:
        return gateOutputs;
    case kSignalSync:
        return syncOutputs;
    default:
        return 0;
    }
}

const std::vector<int>& ModuleDescriptor::GetPortParams(int kind) const
{
    static const std::vector<int> kNone;
    const std::vector<int>* list = Inputs(const_cast<ModuleDescriptor&>(*this), kind).ports;
    return list ? *list : kNone;
}

const char* ModuleDescriptor::GetOutputLetters(int kind) const
{
    switch (kind) {
    case kSignalAudio:
    case kSignalSync:
        return audioLetters;
    case kSignalMod:
        return modLetters;
    case kSignalGate:
        return gateLetters;
    default:
        return nullptr;
    }
}

const std::vector<const char*>& ModuleDescriptor::GetOutputNames(int kind) const
{
    static const std::vector<const char*> kNone;
    switch (kind) {
    case kSignalAudio:
    case kSignalSync:
        return audioOutputNames;
    case kSignalMod:
        return modOutputNames;
    case kSignalGate:
        return gateOutputNames;
    default:
        return kNone;
    }
}

int ModuleDescriptor::PortParamIndex(int portValue) const
{
    // With 16 parameters per slot, slot 3 and value 5 give block index 53; value -2 is passed to
    // ExtraParamIndex as extra parameter 14 of slot 3.
    if (portValue >= 0)
        return slot * kParamsPerSlot + portValue;
    return ExtraParamIndex(slot, portValue + kParamsPerSlot);
}
