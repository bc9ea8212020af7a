/*
 * Runs the wavetable file field, which accepts .wav and .syx files. A right press shows in the
 * info area how many tables the slot's words make; a left press opens the file dialog at the
 * current file's folder. Chosen first checks the chosen file without the lock. Then, under the
 * lock, it decides between stale, done (the verdict is shown or refused, nothing is imported) and
 * import. Only an import sets the slot's file, through OnProgram with the program that was live at
 * the press.
 */
#include "editor/controls/IWMLoadWavetableControl.h"

#include "core/EngineView.h"
#include "core/ModuleDescriptor.h"
#include "editor/EditorServices.h"
#include "editor/controls/IWMInfoArea.h"
#include "editor/controls/ProgramChangedBox.h"
#include "editor/controls/SlotFilePath.h"
#include "editor/menus/FileNames.h"
#include "editor/controls/WaveTableFileCheck.h"
#include "framework/graphics/IGraphics.h"

IWMLoadWavetableControl::IWMLoadWavetableControl(IPlugBase* plug, EngineView& engine, EditorServices& services,
                                                 const IRECT& rect, int paramIdx, const PanelAnswerStamp& stamp)
    : IFileSelectorControl(plug, rect, paramIdx, FileDialogRequest::kOpen, "wav syx"), mEngine(engine),
      mServices(services), mStamp(stamp), mTextRECT(rect.L, rect.T + 2, rect.R, rect.B),
      mText(12, IColor(192, 255, 255, 255))
{
    mText.fit = true;
    mText.valign = IText::kVAlignMiddle;
}

void IWMLoadWavetableControl::TakeDrawState()
{
    mShownName = editor::ShownFileName(mEngine.Descriptor(mStamp.slot).fileData.path);
}

void IWMLoadWavetableControl::Draw(IDrawContext& g)
{
    if (!mShownName.empty())
        g.DrawText(mText, mShownName, mTextRECT);
}

std::string IWMLoadWavetableControl::DescribeWords(int words)
{
    // Every kWordsPerTable words make one table, and the division truncates: 5.5 tables' worth of
    // words reports 5 tables.
    if (words < kWordsPerTable)
        return "No wave data loaded!";
    if (words < 2 * kWordsPerTable)
        return "This is a single cycle wave.";
    return "This is a wave table with " + std::to_string(words / kWordsPerTable) + " tables.";
}

void IWMLoadWavetableControl::OnMouseDown(int, int, const IMouseMod& mod)
{
    // Input runs under the plug-in lock.
    IWMInfoArea* info = mServices.InfoArea();
    // Any press hides a shown info box first, so a right-click description replaces an earlier
    // one.
    if (info)
        info->HideArea();
    const SlotFileData& file = mEngine.Descriptor(mStamp.slot).fileData;
    if (mod.R) {
        if (info)
            info->ShowInfo(mRECT.L, mRECT.B + 2, DescribeWords(file.wordCount));
        return;
    }
    // A press with neither the right nor the left button does nothing.
    if (!mod.L || !GetGUI())
        return;
    if (!file.path.empty())
        mFile = file.path;
    // mFile keeps the last chosen file when the slot has no path, so the dialog reopens in its
    // folder; with neither, the wav folder is used when set, else mFolder stays as it was.
    if (!mFile.empty())
        mFolder = editor::FolderOf(editor::NativeSlotPath(mFile));
    else if (const std::string wav = mEngine.WavFolder(); !wav.empty())
        mFolder = wav;
    mState = kWaiting;
    Redraw();
    FileDialogRequest req;
    req.action = mAction;
    req.folder = mFolder;
    req.fileName = mFile;
    req.extensions = mExtensions;
    const int generation = mServices.PanelGeneration();
    const ProgramStamp asked = mEngine.LiveProgram();
    GetGUI()->FileDialog(this, req,
                         [this, generation, asked](const std::string& path) { Chosen(path, generation, asked); });
}

void IWMLoadWavetableControl::Chosen(const std::string& path, int generation, const ProgramStamp& asked)
{
    // Without the lock: the check reads the file.
    const editor::WaveTableVerdict verdict = editor::CheckWaveTableFile(path, &EngineView::WavFileFrames);
    enum Step { kStale, kDone, kImport };
    const auto answer = [&] {
        IMutexLock lock(mEngine.Lock());
        PanelAnswerStamp stamp = mStamp;
        stamp.generation = generation;
        if (!AcceptsInput() || !stamp.StillShown(mEngine, mServices))
            return kStale;
        mState = kIdle;
        if (verdict.show)
            if (IWMInfoArea* info = mServices.InfoArea())
                info->ShowInfo(mRECT.L, mRECT.B + 2, verdict.text);
        if (!verdict.accept) {
            // The remembered file is cleared only when the verdict is shown, so a refusal without
            // a text keeps the earlier file for the next dialog.
            if (verdict.show)
                mFile.clear();
            Redraw();
            return kDone;
        }
        mFile = path;
        // The trigger alternates between 0 and 1, so the same file imports again.
        mValue = mValue + 1.0 > 1.0 ? 0.0 : mValue + 1.0;
        mState = kFileSelected;
        Redraw();
        return kImport;
    };
    const Step step = answer();
    // Imported outside the lock, then handed to the slot's modules.
    const bool applied = step == kImport
                             ? mEngine.OnProgram(asked, [&] { mEngine.SetSlotFile(mStamp.slot, path, mParamIdx, 0.0); })
                             : step == kDone || path.empty();
    // The box appears for a stale answer with a path, or for an import whose program is no longer
    // live; a shown or refused verdict, and an empty path, count as applied.
    if (!applied && GetGUI())
        editor::ShowProgramChangedBox(*GetGUI());
}
