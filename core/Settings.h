// The per-user settings file shared by every instance: startup bank, WAV
// folder, the two MIDI options and the update server.
#pragma once

#include <memory>
#include <string>

class Settings {
public:
    static constexpr const char* kDefaultUpdateServer = "www.wendmoor.com";

    // $XDG_DATA_HOME/Wendmoor/tarnvale.ini (else under ~/.local/share); empty
    // when no home folder is known.
    static std::string DefaultFile();

    // Uses the settings file at path (creating its folder and an empty file
    // when there is none, else reading it); an empty path keeps no settings.
    // The WAV folder starts as the documents folder.
    void Init(const std::string& path);

    void ReadSettings();
    // WAV folder and MIDI options; false when the file could not be written.
    bool WriteSettings();
    bool SetStartupBank(const std::string& path);
    // Empties the "Startup Bank" section, then writes the path (possibly empty).
    bool WriteStartupBank();
    bool ClearStartupBank();

    // Makes path relative to the WAV folder when it lies inside it.
    void MakeRelativeWavPath(std::string& path) const;

    const std::string& SettingsFolder() const { return mSettingsFolder; }
    const std::string& SettingsFile() const { return mSettingsFile; }
    const std::string& StartupBank() const { return mStartupBank; }
    const std::string& WavFolder() const { return *mWavFolder; }
    // The WAV folder as shared, never-changed text: taking it makes no copy
    // (the audio thread hands it to the program-change worker).
    std::shared_ptr<const std::string> SharedWavFolder() const { return mWavFolder; }
    bool MidiThru() const { return mMidiThru; }
    bool IgnoreProgramChange() const { return mIgnoreProgramChange; }
    const std::string& UpdateServer() const { return mUpdateServer; }

    // Members only; WriteSettings stores them.
    void SetWavFolder(const std::string& folder) { mWavFolder = std::make_shared<const std::string>(folder); }
    void SetMidiThru(bool on) { mMidiThru = on; }
    void SetIgnoreProgramChange(bool on) { mIgnoreProgramChange = on; }
    // WriteStartupBank stores it.
    void SetStartupBankPath(const std::string& path) { mStartupBank = path; }
    // Forgets the startup bank for this instance only (the file keeps it).
    void ForgetStartupBank() { mStartupBank.clear(); }

private:
    std::string mSettingsFolder;
    std::string mSettingsFile;
    std::string mStartupBank;
    std::shared_ptr<const std::string> mWavFolder = std::make_shared<const std::string>();
    bool mMidiThru = false;
    bool mIgnoreProgramChange = false;
    std::string mUpdateServer = kDefaultUpdateServer;
};
