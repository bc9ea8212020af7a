// Client of an MTS-ESP tuning master, through the master's shared library
// loaded at run time. Without the library every query finds no master.
#pragma once

#include <string>

namespace TUN {

class MtsEspClient {
public:
    static constexpr const char* kDefaultLibraryPath = "/usr/local/lib/libMTS.so";

    // Loads the library (nullptr: the default path) and registers as a client.
    explicit MtsEspClient(const char* libraryPath = nullptr);
    ~MtsEspClient();

    MtsEspClient(const MtsEspClient&) = delete;
    MtsEspClient& operator=(const MtsEspClient&) = delete;

    bool IsLoaded() const { return m_lib != nullptr; }
    bool HasMaster() const;
    // The master's frequency of a note (0..127, taken modulo 128); equal
    // temperament with A = 440 Hz without a master.
    double NoteToFrequency(int note) const;
    // True when the master asks to ignore the note (taken modulo 128).
    bool ShouldFilterNote(int note) const;
    // The master's scale name, "12-TET" when it has none.
    std::string ScaleName() const;

private:
    using VoidFn = void (*)();
    using BoolFn = bool (*)();
    using FilterFn = bool (*)(char note, char channel);
    using TableFn = const double* (*)();
    using NameFn = const char* (*)();

    void* m_lib = nullptr;
    VoidFn m_register = nullptr;
    VoidFn m_deregister = nullptr;
    BoolFn m_hasMaster = nullptr;
    FilterFn m_filter = nullptr;
    TableFn m_table = nullptr;
    NameFn m_name = nullptr;
};

} // namespace TUN
