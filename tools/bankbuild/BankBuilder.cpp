/*
 * Turns parsed patches into engine program states and a bank file. ApplyPatch first resets the
 * engine to the empty patch and sets the panel order. It then places every slot's module type, and
 * only after that resolves each value line: as a wave-table import, a MIDI source controller, a
 * slot parameter or a master parameter found by name. BuildProgramState serializes the result, and
 * BuildBankFile assigns patches to program numbers, builds every program, installs the states as
 * the engine's presets and writes the bank. The public functions nest (BuildBankFile →
 * BuildProgramState → ApplyPatch → ResetToEmptyPatch), and each level takes the same engine mutex.
 */
#include "tools/bankbuild/BankBuilder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/Tarnvale.h"
#include "platform/Text.h"
#include "modules/ModuleRegistry.h"
#include "modules/oscillators/OscWavetable.h"

namespace bankbuild {

namespace {

// Linear search over the registry's display names; -1 for an unknown name, which ApplyPatch
// reports as an error.
int TypeByName(const std::string& name)
{
    for (int t = 0; t < kNumModuleTypes; ++t)
        if (name == ModuleRegistry().Name(t))
            return t;
    return -1;
}

// A type whose parameters have their meaning in this build.
bool TypeAvailable(int type)
{
    // Empty always counts as available; any other type needs registry info with a setUp function,
    // and a null info gives false.
    const ModuleTypeInfo* t = ModuleRegistry().Type(type);
    return t && (type == kTypeEmpty || t->setUp != nullptr);
}

// "M:3 P:7" / "M:3 X:2": slot, block or extra index; false for another key.
bool ParseSlotParamKey(const std::string& key, int* slot, bool* extra, int* index)
{
    char kind = 0;
    int s = -1, i = -1, used = 0;
    // %n records how many characters were consumed, and it is not counted in sscanf's result, so
    // requiring used == size rejects trailing text: "M:3 P:7" gives used 7 and passes, while "M:3
    // P:7x" stops at 7 against a size of 8 and fails.
    if (std::sscanf(key.c_str(), "M:%d %c:%d%n", &s, &kind, &i, &used) != 3 || used != static_cast<int>(key.size()) ||
        (kind != 'P' && kind != 'X'))
        return false;
    *slot = s;
    *extra = kind == 'X';
    *index = i;
    return true;
}

// "M:3 file": the slot whose wave-table file a line gives.
bool ParseSlotFileKey(const std::string& key, int* slot)
{
    int s = -1, used = 0;
    // Same full-length check as above, so "M:3 files" is not taken as a file key.
    if (std::sscanf(key.c_str(), "M:%d file%n", &s, &used) != 1 || used != static_cast<int>(key.size()))
        return false;
    *slot = s;
    return true;
}

// "Midi Source 4": the MIDI source (0-based) whose controller a line sets.
bool ParseMidiSourceKey(const std::string& key, int* source)
{
    int n = 0, used = 0;
    // Text numbers sources from 1 and the result is 0-based, so "Midi Source 0" yields -1, which
    // the caller rejects as out of range.
    if (std::sscanf(key.c_str(), "Midi Source %d%n", &n, &used) != 1 || used != static_cast<int>(key.size()))
        return false;
    *source = n - 1;
    return true;
}

// Imports a file under resources/ (the folder above the patch's) into the
// slot's wave tables; the slot's path becomes the name as written, so that
// the bank holds no path of the machine that built it.
void ImportWavetables(Tarnvale& plug, const Patch& patch, const PatchValue& v, int slot, Diagnostics& diag)
{
    namespace fs = std::filesystem;
    // Checked before Descriptor is called, so an out-of-range slot never indexes the engine.
    if (slot < 0 || slot >= kNumSlots) {
        diag.Error(patch.file, v.line, "no slot " + v.key);
        return;
    }
    ModuleDescriptor& d = plug.Descriptor(slot);
    if (d.type != TypeByName("Wavetable Osc.")) {
        diag.Error(patch.file, v.line, "slot " + std::to_string(slot) + " holds no \"Wavetable Osc.\"");
        return;
    }
    const fs::path name(v.value);
    // Rejects absolute names, backslashes and any ".." component, so the joined path cannot leave
    // the folder it is resolved against.
    bool inside = name.is_relative() && v.value.find('\\') == std::string::npos;
    for (const fs::path& part : name)
        inside = inside && part != "..";
    if (!inside) {
        diag.Error(patch.file, v.line, "\"" + v.value + "\" must name a file under resources/");
        return;
    }
    SlotFileData& f = d.fileData;
    // Resolved against the grandparent of the patch file: "bank/patches/03-x.patch" with
    // "wavetables/a.wav" gives "bank/wavetables/a.wav".
    f.path = (fs::path(patch.file).parent_path().parent_path() / name).string();
    f.loadPending = true;
    // Setting the slot's load parameter and announcing the change is how the pending load is asked
    // for; success is judged only from what f holds afterwards.
    const int trigger = slot * kParamsPerSlot + OscWavetable::kLoad;
    plug.GetParamEx(trigger)->Set(0.0);
    plug.OnParamChange(trigger);
    if (f.path.empty() || f.wordCount <= 0) {
        diag.Error(patch.file, v.line, "\"" + v.value + "\" cannot be imported as wave tables");
        // A failed import leaves nothing half-loaded in the slot.
        f.Clear();
        return;
    }
    // The full build-machine path was only needed for loading; the slot keeps the name as written.
    f.path = v.value;
}

// A finite number: "nan" would pass every range check and "inf" says nothing.
bool ParseControllerNumber(const std::string& s, int* out)
{
    const char* end = s.data() + s.size();
    // The whole string must be an integer from -1 to 119; from_chars takes no leading '+', and
    // "1.5" fails because ".5" is left unparsed.
    const auto r = std::from_chars(s.data(), end, *out);
    return r.ec == std::errc() && r.ptr == end && *out >= -1 && *out < 120;
}

bool IsNumber(const std::string& s, double* out)
{
    std::size_t used = 0;
    // The whole string must be consumed, and "nan" or "inf" are refused by the isfinite check.
    return text::ParseDouble(s.c_str(), out, &used) && used == s.size() && std::isfinite(*out);
}

} // namespace

void ResetToEmptyPatch(Tarnvale& plug)
{
    // Panel order goes back to identity, every slot becomes Empty, and every parameter up to
    // kParamMasterOutRight except kParamSpare returns to its default with a change notification.
    // Tuning is reset and all MIDI sources and learn entries are set to -1.
    IMutexLock lock(plug.Mutex());
    int identity[kNumSlots];
    for (int s = 0; s < kNumSlots; ++s)
        identity[s] = s;
    plug.SetPanelOrder(identity);
    for (int s = 0; s < kNumSlots; ++s)
        plug.SetModuleType(s, kTypeEmpty, false, false);
    for (int i = 0; i <= kParamMasterOutRight; ++i) {
        if (i == kParamSpare)
            continue;
        IParameter* p = plug.GetParamEx(i);
        p->Set(p->GetDefault());
        plug.OnParamChange(i);
    }
    plug.ResetTuning();
    for (int n = 0; n < kNumMidiSources; ++n)
        plug.SetMidiSourceController(n, -1);
    for (int c = 0; c < kNumLearnControllers; ++c)
        plug.SetMidiLearnEntry(c, -1);
}

bool ApplyPatch(Tarnvale& plug, const Patch& patch, Diagnostics& diag)
{
    IMutexLock lock(plug.Mutex());
    const std::size_t errorsBefore = diag.errors.size();
    // Starting from the empty patch means anything the patch does not name is at its default, and
    // nothing from a previous program carries over.
    ResetToEmptyPatch(plug);
    if (patch.hasOrder)
        plug.SetPanelOrder(patch.order);

    // Stays true unless some placed type has no set-up; it decides whether an unresolved source
    // selector is a warning or an error.
    bool allAvailable = true;
    for (const PatchSlot& s : patch.slots) {
        const int type = TypeByName(s.type);
        // The slot stays Empty, so later values for it fail with "is Empty".
        if (type < 0) {
            diag.Error(patch.file, s.line, "no module type \"" + s.type + "\"");
            continue;
        }
        // The type is still placed, so the slot is not Empty, but its values are skipped further
        // down.
        if (!TypeAvailable(type)) {
            allAvailable = false;
            diag.Warning(patch.file, s.line,
                         "\"" + s.type + "\" has no parameters in this build; its values are left out");
        }
        plug.SetModuleType(s.slot, type, s.master, false);
    }

    for (const PatchValue& v : patch.values) {
        int index = -1;
        bool selector = false;
        int slot = -1, k = -1;
        bool extra = false;
        // Keys are tried in this order: wave-table file, MIDI source, slot parameter, and
        // otherwise a master parameter by name.
        if (ParseSlotFileKey(v.key, &slot)) {
            ImportWavetables(plug, patch, v, slot, diag);
            continue;
        }
        if (int source = -1; ParseMidiSourceKey(v.key, &source)) {
            int controller = -2;
            if (source < 0 || source >= kNumMidiSources)
                diag.Error(patch.file, v.line, "no MIDI source " + v.key.substr(12) + " (1 to 16)");
            else if (!ParseControllerNumber(v.value, &controller))
                diag.Error(patch.file, v.line, "a MIDI source follows a controller 0 to 119, or -1 for none");
            else
                plug.SetMidiSourceController(source, controller);
            continue;
        }
        if (ParseSlotParamKey(v.key, &slot, &extra, &k)) {
            if (slot < 0 || slot >= kNumSlots || k < 0 || k >= kParamsPerSlot) {
                diag.Error(patch.file, v.line, "no parameter " + v.key);
                continue;
            }
            const ModuleDescriptor& d = plug.Descriptor(slot);
            if (d.type == kTypeEmpty) {
                diag.Error(patch.file, v.line, "slot " + std::to_string(slot) + " is Empty");
                continue;
            }
            // No error here: the slot line already carried the warning.
            if (!TypeAvailable(d.type))
                continue; // warned at the slot
            const int used = extra ? d.extraParamsUsed : d.paramsUsed;
            if (k >= used) {
                diag.Error(patch.file, v.line,
                           std::string("\"") + d.typeName + "\" uses " + std::to_string(used) +
                               (extra ? " extra" : "") + " parameters; " + v.key + " is not one");
                continue;
            }
            // A block parameter is numbered slot-major: slot 3, block parameter 7 is 3 *
            // kParamsPerSlot + 7.
            index = extra ? ExtraParamIndex(slot, k) : slot * kParamsPerSlot + k;
            const int port = extra ? k - kParamsPerSlot : k;
            // Marks a parameter that selects a source by listing it in allPortParams; only such
            // values may be downgraded to warnings below.
            selector = std::find(d.allPortParams.begin(), d.allPortParams.end(), port) != d.allPortParams.end();
        } else {
            // The first parameter whose display name equals the key wins, and the loop stops as
            // soon as index is set.
            for (int i = kNumSlotParams; i <= kParamMasterOutRight && index < 0; ++i)
                if (i != kParamSpare && v.key == plug.GetParamEx(i)->GetName())
                    index = i;
            if (index < 0) {
                diag.Error(patch.file, v.line, "no parameter \"" + v.key + "\"");
                continue;
            }
            // The voice-sum and master-out parameters choose sources, so they are treated as
            // selectors.
            selector = index == kParamVoicesSumLeft || index == kParamVoicesSumRight || index == kParamMasterOutLeft ||
                       index == kParamMasterOutRight;
        }

        IParameter* p = plug.GetParamEx(index);
        bool found = false;
        double value = 0.0;
        // First, an exact match with one of the display texts gives that text's stored value.
        for (int t = 0; t < p->NDisplayTexts() && !found; ++t) {
            int textValue = 0;
            const char* txt = p->GetDisplayTextAtIdx(t, &textValue);
            if (txt && v.value == txt) {
                value = textValue;
                found = true;
            }
        }
        // A list of numbers (the voice counts) is written as one of them: any
        // other number would be taken as a place in the list.
        bool numberTexts = false;
        for (int t = 0; t < p->NDisplayTexts() && !numberTexts; ++t) {
            double n = 0.0;
            const char* txt = p->GetDisplayTextAtIdx(t, nullptr);
            numberTexts = txt && IsNumber(txt, &n);
        }
        // When the texts are numbers, the value must be one of them: with texts "1, 2, 4, 8", "3"
        // is an error listing them, and "4" already matched above.
        if (!found && numberTexts) {
            std::string texts;
            for (int t = 0; t < p->NDisplayTexts(); ++t)
                texts += std::string(t > 0 ? ", " : "") + p->GetDisplayTextAtIdx(t, nullptr);
            diag.Error(patch.file, v.line, "\"" + v.value + "\" is no value of " + v.key + " (" + texts + ")");
            continue;
        }
        if (!found && IsNumber(v.value, &value)) {
            // The range is inclusive at both ends.
            if (value < p->GetMin() || value > p->GetMax()) {
                diag.Error(patch.file, v.line,
                           v.key + " = " + v.value + " lies outside " + text::Fixed(p->GetMin(), 3) + " to " +
                               text::Fixed(p->GetMax(), 3));
                continue;
            }
            found = true;
        }
        if (!found) {
            // An unknown source name may belong to a type this build cannot set up, so it is only
            // a warning then.
            if (selector && !allAvailable)
                diag.Warning(patch.file, v.line,
                             "no source \"" + v.value + "\" in this build (a module type above has no " +
                                 "parameters yet); " + v.key + " stays \"off\"");
            else
                diag.Error(patch.file, v.line, "\"" + v.value + "\" is no value of " + v.key);
            continue;
        }
        // Each value is set and announced at once, in file order.
        p->Set(value);
        plug.OnParamChange(index);
    }
    // Only errors added by this call count; warnings never fail.
    return diag.errors.size() == errorsBefore;
}

bool BuildProgramState(Tarnvale& plug, const Patch& patch, StateChunk& state, Diagnostics& diag)
{
    IMutexLock lock(plug.Mutex());
    if (!ApplyPatch(plug, patch, diag))
        return false;
    state.Clear();
    return plug.SerializeState(state);
}

bool BuildBankFile(Tarnvale& plug, const std::vector<Patch>& patches, const std::string& outPath, Diagnostics& diag)
{
    IMutexLock lock(plug.Mutex());
    const Patch* byProgram[kNumPrograms] = {};
    for (const Patch& p : patches) {
        if (p.program < 0 || p.program >= kNumPrograms) {
            diag.Error(p.file, 1, "the file name must start with a program number 00 to 63 and \"-\"");
            continue;
        }
        // A second patch for the same program is an error naming the first file; the first one
        // keeps the program.
        if (byProgram[p.program]) {
            diag.Error(p.file, 1,
                       "program " + std::to_string(p.program) + " also comes from " + byProgram[p.program]->file);
            continue;
        }
        byProgram[p.program] = &p;
    }
    // Any error already in diag stops here, not only those just added.
    if (!diag.errors.empty())
        return false;

    // Its file is empty, so a failure for it is reported as "program N".
    Patch init;
    init.name = "Init";
    // All 64 states are built before any preset is touched, so a failure leaves the presets
    // unchanged.
    StateChunk states[kNumPrograms];
    bool ok = true;
    for (int i = 0; i < kNumPrograms; ++i) {
        const Patch& patch = byProgram[i] ? *byProgram[i] : init;
        if (!BuildProgramState(plug, patch, states[i], diag)) {
            diag.Error(patch.file.empty() ? "program " + std::to_string(i) : patch.file, 1, "no state written");
            ok = false;
        }
    }
    if (!ok)
        return false;

    for (int i = 0; i < kNumPrograms; ++i) {
        PresetSlot* slot = plug.GetPreset(i);
        slot->initialized = true;
        slot->SetName(byProgram[i] ? byProgram[i]->name.c_str() : "Init");
        // The state is moved into a shared constant chunk.
        slot->chunk = std::make_shared<const StateChunk>(std::move(states[i]));
    }
    // Program 0 is made current before the bank is saved.
    plug.SetCurrentPresetIdx(0);
    if (!plug.SaveBankFile(outPath.c_str())) {
        // Pushed directly because the message has no line to prefix.
        diag.errors.push_back(outPath + ": cannot be written");
        return false;
    }
    return true;
}

} // namespace bankbuild
