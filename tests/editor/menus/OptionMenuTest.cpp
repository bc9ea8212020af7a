/*
 * Exercises IWMOptionMenu as the options menu and as the tuning menu. The fixture's scripted
 * dialogs record every popup, file dialog, message box and opened URL, and they replay queued
 * answers. The tests cover menu layout and item states, mapping item paths to tags, and
 * confirmation boxes where only Yes goes ahead. They also cover program and bank files written and
 * read back, and settings checked in a new instance to prove they were persisted. A read-only
 * settings file must produce a save error while the choice still holds. The update check must run
 * on another thread and answer at a later idle. Tuning files are checked together with a
 * per-process Exact Tuning choice, held in an ExactTuningChoice shared by reference.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "editor/menus/FileNames.h"
#include "editor/menus/IWMCustomTuningControl.h"
#include "editor/menus/IWMOptionMenu.h"
#include "editor/menus/MenuControls.h"
#include "editor/menus/MenuFixture.h"

namespace {

using platform::MessageButton;
using platform::MessageType;
using Items = std::vector<int>;
using tv::test::Host;

// Clicks at (150, 60) land inside this rectangle.
constexpr IRECT kOptionsRect(136, 55, 184, 75);
// Clicks at (160, 170) land inside this rectangle.
constexpr IRECT kTuningRect(144, 167, 176, 181);

class OptionMenuTest : public tv::test::MenuFixture {
protected:
    // An UpdateCheck, when given, replaces the engine's own update check. Without one, the
    // engine's check runs, which the server test relies on.
    IWMOptionMenu* Options(IWMOptionMenu::UpdateCheck check = nullptr)
    {
        return Attach(new IWMOptionMenu(plug.get(), engine, kOptionsRect, IWMOptionMenu::kOptionsMenuId, choice,
                                        std::move(check)));
    }
    IWMOptionMenu* Tuning(ExactTuningChoice& c)
    {
        // The choice is taken by reference, so several menus can share one process-wide answer.
        return Attach(new IWMOptionMenu(plug.get(), engine, kTuningRect, IWMOptionMenu::kTuningMenuId, c));
    }
    // Opens the menu at (x, y), picks the item and lets the answers come.
    void Choose(int x, int y, const Items& item)
    {
        // Queued before the click so the scripted menu has its answer when it opens.
        script->menuAnswers.push_back(item);
        Click(x, y);
        Settle();
    }
    void Option(const Items& item) { Choose(150, 60, item); }
    const IPopupMenu& LastMenu() const { return script->menus.back().menu; }
    std::string ProgramName() { return plug->GetPresetName(plug->GetCurrentPresetIdx()); }
    const ScriptedUserDialogs::BoxCall& LastBox() const { return script->boxes.back(); }
    // Normalized values let comparisons ignore each parameter's range.
    double Norm(int idx) { return plug->GetParamEx(idx)->GetNormalized(); }

    // Shared by every menu that Options makes.
    ExactTuningChoice choice;
};

TEST_F(OptionMenuTest, OptionsMenuItemsAndStates)
{
    IWMOptionMenu* menu = Options();
    EXPECT_EQ(menu->GetRECT(), kOptionsRect);
    Click(150, 60);
    ASSERT_EQ(script->menus.size(), 1u);
    EXPECT_EQ(script->menus[0].where, kOptionsRect);
    const IPopupMenu& m = LastMenu();
    // The null entries mark the separators at 3, 8, 12 and 16.
    const char* texts[] = {"Copy Program",
                           "Paste Program",
                           "Init Program",
                           nullptr,
                           "Load Program",
                           "Save Program",
                           "Load Bank",
                           "Save Bank",
                           nullptr,
                           "Select Startup Bank",
                           "Load Startup Bank",
                           "Unselect Startup Bank",
                           nullptr,
                           "Global MIDI Settings...",
                           "Highlight Sources",
                           "Default Path for WAV Files",
                           nullptr,
                           "Go Online..."};
    ASSERT_EQ(m.NItems(), 18);
    for (int i = 0; i < 18; ++i) {
        if (texts[i])
            EXPECT_EQ(m.GetItem(i)->text, texts[i]) << i;
        else
            EXPECT_TRUE(m.GetItem(i)->IsSeparator()) << i;
    }
    // Item 13 holds the two MIDI toggles; item 17 holds the update check and the site link.
    const IPopupMenu& midi = *m.GetItem(13)->submenu;
    ASSERT_EQ(midi.NItems(), 2);
    EXPECT_EQ(midi.GetItem(0)->text, "MIDI Thru");
    EXPECT_EQ(midi.GetItem(1)->text, "Ignore Program Change");
    const IPopupMenu& online = *m.GetItem(17)->submenu;
    ASSERT_EQ(online.NItems(), 2);
    EXPECT_EQ(online.GetItem(0)->text, "Check Online for Update");
    EXPECT_EQ(online.GetItem(1)->text, "127.0.0.1"); // the update server names the site

    // A fresh instance: nothing copied, no startup bank, highlighting on,
    // both MIDI options off.
    EXPECT_FALSE(m.GetItem(1)->Enabled());
    EXPECT_FALSE(m.GetItem(10)->Enabled());
    EXPECT_FALSE(m.GetItem(11)->Enabled());
    EXPECT_TRUE(m.GetItem(14)->Checked());
    EXPECT_FALSE(midi.GetItem(0)->Checked());
    EXPECT_FALSE(midi.GetItem(1)->Checked());
    Settle(); // closed without a choice

    // Copying enables Paste, item 14 turns highlighting off, and the two submenu paths turn both
    // MIDI options on.
    Option({0});  // Copy Program
    Option({14}); // Highlight Sources off
    Option({13, 0});
    Option({13, 1});
    Click(150, 60);
    EXPECT_TRUE(LastMenu().GetItem(1)->Enabled());
    EXPECT_FALSE(LastMenu().GetItem(14)->Checked());
    EXPECT_TRUE(LastMenu().GetItem(13)->submenu->GetItem(0)->Checked());
    EXPECT_TRUE(LastMenu().GetItem(13)->submenu->GetItem(1)->Checked());
    Settle();
    EXPECT_FALSE(engine.HighlightSources());

    // The MIDI options are in the settings file; highlighting is not kept.
    auto next = NewInstance();
    EXPECT_TRUE(next->GetSettings().MidiThru());
    EXPECT_TRUE(next->GetSettings().IgnoreProgramChange());
    EXPECT_TRUE(next->HighlightSources());
    // Turning MIDI Thru off is written at once, so the next instance reads it as off.
    Option({13, 0});
    EXPECT_FALSE(NewInstance()->GetSettings().MidiThru());

    // The site item opens the maker's page; no box is asked.
    Option({17, 1});
    ASSERT_EQ(script->urls.size(), 1u);
    // The link item records exactly one URL and shows no message box.
    EXPECT_EQ(script->urls[0], "http://127.0.0.1/");
    EXPECT_TRUE(script->boxes.empty());
}

TEST_F(OptionMenuTest, ItemPathsMapToTags)
{
    ExactTuningChoice c;
    IWMOptionMenu* options = Options();
    IWMOptionMenu* tuning = Tuning(c);
    // Each case is a menu, an item path and the expected tag; -1 means the path names no item.
    const struct {
        IWMOptionMenu* menu;
        Items path;
        int tag;
    } cases[] = {
        {options, {0}, 0},      {options, {11}, 11},     {options, {13, 0}, 18}, {options, {13, 1}, 19},
        {options, {17, 0}, 20}, {options, {17, 1}, 21},  {options, {15}, 15},    {options, {18}, -1},
        {options, {0, 1}, -1},  {options, {}, -1},       {tuning, {0}, 22},      {tuning, {1}, 23},
        {options, {13, 2}, -1}, {options, {17, -1}, -1}, {options, {4, 0}, -1},  {tuning, {2}, -1},
        {tuning, {0, 0}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.menu->TagOf(c.path), c.tag) << ::testing::PrintToString(c.path);
    ASSERT_EQ(tuning->Menu().NItems(), 2);
    EXPECT_EQ(tuning->Menu().GetItem(0)->text, "Load Tuning");
    EXPECT_EQ(tuning->Menu().GetItem(1)->text, "Reset Tuning");
    // Any other id builds no menu and shows none.
    IWMOptionMenu other(plug.get(), engine, IRECT(0, 0, 10, 10), -309);
    EXPECT_EQ(other.Menu().NItems(), 0);
}

TEST_F(OptionMenuTest, ConfirmationsAskAndOnlyNoCancels)
{
    Options();
    ExactTuningChoice c;
    Tuning(c);
    const std::string scale = Write("wide.scl", "! wide\nWide\n1\n2400.0\n");

    struct Case {
        Items item;
        bool tuningMenu;
        const char* text;
        const char* title;
    };
    const Case cases[] = {
        {{1}, false, "Do you really want to overwrite the current program?", "Paste Program"},
        {{2}, false, "Do you really want to initialize the current program?", "Initialize Program"},
        {{1}, true, "Do you really want to reset the current tuning?", "Reset Tuning"},
    };
    for (const Case& k : cases) {
        // A state to destroy: the volume at 0.2 copied, then 0.7 live; a
        // program name; a loaded tuning.
        engine.SetParam(kParamVolume, 0.2);
        Option({0});
        engine.SetParam(kParamVolume, 0.7);
        engine.RenameProgram("Mine");
        // Loads the scale through the tuning menu, which turns the custom tuning on; the ASSERT
        // below checks this before the cases run.
        script->fileAnswers.push_back(scale);
        Choose(160, 170, {0});
        ASSERT_DOUBLE_EQ(Norm(kParamCustomTuning), 1.0);

        // No runs first, so the state is still intact for Yes. The top of the outer loop rebuilds
        // the state for the next case.
        for (MessageButton answer : {MessageButton::No, MessageButton::Yes}) {
            SCOPED_TRACE(std::string(k.title) + (answer == MessageButton::No ? " No" : " Yes"));
            // The count is taken first so the test proves each choice asks exactly one box.
            const std::size_t boxes = script->boxes.size();
            script->boxAnswers.push_back(answer);
            if (k.tuningMenu)
                Choose(160, 170, k.item);
            else
                Option(k.item);
            ASSERT_EQ(script->boxes.size(), boxes + 1);
            EXPECT_EQ(LastBox().text, k.text);
            EXPECT_EQ(LastBox().title, k.title);
            EXPECT_EQ(LastBox().type, MessageType::YesNo);
            const bool done = answer == MessageButton::Yes;
            if (k.title == std::string("Paste Program")) {
                // Paste brings back the copied 0.2 only on Yes.
                EXPECT_NEAR(Norm(kParamVolume), done ? 0.2 : 0.7, 1e-9);
            } else if (k.title == std::string("Initialize Program")) {
                EXPECT_EQ(ProgramName(), done ? "Init" : "Mine");
                // Init sets the name to "Init" and the volume to its default.
                EXPECT_NEAR(Norm(kParamVolume), done ? plug->GetParam(kParamVolume)->GetDefaultNormalized() : 0.7,
                            1e-9);
            } else {
                // Reset returns to equal temperament and turns the switch off.
                EXPECT_EQ(engine.TuningName(), done ? "Equal (Standard)" : "Wide");
                EXPECT_DOUBLE_EQ(Norm(kParamCustomTuning), done ? 0.0 : 1.0);
            }
        }
    }
}

TEST_F(OptionMenuTest, ProgramFilesRoundTripThroughTheFileDialog)
{
    Options();
    // The suggested file name becomes "a_b_c", with the slash and the colon each replaced by an
    // underscore.
    engine.RenameProgram("a/b:c");
    engine.SetParam(kParamVolume, 0.25);
    // No extension is typed, so ".fxp" is appended: the file appears as saved.fxp.
    script->fileAnswers.push_back(Path("saved")); // no extension typed
    Option({5});
    ASSERT_EQ(script->files.size(), 1u);
    const FileDialogRequest& save = script->files[0];
    EXPECT_EQ(save.action, FileDialogRequest::kSave);
    EXPECT_EQ(save.extensions, "fxp");
    EXPECT_EQ(save.fileName, "a_b_c");
    EXPECT_EQ(save.folder, editor::PluginFolder());
    ASSERT_TRUE(std::filesystem::is_regular_file(Path("saved.fxp")));
    EXPECT_TRUE(script->boxes.empty());
    {
        std::ifstream in(Path("saved.fxp"), std::ios::binary);
        char head[12] = {};
        in.read(head, sizeof head);
        // The header tags at byte offsets 0 and 8 are checked as the marks of a program file.
        EXPECT_EQ(std::string(head, 4), "CcnK");
        EXPECT_EQ(std::string(head + 8, 4), "FPCh");
    }

    // Another program, then the file: the sound and the name come back.
    engine.SelectProgram(3);
    engine.SetParam(kParamVolume, 0.9);
    script->fileAnswers.push_back(Path("saved.fxp"));
    Option({4});
    EXPECT_EQ(script->files.back().action, FileDialogRequest::kOpen);
    EXPECT_EQ(script->files.back().extensions, "fxp");
    EXPECT_EQ(plug->GetCurrentPresetIdx(), 3);
    EXPECT_EQ(ProgramName(), "a/b:c");
    EXPECT_NEAR(Norm(kParamVolume), 0.25, 1e-9);
    EXPECT_TRUE(script->boxes.empty());

    // A cancelled dialog does nothing.
    Option({4});
    EXPECT_TRUE(script->boxes.empty());

    // A file that is no program, and a folder that does not exist.
    script->fileAnswers.push_back(Write("junk.fxp", "not a program"));
    Option({4});
    ASSERT_EQ(script->boxes.size(), 1u);
    EXPECT_EQ(LastBox().text, "Cannot load file!");
    EXPECT_EQ(LastBox().title, "Error");
    EXPECT_EQ(LastBox().type, MessageType::Error);
    script->fileAnswers.push_back(Path("missing/saved.fxp"));
    Option({5});
    ASSERT_EQ(script->boxes.size(), 2u);
    EXPECT_EQ(LastBox().text, "Cannot save file!\n\nMaybe the folder/file is write-protected...");
    EXPECT_EQ(LastBox().title, "Error");
}

TEST_F(OptionMenuTest, BankFilesRoundTripAndAForeignBankChangesNothing)
{
    Options();
    engine.SelectProgram(5);
    engine.RenameProgram("Five");
    engine.SetParam(kParamVolume, 0.3); // captured by Save Bank
    script->fileAnswers.push_back(Path("mine.fxb"));
    Option({7});
    const FileDialogRequest& save = script->files.back();
    EXPECT_EQ(save.action, FileDialogRequest::kSave);
    EXPECT_EQ(save.extensions, "fxb");
    // A bank save suggests a fixed name, not the current program's name.
    EXPECT_EQ(save.fileName, "Tarnvale");
    ASSERT_TRUE(std::filesystem::is_regular_file(Path("mine.fxb")));

    engine.SelectProgram(9);
    engine.RenameProgram("Nine");
    // Changed after the save so the bank load has something to undo.
    plug->GetPreset(5)->SetName("Changed");
    script->fileAnswers.push_back(Path("mine.fxb"));
    Option({6});
    EXPECT_EQ(script->files.back().extensions, "fxb");
    EXPECT_TRUE(script->boxes.empty());
    // The bank restores every program, yet the current index stays at 9.
    EXPECT_STREQ(plug->GetPresetName(5), "Five");
    EXPECT_EQ(plug->GetCurrentPresetIdx(), 9); // the current program stays
    engine.SelectProgram(5);
    EXPECT_NEAR(Norm(kParamVolume), 0.3, 1e-9);

    // A bank of another plug-in: refused, every program as it was.
    const std::string five = plug->GetPresetName(5), nine = plug->GetPresetName(9);
    // The file has 160 zero bytes with bank header tags but another plug-in's id at offset 16; it
    // must be refused and leave every program unchanged.
    std::string foreign(160, '\0');
    foreign.replace(0, 4, "CcnK");
    foreign.replace(8, 4, "FBCh");
    foreign.replace(16, 4, "Othr");
    script->fileAnswers.push_back(Write("other.fxb", foreign));
    Option({6});
    ASSERT_EQ(script->boxes.size(), 1u);
    EXPECT_EQ(LastBox().text, "Cannot load file!");
    EXPECT_EQ(plug->GetPresetName(5), five);
    EXPECT_EQ(plug->GetPresetName(9), nine);
}

TEST_F(OptionMenuTest, StartupBankIsSelectedReloadedAndUnselected)
{
    Options();
    engine.RenameProgram("Kept");
    script->fileAnswers.push_back(Path("start.fxb"));
    Option({7});
    // The bank holds "Kept", so a reload shows whether it really loaded.
    engine.RenameProgram("Edited");

    script->fileAnswers.push_back(Path("start.fxb"));
    // Selecting only records the path, in the engine and in the settings file.
    Option({9});
    EXPECT_EQ(script->files.back().action, FileDialogRequest::kOpen);
    EXPECT_EQ(script->files.back().extensions, "fxb");
    EXPECT_EQ(engine.StartupBank(), Path("start.fxb"));
    EXPECT_EQ(ProgramName(), "Edited"); // nothing loaded yet
    EXPECT_EQ(NewInstance()->GetSettings().StartupBank(), Path("start.fxb"));
    Click(150, 60);
    // A selected startup bank enables both Load Startup Bank and Unselect Startup Bank.
    EXPECT_TRUE(LastMenu().GetItem(10)->Enabled());
    EXPECT_TRUE(LastMenu().GetItem(11)->Enabled());
    Settle();

    const std::string reload =
        "The Startup Bank is:\n" + Path("start.fxb") + "\n\nDo you really want to reload all programs?";
    Option({10}); // unanswered: No
    EXPECT_EQ(LastBox().text, reload);
    EXPECT_EQ(LastBox().title, "Load Startup Bank");
    EXPECT_EQ(ProgramName(), "Edited");
    script->boxAnswers.push_back(MessageButton::Yes);
    // Yes reloads every program from the bank, bringing back "Kept".
    Option({10});
    EXPECT_EQ(ProgramName(), "Kept");

    const std::string unselect =
        "The Startup Bank is:\n" + Path("start.fxb") + "\n\nDo you really want to unselect it?";
    // Unanswered, so the answer is No and the bank stays selected.
    Option({11});
    EXPECT_EQ(LastBox().text, unselect);
    EXPECT_EQ(LastBox().title, "Unselect Startup Bank");
    EXPECT_FALSE(engine.StartupBank().empty());
    script->boxAnswers.push_back(MessageButton::Yes);
    // Yes clears the path, both for this session and in the settings file.
    Option({11});
    EXPECT_TRUE(engine.StartupBank().empty());
    EXPECT_TRUE(NewInstance()->GetSettings().StartupBank().empty());
    Click(150, 60);
    EXPECT_FALSE(LastMenu().GetItem(10)->Enabled());
    EXPECT_FALSE(LastMenu().GetItem(11)->Enabled());
}

TEST_F(OptionMenuTest, WavFolderIsTheFolderOfTheChosenName)
{
    Options();
    // The dialog opens in the current WAV folder.
    const std::string before = engine.WavFolder();
    engine.SelectProgram(2);
    engine.SetParam(kParamVolume, 0.35); // an edit that the re-apply keeps
    std::filesystem::create_directory(Path("samples"));
    // A save dialog is used to pick a folder: the name part is dropped and only its folder is
    // kept.
    script->fileAnswers.push_back(Path("samples") + "/[file name is ignored]");
    Option({15});
    const FileDialogRequest& r = script->files.back();
    EXPECT_EQ(r.action, FileDialogRequest::kSave);
    EXPECT_EQ(r.extensions, " ");
    EXPECT_EQ(r.folder, before);
    EXPECT_EQ(r.fileName, "[file name is ignored]");
    EXPECT_EQ(engine.WavFolder(), Path("samples"));
    EXPECT_EQ(NewInstance()->GetSettings().WavFolder(), Path("samples"));
    // The program is re-applied afterwards without changing its index or its edits.
    EXPECT_EQ(plug->GetCurrentPresetIdx(), 2);
    EXPECT_NEAR(Norm(kParamVolume), 0.35, 1e-9);
}

// A settings file the user made read-only is left alone, and each choice
// that would write it says so as a failed save does; the choice holds for
// this session.
TEST_F(OptionMenuTest, AReadOnlySettingsFileGivesTheFailedSavesMessage)
{
    Options();
    // Read-only permissions on the file; its contents are captured to prove later that it was
    // never rewritten.
    ASSERT_EQ(::chmod(settingsFile.c_str(), 0444), 0);
    std::ifstream in(settingsFile);
    const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::create_directory(Path("samples"));

    script->fileAnswers.push_back(Path("start.fxb"));
    Option({9}); // Select Startup Bank
    script->fileAnswers.push_back(Path("samples") + "/[file name is ignored]");
    Option({15});    // Default Path for WAV Files
    Option({13, 0}); // MIDI Thru
    // Each of the three choices reports one save error.
    ASSERT_EQ(script->boxes.size(), 3u);
    for (const auto& box : script->boxes) {
        EXPECT_EQ(box.text, "Cannot save file!\n\nMaybe the folder/file is write-protected...");
        EXPECT_EQ(box.title, "Error");
    }
    // The choices still take effect for this session.
    EXPECT_EQ(engine.StartupBank(), Path("start.fxb"));
    EXPECT_EQ(engine.WavFolder(), Path("samples"));
    EXPECT_TRUE(engine.MidiThru());
    std::ifstream after(settingsFile);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()), before);
}

// A check that waits for the test, as a slow server would.
struct SlowCheck {
    // Release sets the flag under the mutex, so the waiting check thread cannot miss the wake-up.
    std::mutex mutex;
    std::condition_variable cv;
    bool release = false;
    // Atomic because the test thread polls these while the check runs on another thread.
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};

    IWMOptionMenu::UpdateCheck Check(const std::string& reply)
    {
        // The lambda captures this, so the SlowCheck must outlive every run of the check.
        return [this, reply](platform::MessageUi& ui) {
            started = true;
            {
                std::unique_lock lock(mutex);
                // The wait ends after ten seconds even without Release, so a failing test cannot
                // hang.
                cv.wait_for(lock, std::chrono::seconds(10), [this] { return release; });
            }
            // "new" shows a Yes/No box and opens the page unless the answer is No; any other reply
            // shows an Info box.
            if (reply == "new") {
                if (ui.MessageBox("A new version is available.", "New Version of Tarnvale Detected",
                                  MessageType::YesNo) != MessageButton::No)
                    ui.OpenUrl("http://127.0.0.1/music/vst.html");
            } else {
                ui.MessageBox("Your version is up to date.", "Check Online for Update", MessageType::Info);
            }
            finished = true;
        };
    }
    void Release()
    {
        std::lock_guard lock(mutex);
        release = true;
        cv.notify_all();
    }
};

bool WaitFor(const std::function<bool()>& done, int seconds = 5)
{
    // Polls every 5 ms, 200 times per second, for up to the given number of seconds. The final
    // call reports the state at the moment the loop stopped.
    for (int i = 0; i < 200 * seconds && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

TEST_F(OptionMenuTest, UpdateCheckRunsOffTheEditorThreadAndAnswersAtTheNextIdle)
{
    // A hand-advanced clock makes each IdleAt call deterministic.
    auto now = IGraphics::Clock::now();
    for (const char* reply : {"new", "current"}) {
        for (MessageButton answer : {MessageButton::No, MessageButton::Yes}) {
            SCOPED_TRACE(std::string(reply) + (answer == MessageButton::No ? " No" : " Yes"));
            // The fixture lasts the whole test, so the records are cleared for each pass.
            script->boxes.clear();
            script->urls.clear();
            SlowCheck slow;
            IWMOptionMenu* menu = Options(slow.Check(reply));
            script->menuAnswers.push_back(Items{17, 0});
            // A press rather than Click: the queued answer is handled at the IdleAt that follows.
            gui.OnMouseDown(150, 60, IMouseMod{true, false, false, false, false});
            gui.IdleAt(now); // the choice: the check starts and the editor goes on
            ASSERT_TRUE(WaitFor([&] { return slow.started.load(); }));
            // The check is blocked in its wait, so it cannot have finished while the menu reports
            // busy.
            EXPECT_FALSE(slow.finished);
            EXPECT_TRUE(menu->UpdateCheckBusy());
            // The editor keeps working; a second request while it runs is ignored.
            script->menuAnswers.push_back(Items{17, 0});
            gui.OnMouseDown(150, 60, IMouseMod{true, false, false, false, false});
            gui.IdleAt(now += std::chrono::milliseconds(50));
            gui.IdleAt(now += std::chrono::milliseconds(50));
            EXPECT_TRUE(script->boxes.empty());

            slow.Release();
            ASSERT_TRUE(WaitFor([&] { return slow.finished.load(); }));
            // The finished check marks the menu dirty; the box appears only when the editor next
            // idles.
            ASSERT_TRUE(WaitFor([&] { return menu->IsDirty(); }));
            script->boxAnswers.push_back(answer);
            gui.IdleAt(now += std::chrono::milliseconds(50)); // the redraw shows the box
            ASSERT_EQ(script->boxes.size(), 1u);
            // The following idle delivers the answer, which for "new" and Yes opens the page.
            gui.IdleAt(now += std::chrono::milliseconds(50)); // its answer
            if (std::string(reply) == "new") {
                EXPECT_EQ(script->boxes[0].title, "New Version of Tarnvale Detected");
                EXPECT_EQ(script->boxes[0].type, MessageType::YesNo);
                EXPECT_EQ(script->urls.size(), answer == MessageButton::No ? 0u : 1u);
            } else {
                EXPECT_EQ(script->boxes[0].text, "Your version is up to date.");
                EXPECT_EQ(script->boxes[0].type, MessageType::Info);
                EXPECT_TRUE(script->urls.empty());
            }
            EXPECT_FALSE(menu->UpdateCheckBusy());
            // The menu is removed and deleted so each pass starts with a fresh menu.
            delete gui.ReleaseControl(gui.IndexOf(menu));
        }
    }
}

TEST_F(OptionMenuTest, UpdateCheckAgainstTheServerAnswersWithOneBox)
{
    // The engine's own check against the update server of the settings (a
    // local address without a server): an error box, or whatever a server
    // there answers.
    Options();
    Option({17, 0});
    auto now = IGraphics::Clock::now();
    // The idles run inside the predicate, for up to 15 seconds, until a box appears.
    ASSERT_TRUE(WaitFor(
        [&] {
            gui.IdleAt(now += std::chrono::milliseconds(50));
            return !script->boxes.empty();
        },
        15));
    ASSERT_EQ(script->boxes.size(), 1u);
    const std::string title = script->boxes[0].title;
    // Either title is accepted, because the outcome depends on whether anything answers at that
    // address.
    EXPECT_TRUE(title == "Check Online for Update" || title == "New Version of Tarnvale Detected") << title;
}

TEST_F(OptionMenuTest, ClosingWhileTheCheckRunsWaitsForIt)
{
    SlowCheck slow;
    IWMOptionMenu* menu = Options(slow.Check("current"));
    Option({17, 0});
    ASSERT_TRUE(WaitFor([&] { return slow.started.load(); }));
    // Releases the check 100 ms later, while the main thread is inside the menu's destructor.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        slow.Release();
    });
    delete gui.ReleaseControl(gui.IndexOf(menu));
    // finished is already true right after the delete, which shows the destructor waited for the
    // check thread.
    EXPECT_TRUE(slow.finished);
    releaser.join();
}

TEST_F(OptionMenuTest, LoadTuningSwitchesTheCustomTuningOnAndMovesA4)
{
    ExactTuningChoice c;
    Tuning(c);
    auto* tuningSwitch =
        Attach(new IWMCustomTuningControl(plug.get(), engine, 143, 149, gui.LoadIBitmap(14, "button_red.png", 2)));
    // Pitch is in 128ths of a semitone; equal temperament puts note 69 at 69 * 128.
    EXPECT_EQ(plug->NoteToPitch(69), 69 * 128);
    // Twelve steps of 110 cents: A4, nine steps above middle C, 90 cents sharp.
    std::string scl = "! wide12.scl\nWide twelve\n12\n";
    // Steps of 110 to 1210 cents, then a 2/1 octave.
    for (int k = 1; k < 12; ++k)
        scl += std::to_string(110 * k) + ".0\n";
    scl += "2/1\n";
    script->fileAnswers.push_back(Write("wide12.scl", scl));
    Choose(160, 170, {0});
    const FileDialogRequest& r = script->files.back();
    EXPECT_EQ(r.action, FileDialogRequest::kOpen);
    EXPECT_EQ(r.extensions, "tun scl kbm");
    EXPECT_TRUE(script->boxes.empty()); // a Scala file asks nothing
    EXPECT_EQ(engine.TuningName(), "Wide twelve");
    EXPECT_DOUBLE_EQ(Norm(kParamCustomTuning), 1.0);
    // Exactly one automation value, 1.0, reaches the host.
    EXPECT_EQ(Host().AutomationOf(kParamCustomTuning), std::vector<float>{1.0f});
    // The switch picks up the parameter value when drawn.
    gui.Draw();
    EXPECT_DOUBLE_EQ(tuningSwitch->GetValue(), 1.0);
    // Nine steps of 110 cents are 990 cents, or 9.9 semitones above middle C, which itself stays
    // at 60 * 128.
    EXPECT_NEAR(plug->NoteToPitch(69), 60 * 128 + 9.9 * 128, 1.0);
    EXPECT_NEAR(plug->NoteToPitch(60), 60 * 128, 1.0);

    // A file that cannot be read.
    script->fileAnswers.push_back(Write("broken.scl", "! broken\nBroken\nmany\n"));
    Choose(160, 170, {0});
    ASSERT_EQ(script->boxes.size(), 1u);
    EXPECT_EQ(LastBox().text, "Cannot load file!");
    EXPECT_EQ(LastBox().title, "Error");
    EXPECT_EQ(engine.TuningName(), "Wide twelve");

    // Reset: equal temperament, the switch off.
    script->boxAnswers.push_back(MessageButton::Yes);
    Choose(160, 170, {1});
    EXPECT_EQ(engine.TuningName(), "Equal (Standard)");
    EXPECT_DOUBLE_EQ(Norm(kParamCustomTuning), 0.0);
    gui.Draw();
    EXPECT_DOUBLE_EQ(tuningSwitch->GetValue(), 0.0);
    EXPECT_EQ(plug->NoteToPitch(69), 69 * 128);
}

TEST_F(OptionMenuTest, ExactTuningQuestionComesOncePerProcess)
{
    // Exact tuning puts A4 at 8.6 Hz x 2^(69/12), about 462.8 Hz; functional
    // tuning pins it at 450 Hz.
    const std::string tun = Write("two.tun", "[Scale Begin]\nFormat = \"AnaMark-TUN\"\nFormatVersion = 200\n"
                                             "[Info]\nName = \"Two ways\"\n"
                                             "[Exact Tuning]\nbasefreq = 8.6\n"
                                             "[Functional Tuning]\nnote 69 = \"! 450.0\"\n[Scale End]\n");
    // The same content under an upper-case file name.
    const std::string upper =
        Write("TWO.TUN", std::string(std::istreambuf_iterator<char>(std::ifstream(tun).rdbuf()), {}));
    const std::string scl = Write("wide.scl", "! wide\nWide\n1\n2400.0\n");
    const double exactA4 = 8.6 * std::exp2(69.0 / 12);
    // Converts pitch back to Hz relative to 440 Hz at 69 * 128, at 12 * 128 units per octave.
    auto a4 = [&] { return 440.0 * std::exp2((plug->NoteToPitch(69) - 69 * 128) / (12.0 * 128)); };
    const std::string question =
        "Do you want to use the Exact Tuning instead of the Functional Tuning as given in the TUN file?\n\n"
        "Note: Most instruments ignore Functional Tuning. For compatibility reasons it is recommended to prioritize "
        "Exact Tuning.";

    // No: a Scala file first asks nothing; the first .tun file asks once.
    ExactTuningChoice process;
    Tuning(process);
    // Both menus share process, standing in for two instances of one process. The second is moved
    // so clicks at (510, 510) reach it.
    IWMOptionMenu* second = Tuning(process); // another instance of the process
    second->SetTargetRECT(IRECT(500, 500, 520, 520));
    script->fileAnswers.push_back(scl);
    // A Scala file asks nothing and does not use up the question.
    Choose(160, 170, {0});
    EXPECT_TRUE(script->boxes.empty());
    script->fileAnswers.push_back(tun);
    script->boxAnswers.push_back(MessageButton::No);
    // The first .tun file asks. No keeps functional tuning, pinning A4 at 450 Hz.
    Choose(160, 170, {0});
    ASSERT_EQ(script->boxes.size(), 1u);
    EXPECT_EQ(LastBox().text, question);
    EXPECT_EQ(LastBox().title, "Use Exact Tuning instead of Functional Tuning");
    EXPECT_EQ(LastBox().type, MessageType::YesNo);
    EXPECT_EQ(engine.TuningName(), "Two ways");
    EXPECT_NEAR(a4(), 450.0, 0.3);
    script->fileAnswers.push_back(tun);
    // Neither the second menu nor the upper-case file asks again; the box count stays at one.
    Choose(510, 510, {0});
    script->fileAnswers.push_back(upper);
    Choose(160, 170, {0});
    EXPECT_EQ(script->boxes.size(), 1u);
    EXPECT_NEAR(a4(), 450.0, 0.3);

    // Yes (in a new process): exact tuning for every later .tun file.
    ExactTuningChoice fresh;
    // A fresh choice acts as a new process, so the upper-case .tun file asks again; Yes makes
    // exact tuning apply from then on.
    IWMOptionMenu* other = Tuning(fresh);
    other->SetTargetRECT(IRECT(600, 500, 620, 520));
    script->fileAnswers.push_back(upper); // upper-case extension: asked
    script->boxAnswers.push_back(MessageButton::Yes);
    Choose(610, 510, {0});
    ASSERT_EQ(script->boxes.size(), 2u);
    EXPECT_NEAR(a4(), exactA4, 0.3);
    script->fileAnswers.push_back(tun);
    Choose(610, 510, {0});
    EXPECT_EQ(script->boxes.size(), 2u);
    EXPECT_NEAR(a4(), exactA4, 0.3);
}

TEST_F(OptionMenuTest, MadeMenusShareTheProcessChoice)
{
    // The tuning menus of two instances, as the editor makes them: only the
    // first .tun file of the process asks.
    const std::string tun = Write("equal.tun", "[Tuning]\nnote 69 = 6900\n");
    // Menus made by the factory share one choice, so only the first .tun file of the process asks.
    auto* first = Attach(editor::MakeOptionMenu(gui, engine, IWMOptionMenu::kTuningMenuId, kTuningRect));
    auto* second = Attach(editor::MakeOptionMenu(gui, engine, IWMOptionMenu::kTuningMenuId, kTuningRect));
    EXPECT_EQ(first->ParamIdx(), IWMOptionMenu::kTuningMenuId);
    EXPECT_EQ(first->GetRECT(), kTuningRect);
    second->SetTargetRECT(IRECT(500, 500, 520, 520));
    script->fileAnswers.push_back(tun);
    Choose(510, 510, {0});
    EXPECT_EQ(script->boxes.size(), 1u);
    script->fileAnswers.push_back(tun);
    Choose(160, 170, {0});
    EXPECT_EQ(script->boxes.size(), 1u);
    EXPECT_EQ(engine.TuningName(), "equal");
}

} // namespace
