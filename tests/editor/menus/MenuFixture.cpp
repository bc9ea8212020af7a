/*
 * Builds the menu tests' fixture. A recording host callback stores what the plug-in reports in one
 * process-wide HostRecord guarded by its mutex. The fixture makes a plug-in on a settings file of
 * its own and attaches an editor with scripted dialogs to it. It then drives the editor by mouse
 * clicks and idle calls.
 */
#include "tests/editor/menus/MenuFixture.h"

#include <fstream>

namespace tv::test {

void HostRecord::Clear()
{
    // Takes the same mutex RecordingHost takes, so clearing never overlaps a record being added.
    std::lock_guard lock(mutex);
    automation.clear();
    updateDisplay = 0;
}

std::vector<float> HostRecord::AutomationOf(int index)
{
    std::lock_guard lock(mutex);
    std::vector<float> out;
    // Keeps the order of arrival: from (3, 0.5), (1, 0.2), (3, 1.0), AutomationOf(3) gives {0.5,
    // 1.0}.
    for (const auto& [i, v] : automation)
        if (i == index)
            out.push_back(v);
    return out;
}

HostRecord& Host()
{
    // A function-local static, built on first use and shared by every fixture in the process.
    static HostRecord record;
    return record;
}

vst::intptr RecordingHost(vst::Effect*, vst::int32 opcode, vst::int32 index, vst::intptr, void*, float opt)
{
    HostRecord& h = Host();
    std::lock_guard lock(h.mutex);
    if (opcode == vst::kHostAutomate)
        h.automation.emplace_back(index, opt);
    else if (opcode == vst::kHostUpdateDisplay)
        ++h.updateDisplay;
    else if (opcode == vst::kHostVersion)
        return 2400;
    return 0;
}

namespace {

// The update check of these tests asks a local address, never the maker's.
std::string SettingsIn(const TempFolder& folder)
{
    const std::string file = (folder.Path() / "tarnvale.ini").string();
    std::ofstream(file) << "[Global]\nUpdate Server=127.0.0.1\n";
    return file;
}

} // namespace

MenuFixture::MenuFixture()
    : settingsFile(SettingsIn(folder)), plug(NewPlugin(&RecordingHost, settingsFile)), engine(*plug),
      gui(plug.get(), 1280, 650, 25)
{
    plug->FillEmptyPresets(kNumPrograms);
    plug->HostHasEffect();
    // Cleared after the plug-in's own setup calls, so a test sees only what it caused.
    Host().Clear();
    script = new ScriptedUserDialogs;
    // The editor owns the dialogs from here on. script stays a non-owning pointer for Settle to
    // poll.
    gui.SetUserDialogs(std::unique_ptr<IUserDialogs>(script));
    gui.AttachBackground(1, "back.png");
}

MenuFixture::~MenuFixture() = default;

void MenuFixture::Click(int x, int y)
{
    const IMouseMod left{true, false, false, false, false};
    gui.OnMouseDown(x, y, left);
    gui.OnMouseUp(x, y, left);
}

void MenuFixture::Settle()
{
    // At most 16 idle calls, so a dialog that never closes cannot hang the test.
    for (int i = 0; i < 16 && script->Open(); ++i)
        gui.Idle();
}

std::string MenuFixture::Write(const std::string& name, const std::string& content) const
{
    const std::string path = Path(name);
    // Binary mode writes the content byte for byte.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

} // namespace tv::test
