#include "core/Settings.h"

#include <fstream>

#include "platform/Folders.h"
#include "platform/IniFile.h"

namespace {

constexpr const char* kFolderName = "Wendmoor";
constexpr const char* kFileName = "tarnvale.ini";

constexpr const char* kStartupSection = "Startup Bank";
constexpr const char* kStartupKey = "File";
constexpr const char* kGlobalSection = "Global";
constexpr const char* kWavKey = "Path to WAV Files";
constexpr const char* kUpdateServerKey = "Update Server";
constexpr const char* kMidiSection = "MIDI Global";
constexpr const char* kMidiThruKey = "MIDI Thru";
constexpr const char* kIgnorePcKey = "Ignore Program Change";

constexpr std::size_t kPathBuffer = 259;
constexpr std::size_t kFlagBuffer = 64;

const char* BoolText(bool on)
{
    return on ? "true" : "false";
}

bool IsTrue(const std::string& s)
{
    if (s.size() != 4)
        return false;
    const char* t = "true";
    for (std::size_t i = 0; i < 4; ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != t[i])
            return false;
    }
    return true;
}

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

} // namespace

std::string Settings::DefaultFile()
{
    const std::string appData = platform::LocalAppDataFolder();
    if (appData.empty())
        return {};
    return platform::JoinPath(platform::JoinPath(appData, kFolderName), kFileName);
}

void Settings::Init(const std::string& path)
{
    settingsFile_ = path;
    const std::size_t slash = path.find_last_of('/');
    settingsFolder_ = slash == std::string::npos ? std::string() : path.substr(0, slash);
    if (!settingsFolder_.empty() && !platform::FolderExists(settingsFolder_))
        platform::CreateFolder(settingsFolder_);
    wavFolder_ = platform::DocumentsFolder();
    if (settingsFile_.empty())
        return;
    if (!platform::FileExists(settingsFile_))
        std::ofstream(settingsFile_, std::ios::app);
    else
        ReadSettings();
}

void Settings::ReadSettings()
{
    if (settingsFile_.empty())
        return;
    startupBank_.clear();
    std::string value = platform::IniReadString(kStartupSection, kStartupKey, "", settingsFile_, kPathBuffer);
    if (!value.empty())
        startupBank_ = value;

    value = platform::IniReadString(kGlobalSection, kWavKey, "", settingsFile_, kPathBuffer);
    if (!value.empty())
        wavFolder_ = value;

    value = platform::IniReadString(kGlobalSection, kUpdateServerKey, "", settingsFile_, kPathBuffer);
    if (!value.empty())
        updateServer_ = value;

    value = platform::IniReadString(kMidiSection, kMidiThruKey, BoolText(midiThru_), settingsFile_, kFlagBuffer);
    if (!value.empty())
        midiThru_ = IsTrue(value);

    value =
        platform::IniReadString(kMidiSection, kIgnorePcKey, BoolText(ignoreProgramChange_), settingsFile_, kFlagBuffer);
    if (!value.empty())
        ignoreProgramChange_ = IsTrue(value);
}

bool Settings::WriteSettings()
{
    if (settingsFile_.empty())
        return false;
    bool ok = platform::IniWriteString(kGlobalSection, kWavKey, wavFolder_, settingsFile_);
    ok = platform::IniWriteString(kMidiSection, kMidiThruKey, BoolText(midiThru_), settingsFile_) && ok;
    ok = platform::IniWriteString(kMidiSection, kIgnorePcKey, BoolText(ignoreProgramChange_), settingsFile_) && ok;
    return ok;
}

bool Settings::SetStartupBank(const std::string& path)
{
    startupBank_ = path;
    return WriteStartupBank();
}

bool Settings::WriteStartupBank()
{
    if (settingsFile_.empty())
        return false;
    bool ok = platform::IniClearSection(kStartupSection, settingsFile_);
    ok = platform::IniWriteString(kStartupSection, kStartupKey, startupBank_, settingsFile_) && ok;
    return ok;
}

bool Settings::ClearStartupBank()
{
    startupBank_.clear();
    if (settingsFile_.empty())
        return false;
    return platform::IniClearSection(kStartupSection, settingsFile_);
}

// "/" and "\" both count as separators, so paths stored with either match; the
// folder must match up to a separator, letter case included.
void Settings::MakeRelativeWavPath(std::string& path) const
{
    const std::string& folder = wavFolder_;
    if (folder.empty() || path.size() < folder.size())
        return;
    for (std::size_t i = 0; i < folder.size(); ++i) {
        const char a = path[i], b = folder[i];
        if (a != b && !(IsSeparator(a) && IsSeparator(b)))
            return;
    }
    std::size_t pos = folder.size();
    if (pos < path.size() && !IsSeparator(folder.back()) && !IsSeparator(path[pos]))
        return;
    while (pos < path.size() && IsSeparator(path[pos]))
        ++pos;
    path.erase(0, pos);
}
