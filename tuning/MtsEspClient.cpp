/*
 * Opens a tuning master's shared library at run time, resolves its six entry points and registers
 * as a client. When the library or any entry point is missing, no handle is kept, so HasMaster
 * stays false and each query answers with equal temperament, no filtering or "12-TET". The
 * destructor deregisters and closes only after a successful constructor.
 */
#include "tuning/MtsEspClient.h"

#include <cmath>
#include <dlfcn.h>

namespace TUN {

namespace {

template <typename Fn>
Fn Symbol(void* lib, const char* name)
{
    return reinterpret_cast<Fn>(dlsym(lib, name));
}

double EqualTempered(int note)
{
    // Note 69 gives 440 Hz and note 81 gives 880; the mask maps 128 back to 0.
    return 440.0 * std::exp2(((note & 127) - 69) / 12.0);
}

} // namespace

MtsEspClient::MtsEspClient(const char* libraryPath)
{
    void* lib = dlopen(libraryPath ? libraryPath : kDefaultLibraryPath, RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return;
    m_register = Symbol<VoidFn>(lib, "MTS_RegisterClient");
    m_deregister = Symbol<VoidFn>(lib, "MTS_DeregisterClient");
    m_hasMaster = Symbol<BoolFn>(lib, "MTS_HasMaster");
    m_filter = Symbol<FilterFn>(lib, "MTS_ShouldFilterNote");
    m_table = Symbol<TableFn>(lib, "MTS_GetTuningTable");
    m_name = Symbol<NameFn>(lib, "MTS_GetScaleName");
    // A partial set is dropped: the library is closed and every pointer cleared, and m_lib stays
    // null, so HasMaster never calls into it.
    if (!m_register || !m_deregister || !m_hasMaster || !m_filter || !m_table || !m_name) {
        dlclose(lib);
        m_register = m_deregister = nullptr;
        m_hasMaster = nullptr;
        m_filter = nullptr;
        m_table = nullptr;
        m_name = nullptr;
        return;
    }
    m_lib = lib;
    m_register();
}

MtsEspClient::~MtsEspClient()
{
    if (!m_lib)
        return;
    m_deregister();
    dlclose(m_lib);
}

bool MtsEspClient::HasMaster() const
{
    return m_lib && m_hasMaster();
}

double MtsEspClient::NoteToFrequency(int note) const
{
    if (HasMaster()) {
        // A null table from the master also falls back to equal temperament.
        if (const double* table = m_table())
            return table[note & 127];
    }
    return EqualTempered(note);
}

bool MtsEspClient::ShouldFilterNote(int note) const
{
    // -1: no channel
    return HasMaster() && m_filter(static_cast<char>(note & 127), static_cast<char>(-1));
}

std::string MtsEspClient::ScaleName() const
{
    if (HasMaster()) {
        const char* name = m_name();
        if (name && *name)
            return name;
    }
    return "12-TET";
}

} // namespace TUN
