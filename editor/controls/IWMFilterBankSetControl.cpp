/*
 * Implements the filter bank's Set menu. On a press, BuildMenu reads the analyzers of the bank's
 * own kind under the plug-in lock and records one Choice per item, along with the panel generation
 * at that moment. The menu's answer arrives later through a callback, which maps the chosen item
 * index back to its Choice and calls Apply. Apply takes the lock again and checks that the
 * generation, the slot type and the analyzer still match before it writes any parameter through
 * SetPlain, so a menu left open across a panel rebuild changes nothing.
 */
#include "editor/controls/IWMFilterBankSetControl.h"

#include "core/EngineView.h"
#include "core/ModuleDescriptor.h"
#include "core/SignalSource.h"
#include "editor/EditorServices.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IPopupMenu.h"
#include "modules/faces/AnalyzerFace.h"
#include "modules/faces/FilterBankFace.h"
#include "modules/faces/ModuleTypeIds.h"

IWMFilterBankSetControl::IWMFilterBankSetControl(IPlugBase* plug, EngineView& engine, EditorServices& services,
                                                 const IRECT& rect, int slot)
    : IControl(plug, rect), mEngine(engine), mServices(services), mSlot(slot)
{
}

bool IWMFilterBankSetControl::IsFilterBank() const
{
    // Guards every Descriptor read: a slot outside 0..kNumSlots-1 counts as not a filter bank, so
    // BuildMenu adds nothing and Apply refuses.
    return mSlot >= 0 && mSlot < kNumSlots && mEngine.Descriptor(mSlot).type == kTypeFilterBank;
}

void IWMFilterBankSetControl::BuildMenu(IPopupMenu& menu, std::vector<Choice>& choices) const
{
    if (!IsFilterBank())
        return;
    const int master = mEngine.Descriptor(mSlot).master;
    // Walks panel positions rather than slots, so the analyzers appear in the order the panels
    // show them; a position without a valid slot is skipped.
    for (int position = 0; position < kNumSlots; ++position) {
        const int slot = mEngine.PanelOrder(position);
        if (slot < 0 || slot >= kNumSlots)
            continue;
        const ModuleDescriptor& d = mEngine.Descriptor(slot);
        if (d.type != kTypeAnalyzer || d.master != master)
            continue;
        menu.AddItem(d.longName);
        choices.push_back({Choice::kAnalyzer, slot});
    }
    menu.AddSeparator();
    // The separator takes an item index too, so this kNone entry keeps choices[i] aligned with
    // menu item i; without it "All On" and "All Off" would apply the wrong choice.
    choices.push_back({Choice::kNone, -1});
    menu.AddItem("All On");
    choices.push_back({Choice::kAllOn, -1});
    menu.AddItem("All Off");
    choices.push_back({Choice::kAllOff, -1});
}

void IWMFilterBankSetControl::OnMouseDown(int, int, const IMouseMod&)
{
    mServices.HideHiliteFrames();
    if (!GetGUI())
        return;
    IPopupMenu menu;
    std::vector<Choice> choices;
    int generation;
    {
        // Building the menu and reading the generation happen in one lock hold, so the stored
        // generation matches the panel the items came from.
        IMutexLock lock(mEngine.Lock());
        BuildMenu(menu, choices);
        generation = mServices.PanelGeneration();
    }
    // This happens only when the slot is not a filter bank; otherwise the separator and the two
    // "All" items are always present.
    if (menu.NItems() == 0)
        return;
    GetGUI()->PopupMenu(this, menu, mRECT, [this, choices, generation](const IPopupMenuResult& r) {
        // Only a top-level item whose index falls inside choices is applied; the callback carries
        // its own copies of choices and generation for the answer that comes later.
        if (r.chosen && r.path.size() == 1 && r.path.front() >= 0 && r.path.front() < static_cast<int>(choices.size()))
            Apply(choices[static_cast<std::size_t>(r.path.front())], generation);
    });
}

void IWMFilterBankSetControl::SetPlain(int index, double plain)
{
    const IParameter& p = mEngine.Param(index);
    // Only indices below kNumHostParams are reported to the host as a begin/end change; extra and
    // negative indices are set without that.
    const bool host = index >= 0 && index < kNumHostParams;
    if (host)
        mPlug->BeginInformHostOfParamChange(index);
    // The plain value goes through the parameter's own normalization, so a level input's source
    // position such as 30 is stored in the parameter's normalized range.
    mEngine.SetParam(index, p.ParamNormalized(plain));
    if (host)
        mPlug->EndInformHostOfParamChange(index);
}

bool IWMFilterBankSetControl::Apply(const Choice& choice, int generation)
{
    // One hold for all twenty changes: the audio thread never renders a bank
    // half copied.
    IMutexLock lock(mEngine.Lock());
    // The menu was open without the lock, so everything is checked again: a new generation or a
    // pending rebuild means the slot may now hold another module.
    if (choice.kind == Choice::kNone || !AcceptsInput() || generation != mServices.PanelGeneration() ||
        mEngine.PanelRebuildPending() || !IsFilterBank())
        return false;
    const int master = mEngine.Descriptor(mSlot).master;
    const int bank = mSlot * kParamsPerSlot;
    if (choice.kind == Choice::kAnalyzer) {
        const int a = choice.analyzer;
        if (a < 0 || a >= kNumSlots || mEngine.Descriptor(a).type != kTypeAnalyzer ||
            mEngine.Descriptor(a).master != master)
            return false;
        // The analyzer's ten control outputs stand one after another in the
        // bank's list; its output "A" at position first.
        const SourceList& list = master ? mEngine.MasterSources() : mEngine.VoiceSources();
        const int first = list.PositionOfId(SignalSource::ModuleOutputId(a, kSignalMod, 0), kSignalMod);
        // A position of zero or below is refused before any parameter is written, so a bank never
        // ends up with copied pitches but unconnected levels.
        if (first <= 0)
            return false;
        const int analyzer = a * kParamsPerSlot;
        for (int j = 0; j < kBands; ++j) {
            SetPlain(bank + FilterBankFace::kPitchA + j, mEngine.Param(analyzer + AnalyzerFace::kPitchA + j).Value());
            // Band j takes output first + j: with first = 30, band A's level input becomes source
            // 30 and band J's becomes 39.
            SetPlain(ExtraParamIndex(mSlot, FilterBankFace::kLevelA + j), first + j);
        }
    } else {
        const double level = choice.kind == Choice::kAllOn ? 1.0 : 0.0; // the constant "On", or "off"
        for (int j = 0; j < kBands; ++j)
            SetPlain(ExtraParamIndex(mSlot, FilterBankFace::kLevelA + j), level);
    }
    mPlug->RedrawParamControls(); // the panels show the new values and connections
    return true;
}
