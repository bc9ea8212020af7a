// The plug-in's editor: the kit's editor object with the fixed controls, the
// module panels below the headers and the idle step that rebuilds them. It
// is what the engine talks to (EditorLink: stores values and raises flags
// only, from any thread) and what the VST wrapper drives (IPlugEditor: the
// window, on the host's GUI thread).
//
// Threads: everything but the EditorLink calls runs on the editor's thread.
// Input, the idle step and every engine read take the plug-in lock; a paint
// takes it only while the changed controls copy what they show. A panel
// rebuild makes the new controls without the lock and swaps them in under it,
// in the idle step.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <vector>

#include "core/Constants.h"
#include "core/EditorLink.h"
#include "core/EngineView.h"
#include "editor/EditorServices.h"
#include "editor/FixedControls.h"
#include "editor/panels/PanelStage.h"
#include "editor/panels/SlotPanel.h"
#include "framework/IPlugBase.h"

class IControl;
class IGraphics;
class IPlugVST;
class Tarnvale;

class TarnvaleEditor final : public EditorLink, public IPlugEditor, public EditorServices {
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 650;
    static constexpr int kFps = 25;
    // The background and the 44 fixed controls.
    static constexpr int kFixedControls = 45;
    // Sizes of the editor's texts (the controls' 12 to 15, the menus' 13, and
    // 10 and 11 for the tall texts a control draws smaller to fit), whose
    // fonts are made with the editor.
    static constexpr std::array<int, 6> kTextSizes{10, 11, 12, 13, 14, 15};

    // plug and engine are the same plug-in object, seen as the framework's
    // wrapper (the editor attaches itself to it) and as the engine. Builds
    // the fixed controls; the first idle step with the editor shown builds
    // the panels.
    TarnvaleEditor(IPlugVST& plug, Tarnvale& engine);
    ~TarnvaleEditor() override;

    // EditorLink (any thread, under the plug-in lock: stores only).
    bool IsOpen() const override { return mOpen.load(std::memory_order_acquire); }
    void SetControlFromPlug(int paramIdx, double normalized) override;
    void SetDroneNoKey() override;
    void SetLearnButtonOff() override;
    void RedrawCustomTuning() override;
    void SetVersionLabel(const char* text) override;
    void RequestNotApplied() override { mRequestNotApplied.store(true, std::memory_order_relaxed); }
    SlotDisplay* Display(int slot) override;

    // IPlugEditor.
    int Width() const override { return kWidth; }
    int Height() const override { return kHeight; }
    bool OpenWindow(void* parent) override;
    void CloseWindow() override;
    bool WindowIsOpen() const override;
    void Idle() override;
    void SetParameterFromPlug(int paramIdx, double normalized) override;

    // EditorServices.
    IWMInfoArea* InfoArea() override { return mInfoArea; }
    void HiliteSource(const SignalSource& source) override;
    void HideHiliteFrames() override;
    int PanelGeneration() const override { return mGeneration; }
    SlotPanel& PanelOf(int slot) override { return Panel(slot); }

    // The idle step: rebuilds the panels when they are out of date, else
    // lets each slot's module refresh its panel's display controls and then
    // deletes the controls the last rebuild retired. Does nothing while the
    // editor is not shown. A rebuild whose layout the engine changed while
    // it was made is dropped and made again at the next step.
    void OnIdle();
    // Shows the editor without a window (tests, benchmarks): the idle step
    // runs as if the window were open.
    void ShowOffscreen(bool shown);

    IGraphics& Graphics() { return *mGraphics; }
    EngineView& Engine() { return mEngine; }
    const FixedControls& Fixed() const { return mFixed; }
    int FixedControlCount() const { return mFixedCount; }
    int RetiredControlCount() const { return static_cast<int>(mRetired.size()); }
    SlotPanel& Panel(int slot);

private:
    void BuildEditor();
    // The panels for a layout, made without the lock.
    PanelStage BuildSlotPanels(const PanelLayout& layout);
    // Under the lock: the staged panels replace the shown ones.
    void SwapInPanels(PanelStage& stage);
    void RetirePanelControls();
    void ApplyEngineFlags();

    IPlugVST& mPlug;
    EngineView mEngine;
    std::unique_ptr<IGraphics> mGraphics;
    FixedControls mFixed;
    int mFixedCount = 0;
    std::array<SlotPanel, kNumSlots> mPanels;
    std::vector<IControl*> mRetired;
    IWMInfoArea* mInfoArea = nullptr;
    int mGeneration = 0;
    bool mOffscreen = false;
    std::atomic<bool> mOpen{false};
    std::atomic<bool> mRequestNotApplied{false}; // told by the idle step
};
