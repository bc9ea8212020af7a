/*
 * Keeps the per-user settings in an ini file, all read and written through the platform ini
 * helpers. Init must run first: it fixes the file path, derives the folder, resets the WAV folder
 * to the documents folder, then creates an empty file or reads the existing one. ReadSettings
 * reads every key from one snapshot, and an empty value keeps the member as it was. The WAV folder
 * and the MIDI flags are written together by WriteSettings, while the startup bank has its own
 * write that empties its section first.
 */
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

// Sizes handed to each ini Get call: the path-like keys get the larger one and the true/false
// flags the smaller one.
constexpr std::size_t kPathBuffer = 259;
constexpr std::size_t kFlagBuffer = 64;

const char* BoolText(bool on)
{
    return on ? "true" : "false";
}

// Case-insensitive match of exactly four letters: "TRUE" and "True" give true, while "yes", "1" or
// " true" (five characters) give false.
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
    mSettingsFile = path;
    // The folder is everything before the last '/': "a/b/c.ini" gives "a/b". A path with no slash
    // leaves the folder empty, so no folder is created.
    const std::size_t slash = path.find_last_of('/');
    mSettingsFolder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    if (!mSettingsFolder.empty() && !platform::FolderExists(mSettingsFolder))
        platform::CreateFolder(mSettingsFolder);
    // Set before reading so that a file without the WAV key leaves the documents folder in place.
    SetWavFolder(platform::DocumentsFolder());
    if (mSettingsFile.empty())
        return;
    // Append mode creates the file without truncating it, and nothing is read from a file just
    // made.
    if (!platform::FileExists(mSettingsFile))
        std::ofstream(mSettingsFile, std::ios::app);
    else
        ReadSettings();
}

void Settings::ReadSettings()
{
    if (mSettingsFile.empty())
        return;
    // Cleared first so that a file without the key, or with an empty value, leaves no startup
    // bank.
    mStartupBank.clear();
    const platform::IniSnapshot ini(mSettingsFile); // the file is read once
    std::string value = ini.Get(kStartupSection, kStartupKey, "", kPathBuffer);
    if (!value.empty())
        mStartupBank = value;

    value = ini.Get(kGlobalSection, kWavKey, "", kPathBuffer);
    if (!value.empty())
        SetWavFolder(value);

    value = ini.Get(kGlobalSection, kUpdateServerKey, "", kPathBuffer);
    if (!value.empty())
        mUpdateServer = value;

    // The current value is the default, so a missing key gives back the current text, which IsTrue
    // turns into the same flag.
    value = ini.Get(kMidiSection, kMidiThruKey, BoolText(mMidiThru), kFlagBuffer);
    if (!value.empty())
        mMidiThru = IsTrue(value);

    value = ini.Get(kMidiSection, kIgnorePcKey, BoolText(mIgnoreProgramChange), kFlagBuffer);
    if (!value.empty())
        mIgnoreProgramChange = IsTrue(value);
}

bool Settings::WriteSettings()
{
    if (mSettingsFile.empty())
        return false;
    bool ok = platform::IniWriteString(kGlobalSection, kWavKey, *mWavFolder, mSettingsFile);
    // The call comes before `&& ok`, so every key is still written after an earlier failure, and
    // ok ends false if any write failed.
    ok = platform::IniWriteString(kMidiSection, kMidiThruKey, BoolText(mMidiThru), mSettingsFile) && ok;
    ok = platform::IniWriteString(kMidiSection, kIgnorePcKey, BoolText(mIgnoreProgramChange), mSettingsFile) && ok;
    return ok;
}

bool Settings::SetStartupBank(const std::string& path)
{
    mStartupBank = path;
    return WriteStartupBank();
}

bool Settings::WriteStartupBank()
{
    if (mSettingsFile.empty())
        return false;
    // Emptying the section first leaves File as the only key in it.
    bool ok = platform::IniClearSection(kStartupSection, mSettingsFile);
    ok = platform::IniWriteString(kStartupSection, kStartupKey, mStartupBank, mSettingsFile) && ok;
    return ok;
}

bool Settings::ClearStartupBank()
{
    // The member is cleared even when there is no file to update.
    mStartupBank.clear();
    if (mSettingsFile.empty())
        return false;
    return platform::IniClearSection(kStartupSection, mSettingsFile);
}

void Settings::MakeRelativeWavPath(std::string& path) const
{
    platform::MakeRelativePath(path, *mWavFolder);
}
