/*
 * Runs the sample file field. TakeDrawState copies the slot's path and load state into the shown
 * name, colour and tooltip, and Draw paints only that copy. A press reads what the dialog needs
 * under the lock, then uses AfterInput to put off the folder lookup and the file dialog. The
 * dialog's answer goes to Chosen, which checks under the lock that the panel is still the one the
 * press came from. It then hands the file to SetSlotFile outside the lock through OnProgram with
 * the program that was live at the press; otherwise the program-changed box is shown.
 */
#include "editor/controls/IWMLoadWAVControl.h"

#include "core/EngineView.h"
#include "editor/controls/ProgramChangedBox.h"
#include "core/ModuleDescriptor.h"
#include "editor/EditorServices.h"
#include "editor/controls/SlotFilePath.h"
#include "editor/menus/FileNames.h"
#include "editor/panels/SlotPanel.h"
#include "framework/graphics/IGraphics.h"
#include "modules/faces/OscROMplerFace.h"

IWMLoadWAVControl::IWMLoadWAVControl(IPlugBase* plug, EngineView& engine, EditorServices& services, const IRECT& rect,
                                     int paramIdx, const PanelAnswerStamp& stamp)
    : IFileSelectorControl(plug, rect, paramIdx, FileDialogRequest::kOpen, "wav"), mEngine(engine), mServices(services),
      mStamp(stamp), mTextRECT(rect.L, rect.T + 2, rect.R, rect.B), mText(12, IColor(192, 255, 255, 255)),
      mMissingText(12, kMissingColor)
{
    mText.fit = true;
    mText.valign = IText::kVAlignMiddle;
    mMissingText.fit = true;
    mMissingText.valign = IText::kVAlignMiddle;
}

void IWMLoadWAVControl::TakeDrawState()
{
    // What the slot holds, copied: no file is looked at here.
    const SlotFileData& f = mEngine.Descriptor(mStamp.slot).fileData;
    mShownName = editor::ShownFileName(f.path);
    if (f.path.empty()) {
        mMissing = false;
        SetTooltip("");
        return;
    }
    // A sample counts as loaded only when one is held, no load is pending and it came from the
    // current path, so a path whose load is still running shows red.
    const bool loaded = f.loadedSample && !f.loadPending && f.loadedPath == f.path;
    mMissing = !loaded;
    if (mMissing)
        SetTooltip("Could not load \"" + f.path + "\"!");
    else
        SetTooltip(mEngine.SlotSample(mStamp.slot).path);
}

void IWMLoadWAVControl::Draw(IDrawContext& g)
{
    if (!mShownName.empty())
        g.DrawText(ShownStyle(), mShownName, mTextRECT);
}

void IWMLoadWAVControl::OnMouseDown(int, int, const IMouseMod&)
{
    // Input runs under the plug-in lock: copy what the dialog needs.
    const std::string wavFolder = mEngine.WavFolder();
    // This reference into the descriptor is used right away, while input still holds the lock.
    const std::string& path = mEngine.Descriptor(mStamp.slot).fileData.path;
    if (!path.empty())
        mFile = path;
    SlotPanel& panel = mServices.PanelOf(mStamp.slot);
    // The loop editor is hidden only when the panel has the sample player's number of displays.
    if (panel.Count() == OscROMplerFace::kDisplayCount)
        if (IControl* loopEditor = panel.DisplayControl(OscROMplerFace::kLoopEditor))
            loopEditor->Hide(true);
    if (!GetGUI())
        return;
    // The waiting state, generation and program are taken before the dialog opens, so the later
    // answer can be matched to this press.
    mState = kWaiting;
    Redraw();
    const int generation = mServices.PanelGeneration();
    const ProgramStamp asked = mEngine.LiveProgram();
    // The folder is looked up on disk once the lock is let go.
    GetGUI()->AfterInput([this, wavFolder, generation, asked] {
        // With no remembered file, the dialog starts in the wav folder; otherwise it starts in the
        // folder of the file's resolved path, falling back to the wav folder when that folder is
        // empty.
        std::string folder =
            mFile.empty() ? std::string() : editor::FolderOf(editor::ResolveSlotPath(mFile, wavFolder));
        mFolder = folder.empty() ? wavFolder : folder;
        FileDialogRequest req;
        req.action = mAction;
        req.folder = mFolder;
        req.extensions = mExtensions;
        GetGUI()->FileDialog(
            this, req, [this, generation, asked](const std::string& chosen) { Chosen(chosen, generation, asked); });
    });
}

void IWMLoadWAVControl::Chosen(const std::string& path, int generation, const ProgramStamp& asked)
{
    bool stale;
    {
        IMutexLock lock(mEngine.Lock());
        PanelAnswerStamp stamp = mStamp;
        stamp.generation = generation;
        // The stamp is checked with the generation taken at the press, not the one stored at
        // construction.
        stale = !AcceptsInput() || !stamp.StillShown(mEngine, mServices);
        if (!stale) {
            Redraw();
            mState = path.empty() ? kIdle : kFileSelected;
            if (!path.empty())
                mFile = path;
        }
    }
    // A cancelled dialog (empty path) stops here with no box, even when the answer is stale. A
    // stale answer, or a program changed since the press, shows the box instead of setting the
    // file.
    if (path.empty())
        return;
    // Loaded outside the lock, then handed to the slot's players.
    if (stale || !mEngine.OnProgram(asked, [&] { mEngine.SetSlotFile(mStamp.slot, path, mParamIdx, 0.0); })) {
        if (GetGUI())
            editor::ShowProgramChangedBox(*GetGUI());
        return;
    }
    // The lock is taken again only to ask for a paint after the file has been set.
    IMutexLock lock(mEngine.Lock());
    Redraw();
}
