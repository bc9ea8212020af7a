// The options menu (control id -308) and the tuning menu (-310) of the master
// section: an invisible button (its label is part of the background) that
// opens the menu and carries out the chosen command through the engine.
// Commands that would destroy the current program or tuning ask first; only
// the answer No cancels.
//
// Threads: the menu is shown from a press (under the plug-in lock); the
// answers of menus and dialogs, and so the commands, run on the editor's
// thread without the lock (the engine's commands take it). A command about
// the current program acts on the program that was live when the menu
// opened, or on nothing, with a box saying so. The update check
// runs on a thread of its own; its answer is shown when the control is next
// drawn, which the next idle call does.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/menus/BackgroundUpdateCheck.h"
#include "core/ProgramStamp.h"
#include "editor/menus/ExactTuningChoice.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IPopupMenu.h"

class EngineView;

class IWMOptionMenu : public IControl {
public:
    static constexpr int kOptionsMenuId = -308;
    static constexpr int kTuningMenuId = -310;

    // The command of a menu item: the item's index in the options menu, 18
    // and up in its MIDI submenu, 20 and up in its online submenu, 22 and up
    // in the tuning menu. Separators and submenu titles (3, 8, 12, 13, 16,
    // 17) do nothing.
    enum Tag {
        kCopyProgram = 0,
        kPasteProgram = 1,
        kInitProgram = 2,
        kLoadProgram = 4,
        kSaveProgram = 5,
        kLoadBank = 6,
        kSaveBank = 7,
        kSelectStartupBank = 9,
        kLoadStartupBank = 10,
        kUnselectStartupBank = 11,
        kMidiSettings = 13,
        kHighlightSources = 14,
        kWavFolder = 15,
        kGoOnline = 17,
        kMidiThru = 18,
        kIgnoreProgramChange = 19,
        kCheckForUpdate = 20,
        kWebSite = 21,
        kLoadTuning = 22,
        kResetTuning = 23,
    };
    static constexpr int kMidiSubmenuFirstTag = 18;
    static constexpr int kOnlineSubmenuFirstTag = 20;

    // The update check as the menu runs it (tests put their own in).
    using UpdateCheck = BackgroundUpdateCheck::Check;

    // Builds the menu of the id (any other id gets an empty menu). tuning:
    // the exact-tuning choice (the process's); check: the update check
    // (none: the engine's, against the update server).
    IWMOptionMenu(IPlugBase* plug, EngineView& engine, const IRECT& rect, int controlId,
                  ExactTuningChoice& tuning = ExactTuningChoice::Process(), UpdateCheck check = nullptr);

    void Draw(IDrawContext& g) override;
    void OnMouseDown(int x, int y, const IMouseMod& mod) override;

    // Sets the enabled and ticked states, shows the menu at the control and
    // hands the chosen item's tag to DoMenuAction with the program that was
    // live when the menu opened.
    void HandleOptionMenu();
    void DoMenuAction(int tag, const ProgramStamp& asked);
    // The tag of a menu answer's item path; -1 for none.
    int TagOf(const std::vector<int>& path) const;

    const IPopupMenu& Menu() const { return mMenu; }
    bool UpdateCheckBusy() const { return mUpdateCheck.Busy(); }

private:
    void BuildOptionsMenu();
    void BuildTuningMenu();
    // Asks a Yes/No question; then() unless the answer is No.
    void Confirm(const std::string& text, const std::string& title, std::function<void()> then);
    // A file dialog; then() with the chosen path unless it was cancelled.
    void AskForFile(bool save, const std::string& extensions, const std::string& folder, const std::string& fileName,
                    std::function<void(const std::string&)> then);
    void ShowError(const std::string& text);
    // Runs the commands on the asked program; false, and the box, when it
    // is no longer live.
    bool OnProgram(const ProgramStamp& asked, const std::function<void()>& commands);
    // After a change of the settings file: the failed save's message when
    // it could not be written.
    void SavedSettings(bool written);
    void LoadProgram(const std::string& path, const ProgramStamp& asked);
    void SaveProgram(const std::string& path, const ProgramStamp& asked);
    void LoadBank(const std::string& path);
    void SaveBank(const std::string& path);
    void ChooseWavFolder();
    void ToggleMidiOption(bool thru);
    void StartUpdateCheck();
    // The update check's answer, box by box; a page opens unless the last
    // Yes/No box before it was answered No.
    void ShowUpdateAnswer(std::shared_ptr<BackgroundUpdateCheck::Answer> answer, std::size_t next, bool agreed);
    void LoadTuning(const ProgramStamp& asked);
    void LoadTuningFile(const std::string& path, bool exact, const ProgramStamp& asked);

    EngineView& mEngine;
    ExactTuningChoice& mTuning;
    UpdateCheck mCheck;
    IPopupMenu mMenu;
    std::string mDialogFolder;
    std::string mWebSite;
    // Last: its thread is waited for before the rest goes.
    BackgroundUpdateCheck mUpdateCheck;
};
