// Program names in every way they come in (the host's name call, program and
// bank chunks, program and bank files) and out (the host's two name calls,
// the chunks, the files' name fields): valid UTF-8 always, cut before a
// letter, never inside one. The host's side is the built library; the files,
// which the editor writes and reads, an object in this process. Prints the
// names table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/core/EngineFixture.h"
#include "core/ProgramFiles.h"
#include "tests/core/StateTestUtil.h"
#include "tests/host/Utf8Check.h"
#include "tools/host/TestHost.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Dispatch = std::function<vst::intptr(vst::int32 op, vst::int32 idx, vst::intptr value, void* ptr)>;
using tv::test::Escaped;
using tv::test::IsValidUtf8;
using tv::test::ReadFile;
using tv::test::WriteFile;

constexpr std::size_t kHostRoom = vst::kMaxProgramNameLength - 1;
constexpr std::size_t kFieldOffset = 28;
constexpr std::size_t kFieldSize = programfiles::kProgramNameSize;
constexpr std::size_t kBankChunkOffset = programfiles::kBankHeaderSize;

std::string Times(int n, const std::string& s)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// A name as it is set, and what is stored, what the host's name calls give
// (23 bytes) and what a saved program file's field holds (27 bytes): every
// cut before a letter; a byte cut's remnant at the end dropped, anything
// else broken U+FFFD. Names of up to 28 bytes also come in as a program
// file's field.
struct Row {
    std::string set, stored, host, field;
};
const std::string kR = "\xEF\xBF\xBD"; // U+FFFD
const std::vector<Row> kRows = {
    {"Klänge für Übungsstücke äöü", "Klänge für Übungsstücke äöü", "Klänge für Übungsst", "Klänge für Übungsstücke"},
    {Times(22, "a") + "ä", Times(22, "a") + "ä", Times(22, "a"), Times(22, "a") + "ä"},
    {Times(19, "é"), Times(19, "é"), Times(11, "é"), Times(13, "é")},
    {"音色テスト音色テスト音色", "音色テスト音色テスト音色", "音色テスト音色", "音色テスト音色テス"},
    {Times(26, "a") + "ä", Times(26, "a") + "ä", Times(23, "a"), Times(26, "a")},
    {Times(7, "𝄞"), Times(7, "𝄞"), Times(5, "𝄞"), Times(6, "𝄞")},
    {Times(130, "ä"), Times(127, "ä"), Times(11, "ä"), Times(13, "ä")},
    {"A very long program name of more than 24", "A very long program name of more than 24", "A very long program nam",
     "A very long program name of"},
    // Broken: what the old cuts left, Latin-1, overlong and surrogate forms,
    // a stray byte whose U+FFFD does not fit the host's 23 bytes.
    {"Klänge für Übungsst\xC3", "Klänge für Übungsst", "Klänge für Übungsst", "Klänge für Übungsst"},
    {Times(27, "a") + "\xC3", Times(27, "a"), Times(23, "a"), Times(27, "a")},
    {"Kl\xE4nge", "Kl" + kR + "nge", "Kl" + kR + "nge", "Kl" + kR + "nge"},
    {"a\xC0\xAF\xED\xA0\x80z", "a" + Times(5, kR) + "z", "a" + Times(5, kR) + "z", "a" + Times(5, kR) + "z"},
    {Times(22, "a") + "\x80", Times(22, "a") + kR, Times(22, "a"), Times(22, "a") + kR},
};

enum class Way { kSetProgramName, kProgramChunk, kBankChunk, kBankFile, kProgramFile };
const char* const kWayNames[] = {"effSetProgramName", "program chunk", "bank chunk", "fxb file", "fxp file"};

void PutInt32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        b[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
}

std::uint32_t Int32At(const Bytes& b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// A chunk string (length, then bytes) at `at`.
std::string StringAt(const Bytes& b, std::size_t at)
{
    if (b.size() < at + 4)
        return "(no string)";
    const std::uint32_t n = Int32At(b, at);
    return n <= b.size() - at - 4
               ? std::string(b.begin() + static_cast<long>(at) + 4, b.begin() + static_cast<long>(at + 4 + n))
               : "(no string)";
}

Bytes WithString(const Bytes& b, std::size_t at, std::size_t oldLength, const std::string& s)
{
    Bytes out(b.begin(), b.begin() + static_cast<long>(at));
    out.resize(at + 4);
    PutInt32(out, at, static_cast<std::uint32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
    out.insert(out.end(), b.begin() + static_cast<long>(at + 4 + oldLength), b.end());
    return out;
}

// One plug-in on program 0, as its dispatcher answers.
class Side {
public:
    explicit Side(Dispatch call) : mCall(std::move(call))
    {
        mCall(vst::kSetProgram, 0, 0, nullptr);
        SetName("x");
        mProgramChunk = Chunk(true); // ends in the name "x"
        mBankChunk = Chunk(false);   // program 0's name "x" follows the header
    }
    void SetName(const std::string& name) { mCall(vst::kSetProgramName, 0, 0, const_cast<char*>(name.c_str())); }
    Bytes Chunk(bool program)
    {
        void* data = nullptr;
        const auto n = mCall(vst::kGetChunk, program ? 1 : 0, 0, &data);
        const auto* p = static_cast<const std::uint8_t*>(data);
        return n > 0 && p ? Bytes(p, p + n) : Bytes();
    }
    bool SetChunk(const Bytes& b, bool program)
    {
        return mCall(vst::kSetChunk, program ? 1 : 0, static_cast<vst::intptr>(b.size()),
                     const_cast<std::uint8_t*>(b.data())) == 1;
    }
    // The chunks with the name in place of "x".
    Bytes ProgramChunk(const std::string& name) const
    {
        return WithString(mProgramChunk, mProgramChunk.size() - 5, 1, name);
    }
    Bytes BankChunk(const std::string& name) const { return WithString(mBankChunk, 8, 1, name); }
    // A name call's answer, unless it wrote past the host's 24 bytes.
    std::string Answer(vst::int32 op)
    {
        char buf[256];
        std::memset(buf, 0x5A, sizeof buf);
        mCall(op, 0, 0, buf);
        for (std::size_t i = vst::kMaxProgramNameLength; i < sizeof buf; ++i)
            if (buf[i] != 0x5A)
                return "(past 24 bytes)";
        return std::string(buf, strnlen(buf, vst::kMaxProgramNameLength));
    }
    std::string ChunkName() { return StringAt(Chunk(true), mProgramChunk.size() - 5); }
    std::string BankChunkName() { return StringAt(Chunk(false), 8); }

private:
    Dispatch mCall;
    Bytes mProgramChunk, mBankChunk;
};

Dispatch EffectOf(Tarnvale& plug)
{
    vst::Effect* e = plug.GetEffect();
    return [e](vst::int32 op, vst::int32 idx, vst::intptr value, void* ptr) {
        return e->dispatcher(e, op, idx, value, ptr, 0.0f);
    };
}

// What came back, in the table's order.
struct Answers {
    std::string host, indexed, chunk, bank, field, bankFile;
};

std::string Cell(const std::string& s)
{
    // Long texts show their first characters and their length in bytes.
    std::string shown = s;
    std::size_t chars = 0, i = 0;
    for (; i < s.size() && chars < 30; ++chars)
        i += std::max<std::size_t>(1, tv::test::ValidSequenceAt(s, i));
    if (i < s.size())
        shown = s.substr(0, i) + "…";
    return Escaped(shown) + " (" + std::to_string(s.size()) + ")";
}

class ProgramNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* path = std::getenv("TARNVALE_PLUGIN");
        ASSERT_NE(path, nullptr);
        ASSERT_TRUE(host.Load(path)) << host.Error();
        host.Open();
        library.emplace([this](vst::int32 op, vst::int32 idx, vst::intptr value, void* ptr) {
            return host.Dispatch(op, idx, value, ptr);
        });
        local.emplace(EffectOf(*plug));
        other.emplace(EffectOf(*reader));
        ASSERT_TRUE(plug->SaveProgramFile(Path("base.fxp").c_str()));
        ASSERT_TRUE(plug->SaveBankFile(Path("base.fxb").c_str()));
    }
    std::string Path(const char* name) const { return (folder.Path() / name).string(); }

    // The row's name in by one way: the library takes the host's ways, the
    // local object all (its files carry it to the reader).
    void SetBy(Way way, const std::string& name)
    {
        switch (way) {
        case Way::kSetProgramName:
            library->SetName(name);
            local->SetName(name);
            break;
        case Way::kProgramChunk:
            ASSERT_TRUE(library->SetChunk(library->ProgramChunk(name), true));
            ASSERT_TRUE(local->SetChunk(local->ProgramChunk(name), true));
            break;
        case Way::kBankChunk:
            ASSERT_TRUE(library->SetChunk(library->BankChunk(name), false));
            ASSERT_TRUE(local->SetChunk(local->BankChunk(name), false));
            break;
        case Way::kBankFile: {
            Bytes file = ReadFile(Path("base.fxb"));
            file.resize(kBankChunkOffset);
            const Bytes chunk = local->BankChunk(name);
            file.insert(file.end(), chunk.begin(), chunk.end());
            programfiles::WriteBigEndian(file.data() + 4, static_cast<std::uint32_t>(file.size()));
            programfiles::WriteBigEndian(file.data() + 156, static_cast<std::uint32_t>(chunk.size()));
            WriteFile(Path("in.fxb"), file);
            ASSERT_TRUE(plug->LoadBankFile(Path("in.fxb").c_str()));
            break;
        }
        case Way::kProgramFile: {
            Bytes file = ReadFile(Path("base.fxp"));
            ASSERT_LE(name.size(), kFieldSize);
            std::fill_n(file.begin() + kFieldOffset, kFieldSize, 0);
            std::copy(name.begin(), name.end(), file.begin() + kFieldOffset);
            WriteFile(Path("in.fxp"), file);
            ASSERT_TRUE(plug->LoadProgramFile(Path("in.fxp").c_str()));
            break;
        }
        }
    }
    Answers Read(Way way)
    {
        const bool hostWay = way == Way::kSetProgramName || way == Way::kProgramChunk || way == Way::kBankChunk;
        Side& side = hostWay ? *library : *local;
        Answers a;
        a.host = side.Answer(vst::kGetProgramName);
        a.indexed = side.Answer(vst::kGetProgramNameIndexed);
        a.chunk = side.ChunkName();
        a.bank = side.BankChunkName();
        // The files: the saved program's field, and the saved bank read
        // back by another object.
        EXPECT_TRUE(plug->SaveProgramFile(Path("out.fxp").c_str()));
        const Bytes fxp = ReadFile(Path("out.fxp"));
        const auto field = fxp.begin() + kFieldOffset;
        a.field = std::string(field, std::find(field, field + kFieldSize, 0));
        EXPECT_TRUE(std::all_of(field + static_cast<long>(a.field.size()), field + kFieldSize, [](auto b) {
            return b == 0;
        })) << "the field is zero-padded";
        EXPECT_TRUE(plug->SaveBankFile(Path("out.fxb").c_str()));
        EXPECT_TRUE(reader->LoadBankFile(Path("out.fxb").c_str()));
        a.bankFile = other->BankChunkName();
        return a;
    }

    tv::test::TempHome home;
    tv::test::TempFolder folder;
    tv::test::TestHost host;
    std::unique_ptr<Tarnvale> plug = tv::test::NewPlugin();
    std::unique_ptr<Tarnvale> reader = tv::test::NewPlugin();
    std::optional<Side> library, local, other;
};

TEST_F(ProgramNames, EveryWayInAndOutKeepsNamesValidAndCutsBeforeALetter)
{
    std::string table = "| set | in by | effGetProgramName | effGetProgramNameIndexed | program chunk | bank chunk | "
                        "saved fxp field | saved fxb | valid UTF-8 |\n|---|---|---|---|---|---|---|---|---|\n";
    for (const Row& row : kRows) {
        for (int w = 0; w < 5; ++w) {
            const Way way = static_cast<Way>(w);
            if (way == Way::kProgramFile && row.set.size() > kFieldSize)
                continue;
            SetBy(way, row.set);
            if (HasFatalFailure())
                return;
            const Answers a = Read(way);
            const std::string where = Escaped(row.set) + " by " + kWayNames[w];
            EXPECT_EQ(a.host, row.host) << where;
            EXPECT_EQ(a.indexed, row.host) << where;
            EXPECT_EQ(a.chunk, row.stored) << where;
            EXPECT_EQ(a.bank, row.stored) << where;
            EXPECT_EQ(a.field, row.field) << where;
            EXPECT_EQ(a.bankFile, row.stored) << where;
            const bool valid = IsValidUtf8(a.host) && IsValidUtf8(a.indexed) && IsValidUtf8(a.chunk) &&
                               IsValidUtf8(a.bank) && IsValidUtf8(a.field) && IsValidUtf8(a.bankFile);
            EXPECT_TRUE(valid) << where;
            EXPECT_LE(a.host.size(), kHostRoom);
            EXPECT_LE(a.field.size(), kFieldSize - 1);
            EXPECT_LE(a.chunk.size(), 255u);
            table += "| " + Cell(row.set) + " | " + kWayNames[w] + " | " + Cell(a.host) + " | " + Cell(a.indexed) +
                     " | " + Cell(a.chunk) + " | " + Cell(a.bank) + " | " + Cell(a.field) + " | " + Cell(a.bankFile) +
                     " | " + (valid ? "yes" : "NO") + " |\n";
        }
    }
    std::printf("The names table (text (bytes); invalid bytes as \\xNN):\n%s", table.c_str());
}

} // namespace
