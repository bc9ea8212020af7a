/*
 * Implements the source selector: TakeDrawState caches the parameter's display text for Draw,
 * which shows a two-frame button with that text only when lit. Hovering over a lit button
 * highlights the source, and a press builds a sorted menu from the master or voice list. The
 * entries, the menu and the panel generation are read under one engine lock, so they agree with
 * each other. The menu's answer arrives later in a callback that holds its own copy of the
 * entries. SourceChosen then checks under the lock again, finds the source by its id and turns its
 * position into a normalized value.
 */
#include "editor/controls/IWMSourcesMenuControl.h"

#include <algorithm>
#include <cmath>

#include "core/EngineView.h"
#include "core/ModuleDescriptor.h"
#include "core/SignalSource.h"
#include "editor/EditorServices.h"
#include "editor/controls/ButtonText.h"
#include "editor/controls/ProgramChangedBox.h"
#include "framework/graphics/IGraphics.h"

using editor::SourceEntry;

IWMSourcesMenuControl::IWMSourcesMenuControl(IPlugBase* plug, EngineView& engine, EditorServices& services, int x,
                                             int y, int paramIdx, int kind, bool master, const IBitmap& bitmap)
    : IControl(plug, IRECT(x - 1, y - 2, x - 1 + bitmap.FrameWidth(), y - 2 + bitmap.FrameHeight()), paramIdx),
      mEngine(engine), mServices(services), mKind(kind), mMaster(master), mBitmap(bitmap),
      mText(12, IColor(192, 0, 0, 0))
{
    // The label area starts 4 pixels below the button's top, and its bottom limit starts at the
    // button's bottom until KeepTextAbove raises it.
    mTextRECT = mRECT;
    mTextRECT.T += 4;
    mTextBottom = mTextRECT.B;
    mText.fit = true; // "VoiceL" and "Amp1L" in a 34-pixel button
    mText.valign = IText::kVAlignMiddle;
    mDblAsSingleClick = true;
}

void IWMSourcesMenuControl::BindToPlug()
{
    if (const IParameter* p = GetParam())
        mValue = p->GetNormalized(); // 0 for a selector with "off" alone
    // Setting the tooltip at bind time means it matches the value before any change arrives from
    // the plug-in.
    UpdateTooltip();
}

void IWMSourcesMenuControl::TakeDrawState()
{
    mShownText = CurrentText();
}

const SourceList& IWMSourcesMenuControl::List() const
{
    return mMaster ? mEngine.MasterSources() : mEngine.VoiceSources();
}

int IWMSourcesMenuControl::Choices() const
{
    const IParameter* p = GetParam();
    const double max = p ? p->GetMax() : 0.0;
    // The parameter's maximum plus one. For example, max 3 gives 4 positions, while a missing
    // parameter, a max below 1 or a max of 1e6 or more gives 1.
    return (max >= 1.0 && max < 1e6) ? static_cast<int>(max) + 1 : 1;
}

std::string IWMSourcesMenuControl::CurrentText() const
{
    const IParameter* p = GetParam();
    if (!p)
        return std::string();
    char buf[IParameter::kDisplayBufferLength] = {};
    // The text is formatted from the plain value, not the normalized one.
    p->ParamDisplayText(p->Value(), false, buf, true);
    return buf;
}

void IWMSourcesMenuControl::UpdateTooltip()
{
    IMutexLock lock(mEngine.Lock());
    const std::string text = CurrentText();
    // The display text is the short name, and the lookup turns it into the long name. Empty text
    // or a name the list lacks leaves the tooltip empty.
    const char* longName = text.empty() ? nullptr : List().LongNameOf(text.c_str());
    SetTooltip(longName ? longName : "");
}

void IWMSourcesMenuControl::ValueFromPlug(double value)
{
    IControl::ValueFromPlug(value);
    UpdateTooltip();
}

void IWMSourcesMenuControl::Draw(IDrawContext& g)
{
    // Any position past the first counts as lit and uses frame 2; position 0 uses frame 1 and has
    // no label.
    const bool lit = mValue > 0.0;
    g.DrawBitmap(mBitmap, mRECT, lit ? 2 : 1, mBlendWeight);
    if (!lit || mShownText.empty())
        return;
    IRECT r = editor::ButtonTextRect(mTextRECT);
    // Capping the bottom keeps the label off a button stacked over this one's lower part.
    r.B = std::min(r.B, mTextBottom);
    g.DrawText(mText, mShownText, r);
}

void IWMSourcesMenuControl::OnMouseOver(int, int, const IMouseMod&)
{
    // A dark button takes no hover state and highlights nothing.
    if (mValue <= 0.0) {
        mHover = false;
        return;
    }
    // It redraws only when the hover begins, not on every mouse move.
    if (!mHover) {
        mHover = true;
        Redraw();
    }
    if (!mEngine.HighlightSources())
        return;
    IMutexLock lock(mEngine.Lock());
    const IParameter* p = GetParam();
    const double v = p ? p->Value() : 0.0;
    // The plain value is truncated to a list position; a negative or out-of-range value falls back
    // to position 0.
    const int position = (v >= 0.0 && v < 1e6) ? static_cast<int>(v) : 0;
    if (const SignalSource* s = List().FindByPosition(position, mKind))
        mServices.HiliteSource(*s);
}

void IWMSourcesMenuControl::OnMouseOut()
{
    if (!mHover)
        return;
    mHover = false;
    Redraw();
    mServices.HideHiliteFrames();
}

std::string IWMSourcesMenuControl::SourceGroupName(const SignalSource& source) const
{
    // A group outside the slot range has no slot descriptor, so it gets no group name.
    if (source.group < 0 || source.group >= kNumSlots)
        return std::string();
    const ModuleDescriptor& d = mEngine.Descriptor(source.group);
    // For the audio-or-mod kind, having more than one output of either sort is enough.
    const bool several =
        mKind == kSignalAudioOrMod ? (d.audioOutputs > 1 || d.modOutputs > 1) : d.GetOutputCount(mKind) > 1;
    return several ? d.longName : std::string();
}

std::vector<SourceEntry> IWMSourcesMenuControl::CollectEntries() const
{
    std::vector<SourceEntry> entries;
    const SourceList& list = List();
    const int choices = Choices();
    entries.reserve(static_cast<std::size_t>(choices));
    // Positions the list cannot find are skipped, so there may be fewer entries than positions.
    // Each entry keeps its parameter position because sorting reorders the entries.
    for (int i = 0; i < choices; ++i) {
        const SignalSource* s = list.FindByPosition(i, mKind);
        if (!s)
            continue; // a position the list no longer has
        SourceEntry e;
        e.id = s->id;
        e.kind = s->kind;
        e.group = s->group;
        e.index = s->index;
        e.position = i;
        e.shortName = s->shortName;
        e.longName = s->longName;
        if (s->group >= 0) {
            // If several panel indices match, the last one wins; if none match, the default value
            // stays.
            for (int p = 0; p < kNumSlots; ++p)
                if (mEngine.PanelOrder(p) == s->group)
                    e.panelPosition = p;
            e.groupName = SourceGroupName(*s);
        }
        entries.push_back(std::move(e));
    }
    // After sorting, a menu tag is an index into entries, not a parameter position.
    editor::SortSourceEntries(entries);
    return entries;
}

void IWMSourcesMenuControl::OnMouseDown(int, int, const IMouseMod&)
{
    ShowSourcesMenu();
}

void IWMSourcesMenuControl::ShowSourcesMenu()
{
    mServices.HideHiliteFrames();
    // The highlight frames are already hidden even when there is no GUI to show a menu.
    if (!GetGUI())
        return;
    std::vector<SourceEntry> entries;
    IPopupMenu menu;
    int generation;
    {
        IMutexLock lock(mEngine.Lock());
        entries = CollectEntries();
        bool midiAssigned = false;
        // This is true when at least one MIDI source has a controller assigned (a value of 0 or
        // more).
        for (int n = 0; n < kNumMidiSources; ++n)
            midiAssigned |= mEngine.MidiSourceController(n) >= 0;
        menu = editor::BuildSourcesMenu(entries, mKind, CurrentText(), midiAssigned);
        generation = mServices.PanelGeneration();
    }
    // The callback ignores a dismissed menu or a tag outside the copied entries. The box appears
    // only when SourceChosen refuses because of a panel or program change.
    GetGUI()->PopupMenu(this, menu, mRECT, [this, entries, generation](const IPopupMenuResult& r) {
        if (r.chosen && r.tag >= 0 && r.tag < static_cast<int>(entries.size()) &&
            !SourceChosen(entries[static_cast<std::size_t>(r.tag)], generation) && GetGUI())
            editor::ShowProgramChangedBox(*GetGUI());
    });
}

bool IWMSourcesMenuControl::SourceChosen(const SourceEntry& entry, int generation)
{
    IMutexLock lock(mEngine.Lock());
    // The lists may have been rebuilt while the menu was open: the choice is
    // found again by its id, and dropped when the panels changed meanwhile.
    if (!AcceptsInput() || generation != mServices.PanelGeneration() || mEngine.PanelRebuildPending())
        return false;
    // If the source is gone or lies beyond the current range, this returns true without setting
    // anything, so no box is shown.
    const int position = List().PositionOfId(entry.id, mKind);
    const int choices = Choices();
    if (position < 0 || position >= choices)
        return true;
    // For example, position 3 of 5 choices gives 0.75, and a single choice gives 0.
    const double value = choices > 1 ? static_cast<double>(position) / (choices - 1) : 0.0;
    SetValueFromUserInput(value);
    // An extra parameter is never sent by the kit: send it here.
    if (mParamIdx < 0)
        mPlug->SetParamFromEditor(mParamIdx, value);
    // The tooltip and the button are refreshed right away instead of waiting for the value to come
    // back from the plug-in.
    UpdateTooltip();
    Redraw();
    return true;
}
