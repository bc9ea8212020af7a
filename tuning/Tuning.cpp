/*
 * Holds the live tuning and builds new ones beside it. Read turns a file into a TuningLoad without
 * touching any member, Apply copies a successful load in, and LoadFile does both. The Scala import
 * is a shared pointer to a const object, swapped only under m_importMutex. Read therefore works
 * from a snapshot or a copy, and holders of the old pointer keep a consistent import. While an
 * MTS-ESP master is connected, NoteToPitch and DisplayName take their values from it instead of
 * customTable and name.
 */
#include "tuning/Tuning.h"

#include <cstring>

#include "platform/Text.h"
#include "tuning/Pitch.h"
#include "tuning/TextScan.h"

namespace {

std::shared_ptr<const TUN::CSCL_Import> DefaultImport()
{
    // Built once on first call, so every Reset points at the same default object.
    static const std::shared_ptr<const TUN::CSCL_Import> instance = std::make_shared<TUN::CSCL_Import>();
    return instance;
}

// A name from a file or a state: valid UTF-8, cut before a letter.
void CopyName(char (&dst)[256], std::string_view src)
{
    // Zeroing all 256 bytes leaves the tail zeroed. Apply's full-buffer memcpy and the strnlen
    // calls read that tail.
    std::memset(dst, 0, sizeof dst);
    ::text::CopyValidUtf8(dst, sizeof dst, src);
}

bool EndsWithNoCase(const char* path, const char* suffix)
{
    const std::size_t len = std::strlen(path);
    const std::size_t slen = std::strlen(suffix);
    // Compares only the last slen bytes, ignoring case, so "x.SCL" matches "scl".
    return len >= slen && TUN::text::EqualsNoCase(std::string_view(path + len - slen, slen), suffix);
}

} // namespace

Tuning::Tuning(const char* mtsLibraryPath) : m_mts(mtsLibraryPath)
{
    Reset();
}

void Tuning::Reset()
{
    for (int n = 0; n < 128; ++n)
        customTable[n] = n * 128;
    {
        std::lock_guard<std::mutex> lock(m_importMutex);
        m_import = DefaultImport();
    }
    CopyName(name, kEqualName);
}

std::shared_ptr<const TUN::CSCL_Import> Tuning::Import() const
{
    std::lock_guard<std::mutex> lock(m_importMutex);
    return m_import;
}

TuningLoad Tuning::Read(const char* path, bool exact) const
{
    TuningLoad load;
    if (!path)
        return load;

    TUN::CSingleScale scale;
    scale.SetExactTuning(exact);
    // The snapshot is taken once under the lock. The note mapping below uses it even if another
    // thread swaps the live import meanwhile.
    std::shared_ptr<const TUN::CSCL_Import> import = Import();

    if (EndsWithNoCase(path, "scl") || EndsWithNoCase(path, "kbm")) {
        const bool isScale = EndsWithNoCase(path, "scl");
        // Copying leaves the shared live import unmodified, and the read starts from its current
        // contents.
        auto changed = std::make_shared<TUN::CSCL_Import>(*import);
        const int read = isScale ? changed->ReadScalaScale(path) : changed->ReadKeyboardMapping(path);
        // Short-circuiting skips ApplyImport when the file read fails.
        load.ok = read > 0 && changed->ApplyImport(scale);
        if (isScale)
            CopyName(load.name, changed->GetScaleName());
        load.setsName = isScale;
        import = changed;
        // This is set even on a failed read, but Apply ignores loads that are not ok.
        load.import = std::move(changed);
    } else {
        load.ok = scale.ReadTunFile(path) > 0;
        CopyName(load.name, scale.GetName());
        load.setsName = true;
    }

    // Entry n is the frequency of the scale note that the import maps n to, converted by
    // NearestPitchForFrequency, which also receives n.
    for (int n = 0; n < 128; ++n)
        load.table[n] = NearestPitchForFrequency(scale.GetNoteFrequency(import->MapNoteToTableIndex(n)), n);
    return load;
}

void Tuning::Apply(const TuningLoad& load)
{
    if (!load.ok)
        return;
    std::memcpy(customTable, load.table, sizeof customTable);
    if (load.setsName)
        std::memcpy(name, load.name, sizeof name);
    if (load.import) {
        std::lock_guard<std::mutex> lock(m_importMutex);
        m_import = load.import;
    }
}

int Tuning::LoadFile(const char* path, bool exact)
{
    const TuningLoad load = Read(path, exact);
    Apply(load);
    return load.ok ? 0 : 8;
}

int32_t Tuning::NoteToPitch(int note) const
{
    if (m_mts.HasMaster())
        return PitchSearchForFrequency(m_mts.NoteToFrequency(note));
    return note * 128;
}

int32_t Tuning::CustomNoteToPitch(int note) const
{
    // Any note outside 0..127 gives 0 rather than reading past the table.
    return (note >= 0 && note < 128) ? customTable[note] : 0;
}

bool Tuning::MtsShouldFilterNote(int note) const
{
    return m_mts.HasMaster() && m_mts.ShouldFilterNote(note);
}

std::string Tuning::DisplayName() const
{
    if (m_mts.HasMaster())
        return m_mts.ScaleName();
    // strnlen keeps the read within the 256 bytes.
    return std::string(name, strnlen(name, sizeof name));
}

bool Tuning::IsCustom() const
{
    const std::size_t len = strnlen(name, sizeof name);
    // The test ignores case, so "equal (standard)" also counts as not custom.
    return !TUN::text::EqualsNoCase(std::string_view(name, len), kEqualName);
}

void Tuning::SetFromState(const char storedName[256], const int32_t storedTable[128])
{
    // The stored name is read only up to 256 bytes. The table is copied as stored, and the import
    // is left as it is.
    CopyName(name, std::string_view(storedName, strnlen(storedName, sizeof name)));
    std::memcpy(customTable, storedTable, sizeof customTable);
}
