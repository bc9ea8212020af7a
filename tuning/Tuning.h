// The plug-in's tuning state: the custom tuning table and its name, the Scala
// import kept between loads, and the MTS-ESP client.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "tuning/MtsEspClient.h"
#include "tuning/SCL_Import.h"

// Result of reading a tuning file, applied to the live state by Tuning::Apply.
struct TuningLoad {
    bool ok = false;
    bool setsName = false; // a .kbm file keeps the current name
    char name[256] = {};
    int32_t table[128] = {};
    std::shared_ptr<const TUN::CSCL_Import> import; // set when the read changed the import
};

class Tuning {
public:
    static constexpr const char* kEqualName = "Equal (Standard)";

    // mtsLibraryPath: the MTS-ESP library to load (nullptr: its standard place).
    explicit Tuning(const char* mtsLibraryPath = nullptr);

    Tuning(const Tuning&) = delete;
    Tuning& operator=(const Tuning&) = delete;

    // Equal temperament: table n * 128, default Scala import, name "Equal (Standard)".
    void Reset();

    // Reads a .tun, .scl or .kbm file (by the last three characters of the path)
    // and computes the table and name it gives, leaving the live state alone.
    TuningLoad Read(const char* path, bool exact) const;
    // Makes a successful read live; a failed one changes nothing.
    void Apply(const TuningLoad& load);
    // Read and Apply: 0 on success, 8 on failure.
    int LoadFile(const char* path, bool exact);

    // Pitch of a note from the MTS-ESP master when one is connected, else note * 128.
    int32_t NoteToPitch(int note) const;
    // Pitch of a note from the custom table; 0 for a note outside 0..127.
    int32_t CustomNoteToPitch(int note) const;
    bool MtsShouldFilterNote(int note) const;

    // The master's scale name while a master is connected, else the tuning name.
    std::string DisplayName() const;
    // The name differs from "Equal (Standard)", letter case ignored.
    bool IsCustom() const;

    // Restores a stored tuning; the name ends within its 256 bytes and is
    // made valid UTF-8.
    void SetFromState(const char storedName[256], const int32_t storedTable[128]);

    std::shared_ptr<const TUN::CSCL_Import> Import() const;
    const TUN::MtsEspClient& Mts() const { return m_mts; }

    int32_t customTable[128];
    char name[256];

private:
    mutable std::mutex m_importMutex; // guards the pointer only
    std::shared_ptr<const TUN::CSCL_Import> m_import;
    TUN::MtsEspClient m_mts;
};
