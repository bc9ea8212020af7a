#include "editor/TarnvaleEditor.h"

#include "core/Module.h"
#include "core/ModuleDescriptor.h"
#include "core/SignalSource.h"
#include "editor/BitmapTable.h"
#include "editor/controls/IWMDroneControl.h"
#include "editor/controls/IWMHilitControl.h"
#include "editor/controls/IWMInfoArea.h"
#include "editor/controls/IWMModuleSelector.h"
#include "editor/controls/ProgramChangedBox.h"
#include "editor/controls/IWMSwitchMidiLearn.h"
#include "editor/panels/ModulePanels.h"
#include "editor/panels/PanelBuilder.h"
#include "framework/IPlugVST.h"
#include "framework/graphics/Fonts.h"
#include "framework/graphics/IBitmapControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/ITextControl.h"

TarnvaleEditor::TarnvaleEditor(IPlugVST& plug, Tarnvale& engine)
    : mPlug(plug), mEngine(engine), mGraphics(std::make_unique<IGraphics>(&plug, kWidth, kHeight, kFps))
{
    BuildEditor();
    mGraphics->SetIdleStep([this] { OnIdle(); });
    // Panel controls ignore the pointer while their panels are out of date:
    // an old selector must never write an old type's choice into a new module.
    mGraphics->SetInputGate(
        [this](const IControl&, int index) { return index < mFixedCount || !mEngine.PanelRebuildPending(); });
    // A panel rebuilt while its menu or dialog was open: the user is told
    // that the answer was not applied.
    mGraphics->SetDroppedAnswerNotice([this] { editor::ShowProgramChangedBox(*mGraphics); });
    mPlug.AttachEditor(this);
}

TarnvaleEditor::~TarnvaleEditor()
{
    mPlug.AttachEditor(nullptr);
    mGraphics->CloseWindow();
    {
        IMutexLock lock(mEngine.Lock());
        for (SlotPanel& p : mPanels)
            p.Clear();
        mInfoArea = nullptr;
        for (IControl* c : mRetired)
            delete c;
        mRetired.clear();
    }
    mGraphics.reset();
}

void TarnvaleEditor::BuildEditor()
{
    // The pictures, the fonts and their glyphs are ready before any paint,
    // and loaded without the plug-in lock (process-wide, once).
    editor::LoadBitmapTable(*mGraphics);
    gfx::PreloadFonts("Arial", kTextSizes);
    IMutexLock lock(mEngine.Lock());
    mEngine.ClearPanelRebuild();
    mFixed = FixedControls();
    mGraphics->AttachBackground(editor::kBitmapBack, "resources/img/back.png");
    mGraphics->HandleMouseOver(true);
    mGraphics->EnableTooltips(true);
    BuildFixedControls(*mGraphics, mEngine, *this, mFixed);
    mFixedCount = mGraphics->NControls();
}

SlotPanel& TarnvaleEditor::Panel(int slot)
{
    return mPanels[static_cast<std::size_t>(slot >= 0 && slot < kNumSlots ? slot : 0)];
}

// EditorLink

void TarnvaleEditor::SetControlFromPlug(int paramIdx, double normalized)
{
    mGraphics->SetParameterFromPlug(paramIdx, normalized);
}

void TarnvaleEditor::SetDroneNoKey()
{
    if (mFixed.drone)
        mFixed.drone->RequestNoKey();
}

void TarnvaleEditor::SetLearnButtonOff()
{
    if (mFixed.learnButton)
        mFixed.learnButton->SetValueFromPlug(0.0);
}

void TarnvaleEditor::RedrawCustomTuning()
{
    if (mFixed.customTuning)
        mFixed.customTuning->MarkDirty();
}

void TarnvaleEditor::SetVersionLabel(const char* text)
{
    if (mFixed.versionLabel)
        mFixed.versionLabel->SetTextFromPlug(text ? text : "");
}

SlotDisplay* TarnvaleEditor::Display(int slot)
{
    if (slot < 0 || slot >= kNumSlots)
        return nullptr;
    SlotPanel& p = Panel(slot);
    return p.Count() > 0 ? &p : nullptr;
}

// IPlugEditor

bool TarnvaleEditor::OpenWindow(void* parent)
{
    const bool ok = mGraphics->OpenWindow(parent);
    mOpen.store(ok || mOffscreen, std::memory_order_release);
    return ok;
}

void TarnvaleEditor::CloseWindow()
{
    // A press cut off (a header's drag label included), the hover and its
    // tooltip and the open menus end with the window; the highlight frames
    // and the info box go too, so that a reopened editor shows none of them.
    mGraphics->CloseWindow();
    {
        IMutexLock lock(mEngine.Lock());
        HideHiliteFrames();
        if (mInfoArea)
            mInfoArea->HideArea();
    }
    mOpen.store(mOffscreen, std::memory_order_release);
}

bool TarnvaleEditor::WindowIsOpen() const
{
    return mGraphics->WindowIsOpen();
}

void TarnvaleEditor::Idle()
{
    mGraphics->Idle();
}

void TarnvaleEditor::SetParameterFromPlug(int paramIdx, double normalized)
{
    mGraphics->SetParameterFromPlug(paramIdx, normalized);
}

void TarnvaleEditor::ShowOffscreen(bool shown)
{
    mOffscreen = shown;
    mOpen.store(shown || mGraphics->WindowIsOpen(), std::memory_order_release);
}

// EditorServices

void TarnvaleEditor::HiliteSource(const SignalSource& s)
{
    if (s.group == kGroupEngineAudio && (s.index == 1 || s.index == 2)) {
        mFixed.voicesSumFrame->Hide(false);
    } else if (s.group == kGroupMidiSources) {
        mFixed.midiSourcesFrame->Hide(false);
    } else if (s.group >= 0 && s.group < kNumSlots) {
        Panel(s.group).HiliteOutput(s.kind, s.index);
    }
}

void TarnvaleEditor::HideHiliteFrames()
{
    mFixed.voicesSumFrame->Hide(true);
    mFixed.midiSourcesFrame->Hide(true);
    for (SlotPanel& p : mPanels)
        p.HideHiliteFrames();
}

// The idle step and the panel rebuild

void TarnvaleEditor::OnIdle()
{
    PanelLayout layout;
    std::vector<IControl*> retired;
    bool rebuild = false;
    {
        IMutexLock lock(mEngine.Lock());
        if (!IsOpen())
            return;
        ApplyEngineFlags();
        rebuild = mEngine.PanelRebuildPending();
        if (!rebuild) {
            for (int slot = 0; slot < kNumSlots; ++slot)
                if (Module* m = mEngine.DisplayModule(slot))
                    m->UpdateDisplay();
            // An open menu or dialog may still answer to a retired control.
            if (!mGraphics->Dialogs().Open())
                retired.swap(mRetired);
        } else {
            layout = PanelLayout::Read(mEngine);
        }
    }
    if (mRequestNotApplied.exchange(false, std::memory_order_relaxed))
        editor::ShowProgramChangedBox(*mGraphics);
    if (!rebuild) {
        for (IControl* c : retired)
            delete c;
        return;
    }
    // Declared before the lock, so that a stage that is not swapped in goes
    // after the lock is let go.
    PanelStage stage = BuildSlotPanels(layout);
    IMutexLock lock(mEngine.Lock());
    if (!mEngine.PanelRebuildPending() || PanelLayout::Read(mEngine) != stage.layout)
        return;
    SwapInPanels(stage); // the retired controls go at the next step
}

void TarnvaleEditor::ApplyEngineFlags()
{
    mFixed.drone->ApplyPendingNoKey();
}

PanelStage TarnvaleEditor::BuildSlotPanels(const PanelLayout& layout)
{
    PanelStage stage;
    stage.layout = layout;
    IPlugBase* plug = mGraphics->GetPlug();
    for (int position = 0; position < kNumSlots; ++position) {
        const PanelLayout::Position& p = layout.positions[static_cast<std::size_t>(position)];
        // The panel area starts right under the position's header.
        const IRECT header = IWMModuleSelector::HeaderRECT(position);
        const int x = header.L;
        const int y = header.B;
        if (p.master)
            stage.Add(new IBitmapControl(plug, x, y, -1, editor::TableBitmap(editor::kBitmapMasterBack)));
        PanelBuilder builder(*mGraphics, mEngine, *this, stage, p.slot, p.type, p.master, x, y);
        BuildModulePanel(builder, p.type);
    }
    stage.infoArea = new IWMInfoArea(plug, IRECT(128, 128, 128, 128));
    stage.Add(stage.infoArea);
    return stage;
}

void TarnvaleEditor::SwapInPanels(PanelStage& stage)
{
    mEngine.ClearPanelRebuild();
    mGraphics->EndMouseOver();
    RetirePanelControls();
    ++mGeneration;
    for (auto& c : stage.controls)
        mGraphics->AttachControl(c.release());
    stage.controls.clear();
    for (int slot = 0; slot < kNumSlots; ++slot)
        mPanels[static_cast<std::size_t>(slot)] = stage.panels[static_cast<std::size_t>(slot)];
    mInfoArea = stage.infoArea;
    mGraphics->SetAllControlsDirty();
    // Every control bound to a parameter of 0 or more, the own parameters
    // 301..303 included, shows its parameter's value.
    mGraphics->RefreshParamControls();
}

void TarnvaleEditor::RetirePanelControls()
{
    for (SlotPanel& p : mPanels)
        p.Clear();
    mInfoArea = nullptr;
    // Released controls are forgotten by the editor object at once (capture,
    // hover, tooltip, open menus); they are deleted by a later idle step.
    while (mGraphics->NControls() > mFixedCount)
        mRetired.push_back(mGraphics->ReleaseControl(mFixedCount));
}
