/*
 * Builds either the options or the tuning popup menu and turns each chosen item into an engine
 * command, asking for a file or a confirmation first where needed. HandleOptionMenu stamps the
 * live program and refreshes item states, TagOf maps the answer's item path to a Tag, and
 * DoMenuAction dispatches it; commands on the current program pass through OnProgram so they act
 * only while the stamped program is still live. The update check runs in mUpdateCheck, whose ready
 * callback marks the control dirty, so the next Draw takes the answer and ShowUpdateAnswer shows
 * it box by box.
 */
#include "editor/menus/IWMOptionMenu.h"

#include <memory>
#include <utility>

#include "core/EngineView.h"
#include "editor/controls/ProgramChangedBox.h"
#include "editor/menus/FileNames.h"
#include "platform/Text.h"
#include "framework/graphics/IGraphics.h"

namespace {

using platform::MessageButton;
using platform::MessageType;

constexpr const char* kCannotLoad = "Cannot load file!";
constexpr const char* kCannotSave = "Cannot save file!\n\nMaybe the folder/file is write-protected...";
constexpr const char* kIgnoredFileName = "[file name is ignored]";
constexpr const char* kBankFileName = "Tarnvale";
constexpr const char* kExactTuningQuestion =
    "Do you want to use the Exact Tuning instead of the Functional Tuning as given in the TUN file?\n\n"
    "Note: Most instruments ignore Functional Tuning. For compatibility reasons it is recommended to prioritize "
    "Exact Tuning.";

} // namespace

IWMOptionMenu::IWMOptionMenu(IPlugBase* plug, EngineView& engine, const IRECT& rect, int controlId,
                             ExactTuningChoice& tuning, UpdateCheck check)
    : IControl(plug, rect, controlId), mEngine(engine), mTuning(tuning), mCheck(std::move(check)),
      mDialogFolder(editor::PluginFolder()), mUpdateCheck([this] { MarkDirty(); })
{
    // Any other control id leaves mMenu empty, and HandleOptionMenu then shows nothing.
    if (controlId == kOptionsMenuId)
        BuildOptionsMenu();
    else if (controlId == kTuningMenuId)
        BuildTuningMenu();
}

void IWMOptionMenu::BuildOptionsMenu()
{
    // The server name is kept both as the item's label and for the address opened when that item
    // is chosen.
    mWebSite = mEngine.UpdateServer();
    auto midi = std::make_shared<IPopupMenu>();
    // Submenu items are numbered from 0 within their submenu, so MIDI Thru is the path {13, 0},
    // which TagOf maps to tag 18.
    midi->AddItem("MIDI Thru", IPopupMenu::kNoFlags, kMidiThru);
    midi->AddItem("Ignore Program Change", IPopupMenu::kNoFlags, kIgnoreProgramChange);
    auto online = std::make_shared<IPopupMenu>();
    online->AddItem("Check Online for Update", IPopupMenu::kNoFlags, kCheckForUpdate);
    online->AddItem(mWebSite, IPopupMenu::kNoFlags, kWebSite);

    // Item indices must equal the Tag values: separators sit at 3, 8, 12 and 16 and the submenus
    // at 13 and 17, so inserting an item shifts every later tag.
    mMenu.AddItem("Copy Program", IPopupMenu::kNoFlags, kCopyProgram);
    mMenu.AddItem("Paste Program", IPopupMenu::kNoFlags, kPasteProgram);
    mMenu.AddItem("Init Program", IPopupMenu::kNoFlags, kInitProgram);
    mMenu.AddSeparator();
    mMenu.AddItem("Load Program", IPopupMenu::kNoFlags, kLoadProgram);
    mMenu.AddItem("Save Program", IPopupMenu::kNoFlags, kSaveProgram);
    mMenu.AddItem("Load Bank", IPopupMenu::kNoFlags, kLoadBank);
    mMenu.AddItem("Save Bank", IPopupMenu::kNoFlags, kSaveBank);
    mMenu.AddSeparator();
    mMenu.AddItem("Select Startup Bank", IPopupMenu::kNoFlags, kSelectStartupBank);
    mMenu.AddItem("Load Startup Bank", IPopupMenu::kNoFlags, kLoadStartupBank);
    mMenu.AddItem("Unselect Startup Bank", IPopupMenu::kNoFlags, kUnselectStartupBank);
    mMenu.AddSeparator();
    mMenu.AddSubmenu("Global MIDI Settings...", midi, IPopupMenu::kNoFlags, kMidiSettings);
    mMenu.AddItem("Highlight Sources", IPopupMenu::kNoFlags, kHighlightSources);
    mMenu.AddItem("Default Path for WAV Files", IPopupMenu::kNoFlags, kWavFolder);
    mMenu.AddSeparator();
    mMenu.AddSubmenu("Go Online...", online, IPopupMenu::kNoFlags, kGoOnline);
}

void IWMOptionMenu::BuildTuningMenu()
{
    // The tuning menu's items are indexed 0 and 1; TagOf adds kLoadTuning to reach tags 22 and 23.
    mMenu.AddItem("Load Tuning", IPopupMenu::kNoFlags, kLoadTuning);
    mMenu.AddItem("Reset Tuning", IPopupMenu::kNoFlags, kResetTuning);
}

void IWMOptionMenu::Draw(IDrawContext&)
{
    // Nothing visible: the label is part of the background. A finished
    // update check marked the control for redraw; its answer is shown now,
    // on the editor's thread, unless another dialog is open.
    if (!GetGUI() || !mUpdateCheck.Ready())
        return;
    // While another dialog is open the answer stays waiting and the control is marked dirty again,
    // so a later draw tries once more.
    if (GetGUI()->Dialogs().Open()) {
        MarkDirty();
        return;
    }
    if (std::optional<BackgroundUpdateCheck::Answer> answer = mUpdateCheck.TakeAnswer())
        ShowUpdateAnswer(std::make_shared<BackgroundUpdateCheck::Answer>(std::move(*answer)), 0, true);
}

void IWMOptionMenu::OnMouseDown(int, int, const IMouseMod&)
{
    HandleOptionMenu();
    Redraw();
}

void IWMOptionMenu::HandleOptionMenu()
{
    if (!GetGUI() || mMenu.NItems() == 0)
        return;
    // The live program is stamped under the lock now; commands chosen later act on it only if it
    // is still live then.
    ProgramStamp asked;
    {
        IMutexLock lock(mEngine.Lock());
        asked = mEngine.LiveProgram();
    }
    if (mParamIdx == kOptionsMenuId) {
        const bool startupBank = !mEngine.StartupBank().empty();
        // Paste needs a copied program, and loading or unselecting the startup bank needs a bank
        // to be selected.
        mMenu.SetEnabled(kPasteProgram, mEngine.HasCopiedProgram());
        mMenu.SetEnabled(kLoadStartupBank, startupBank);
        mMenu.SetEnabled(kUnselectStartupBank, startupBank);
        {
            IMutexLock lock(mEngine.Lock());
            mMenu.SetChecked(kHighlightSources, mEngine.HighlightSources());
        }
        // Submenu items are addressed by their index within the submenu, hence the subtraction:
        // MIDI Thru gives 18 - 18 = 0.
        IPopupMenu& midi = *mMenu.GetItem(kMidiSettings)->submenu;
        midi.SetChecked(kMidiThru - kMidiSubmenuFirstTag, mEngine.MidiThru());
        midi.SetChecked(kIgnoreProgramChange - kMidiSubmenuFirstTag, mEngine.IgnoreProgramChange());
    }
    GetGUI()->PopupMenu(this, mMenu, mRECT, [this, asked](const IPopupMenuResult& r) {
        if (!r.chosen)
            return;
        const int tag = TagOf(r.path);
        // Highlight Sources and the web-site item are handled here directly; every other tag goes
        // to DoMenuAction with the stamp taken before the menu opened.
        if (tag == kHighlightSources) {
            IMutexLock lock(mEngine.Lock());
            mEngine.SetHighlightSources(!mEngine.HighlightSources());
        } else if (tag == kWebSite) {
            if (GetGUI())
                GetGUI()->OpenUrl("http://" + mWebSite + "/");
        } else {
            DoMenuAction(tag, asked);
        }
    });
}

int IWMOptionMenu::TagOf(const std::vector<int>& path) const
{
    // A missing or out-of-range first index gives -1, which DoMenuAction's default case ignores.
    if (path.empty() || path.front() < 0 || path.front() >= mMenu.NItems())
        return -1;
    if (mParamIdx == kTuningMenuId)
        return path.size() == 1 ? kLoadTuning + path.front() : -1;
    // In the options menu a one-step path is the item's own index, which is its tag.
    if (path.size() == 1)
        return path.front();
    const IPopupMenu::Item* item = mMenu.GetItem(path.front());
    // Only a two-step path into an existing submenu item is accepted; deeper or out-of-range paths
    // give -1.
    if (path.size() != 2 || !item->submenu || path[1] < 0 || path[1] >= item->submenu->NItems())
        return -1;
    if (path.front() == kMidiSettings)
        return kMidiSubmenuFirstTag + path[1];
    if (path.front() == kGoOnline)
        return kOnlineSubmenuFirstTag + path[1];
    return -1;
}

void IWMOptionMenu::DoMenuAction(int tag, const ProgramStamp& asked)
{
    switch (tag) {
    case kCopyProgram:
        // Copy asks nothing; OnProgram only makes sure the asked program is still live.
        OnProgram(asked, [this] { mEngine.CopyProgram(); });
        break;
    case kPasteProgram:
        Confirm("Do you really want to overwrite the current program?", "Paste Program",
                [this, asked] { OnProgram(asked, [this] { mEngine.PasteProgram(); }); });
        break;
    case kInitProgram:
        Confirm("Do you really want to initialize the current program?", "Initialize Program",
                [this, asked] { OnProgram(asked, [this] { mEngine.InitProgram(); }); });
        break;
    case kLoadProgram:
        // The stamp is checked when the chosen file is loaded, not when the menu closes, so a
        // program change during the dialog is caught.
        AskForFile(false, "fxp", mDialogFolder, std::string(),
                   [this, asked](const std::string& p) { LoadProgram(p, asked); });
        break;
    case kSaveProgram: {
        std::string name;
        {
            IMutexLock lock(mEngine.Lock());
            // The proposed name comes from the asked program, not whatever is live when the dialog
            // closes, with characters unfit for a file name replaced.
            name = mEngine.ProgramName(asked.program);
        }
        AskForFile(true, "fxp", mDialogFolder, editor::ProposedFileName(name),
                   [this, asked](const std::string& p) { SaveProgram(p, asked); });
        break;
    }
    case kLoadBank:
        // Bank commands act on all programs, so they take no program stamp.
        AskForFile(false, "fxb", mDialogFolder, std::string(), [this](const std::string& p) { LoadBank(p); });
        break;
    case kSaveBank:
        AskForFile(true, "fxb", mDialogFolder, kBankFileName, [this](const std::string& p) { SaveBank(p); });
        break;
    case kSelectStartupBank:
        // Only remembered: the bank is loaded when a plug-in is created.
        AskForFile(false, "fxb", mDialogFolder, std::string(),
                   [this](const std::string& p) { SavedSettings(mEngine.SetStartupBank(p)); });
        break;
    case kLoadStartupBank: {
        // The startup bank is read again here, and an empty one makes the item do nothing.
        const std::string bank = mEngine.StartupBank();
        if (bank.empty())
            break;
        Confirm("The Startup Bank is:\n" + bank + "\n\nDo you really want to reload all programs?", "Load Startup Bank",
                [this, bank] { LoadBank(bank); });
        break;
    }
    case kUnselectStartupBank: {
        const std::string bank = mEngine.StartupBank();
        if (bank.empty())
            break;
        Confirm("The Startup Bank is:\n" + bank + "\n\nDo you really want to unselect it?", "Unselect Startup Bank",
                [this] { SavedSettings(mEngine.ClearStartupBank()); });
        break;
    }
    case kWavFolder:
        ChooseWavFolder();
        break;
    case kMidiThru:
    case kIgnoreProgramChange:
        // tag == kMidiThru picks which flag is toggled; the other is written back unchanged.
        ToggleMidiOption(tag == kMidiThru);
        break;
    case kCheckForUpdate:
        StartUpdateCheck();
        break;
    case kLoadTuning:
        LoadTuning(asked);
        break;
    case kResetTuning:
        // Besides the reset, the custom-tuning switch is set to 0 in the editor only when the
        // engine's StillOnAskedProgram holds under its lock.
        Confirm("Do you really want to reset the current tuning?", "Reset Tuning", [this, asked] {
            OnProgram(asked, [this] {
                mEngine.ResetCustomTuning();
                IMutexLock lock(mEngine.Lock());
                if (mEngine.StillOnAskedProgram() && GetGUI())
                    GetGUI()->SetParameterFromPlug(kParamCustomTuning, 0.0);
            });
        });
        break;
    default:
        break;
    }
}

void IWMOptionMenu::Confirm(const std::string& text, const std::string& title, std::function<void()> then)
{
    if (!GetGUI())
        return;
    GetGUI()->MessageBox(this, text, title, MessageType::YesNo, [then = std::move(then)](MessageButton b) {
        if (b != MessageButton::No)
            then();
    });
}

void IWMOptionMenu::AskForFile(bool save, const std::string& extensions, const std::string& folder,
                               const std::string& fileName, std::function<void(const std::string&)> then)
{
    if (!GetGUI())
        return;
    FileDialogRequest request;
    request.action = save ? FileDialogRequest::kSave : FileDialogRequest::kOpen;
    request.folder = folder;
    request.fileName = fileName;
    request.extensions = extensions;
    GetGUI()->FileDialog(this, request, [then = std::move(then)](const std::string& path) {
        if (!path.empty())
            then(path);
    });
}

void IWMOptionMenu::ShowError(const std::string& text)
{
    if (GetGUI())
        GetGUI()->MessageBox(this, text, "Error", MessageType::Error, [](MessageButton) {});
}

bool IWMOptionMenu::OnProgram(const ProgramStamp& asked, const std::function<void()>& commands)
{
    if (mEngine.OnProgram(asked, commands))
        return true;
    if (GetGUI())
        editor::ShowProgramChangedBox(*GetGUI());
    return false;
}

void IWMOptionMenu::SavedSettings(bool written)
{
    // The settings file may be read-only: the change holds for this session.
    if (!written)
        ShowError(kCannotSave);
}

void IWMOptionMenu::LoadProgram(const std::string& path, const ProgramStamp& asked)
{
    bool loaded = true;
    // loaded starts true so that a load skipped because the program changed shows only the
    // program-changed box, not the load error too.
    if (OnProgram(asked, [&] { loaded = mEngine.LoadProgramFile(path); }) && !loaded)
        ShowError(kCannotLoad);
}

void IWMOptionMenu::SaveProgram(const std::string& path, const ProgramStamp& asked)
{
    // The program the name was proposed from: the live engine is captured
    // into it while it is live; once the host has left it, it holds what the
    // host's change captured. Once a load has replaced it, nothing is saved.
    mEngine.OnProgram(asked, [this] { mEngine.CaptureProgram(); });
    // A name typed without an extension gets ".fxp": "bass" becomes "bass.fxp", while "bass.txt"
    // is kept as it is.
    const std::string file = editor::WithDefaultExtension(path, "fxp");
    bool saved = true;
    // saved starts true for the same reason as in LoadProgram: a skipped save shows one box, not
    // two.
    if (OnProgram(asked, [&] { saved = mEngine.SaveProgramFile(file, asked.program); }) && !saved)
        ShowError(kCannotSave);
}

void IWMOptionMenu::LoadBank(const std::string& path)
{
    if (!mEngine.LoadBankFile(path))
        ShowError(kCannotLoad);
}

void IWMOptionMenu::SaveBank(const std::string& path)
{
    // The live edits are captured into the current program first, so the bank file holds them.
    mEngine.CaptureProgram();
    if (!mEngine.SaveBankFile(editor::WithDefaultExtension(path, "fxb")))
        ShowError(kCannotSave);
}

void IWMOptionMenu::ChooseWavFolder()
{
    // A save dialog picks a folder: whatever name comes back, its folder is
    // taken.
    AskForFile(true, " ", mEngine.WavFolder(), kIgnoredFileName, [this](const std::string& path) {
        // A returned "/samples/name" gives "/samples"; a path without a separator gives empty and
        // the choice is dropped.
        const std::string folder = editor::FolderOf(path);
        if (folder.empty())
            return;
        // Folder and MIDI options are written together, so the current MIDI flags are passed back
        // unchanged.
        SavedSettings(mEngine.SetWavFolderAndMidiOptions(folder, mEngine.MidiThru(), mEngine.IgnoreProgramChange()));
        // The program is captured and applied again, so that the sample
        // player reloads its files relative to the new folder and no edit
        // is lost.
        int current;
        {
            // Only the read of the current program holds the lock; SelectProgram is called after
            // it is released, as the engine's commands take it themselves.
            IMutexLock lock(mEngine.Lock());
            current = mEngine.CurrentProgram();
        }
        mEngine.SelectProgram(current);
    });
}

void IWMOptionMenu::ToggleMidiOption(bool thru)
{
    bool midiThru = mEngine.MidiThru();
    bool ignoreProgramChange = mEngine.IgnoreProgramChange();
    if (thru)
        midiThru = !midiThru;
    else
        ignoreProgramChange = !ignoreProgramChange;
    // The WAV folder is passed back unchanged because the settings are written as one unit.
    SavedSettings(mEngine.SetWavFolderAndMidiOptions(mEngine.WavFolder(), midiThru, ignoreProgramChange));
}

void IWMOptionMenu::StartUpdateCheck()
{
    // A check given at construction is used as it is; otherwise the engine's check runs against
    // the update server, whose name is copied into the lambda that runs on the check's thread.
    UpdateCheck check = mCheck;
    if (!check) {
        const std::string server = mEngine.UpdateServer();
        check = [server](platform::MessageUi& ui) { EngineView::CheckForUpdate(ui, server); };
    }
    // A second request while one runs is ignored.
    mUpdateCheck.Start(std::move(check));
}

void IWMOptionMenu::ShowUpdateAnswer(std::shared_ptr<BackgroundUpdateCheck::Answer> answer, std::size_t next,
                                     bool agreed)
{
    // The loop stops once the editor is gone; page steps are handled inline, and the first box
    // step ends the call, its callback resuming at next + 1.
    for (; next < answer->size() && GetGUI(); ++next) {
        const BackgroundUpdateCheck::Step& step = (*answer)[next];
        if (step.kind == BackgroundUpdateCheck::Step::kUrl) {
            if (agreed)
                GetGUI()->OpenUrl(step.text);
            continue;
        }
        // One box at a time: the rest follows its answer.
        GetGUI()->MessageBox(this, step.text, step.title, step.type, [this, answer, next, agreed](MessageButton b) {
            // Only a Yes/No box changes agreed, and any button but No counts as agreement; other
            // boxes pass it on. With steps Yes/No box then page, Yes opens the page and No skips
            // it.
            const bool yesNo = (*answer)[next].type == MessageType::YesNo;
            ShowUpdateAnswer(answer, next + 1, yesNo ? b != MessageButton::No : agreed);
        });
        return;
    }
}

void IWMOptionMenu::LoadTuning(const ProgramStamp& asked)
{
    AskForFile(false, "tun scl kbm", mDialogFolder, std::string(), [this, asked](const std::string& path) {
        // Only a .tun file, compared case-insensitively, raises the question, and only for the
        // first caller in the process; other files and later .tun files load with the stored
        // choice.
        if (!text::EqualsNoCase(editor::ExtensionOf(path), "tun") || !mTuning.TakeQuestion()) {
            LoadTuningFile(path, mTuning.Exact(), asked);
            return;
        }
        if (!GetGUI())
            return;
        GetGUI()->MessageBox(this, kExactTuningQuestion, "Use Exact Tuning instead of Functional Tuning",
                             MessageType::YesNo, [this, path, asked](MessageButton b) {
                                 // Only Yes changes the choice; any other answer keeps the stored
                                 // one, and the file is loaded either way.
                                 if (b == MessageButton::Yes)
                                     mTuning.SetExact(true);
                                 LoadTuningFile(path, mTuning.Exact(), asked);
                             });
    });
}

void IWMOptionMenu::LoadTuningFile(const std::string& path, bool exact, const ProgramStamp& asked)
{
    bool loaded = true;
    const bool live = OnProgram(asked, [&] {
        // LoadTuningFile reports success with 0.
        loaded = mEngine.LoadTuningFile(path, exact) == 0;
        // The custom tuning switches on; the host and the switch are told.
        IMutexLock lock(mEngine.Lock());
        // The switch goes on only when the load worked and the engine's StillOnAskedProgram holds
        // under its lock; SetParameterFromPlug then shows it in the editor.
        if (loaded && mEngine.StillOnAskedProgram()) {
            mEngine.SetParam(kParamCustomTuning, 1.0);
            if (GetGUI())
                GetGUI()->SetParameterFromPlug(kParamCustomTuning, 1.0);
        }
    });
    // When live is false, OnProgram has already shown the program-changed box, so no load error
    // follows.
    if (live && !loaded)
        ShowError(kCannotLoad);
}
