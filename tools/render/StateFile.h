// A state file given to the render tool, its kind told from its bytes as a
// host tells it: a VST program (fxp) or bank (fxb) file, in the chunk or the
// parameter form, or a chunk as a host saves it from effGetChunk (Tarnvale's
// chunk header, then a program's state or a bank's programs). The plug-in
// reads the chunks itself; this reads only the files' own headers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tv::render {

struct StateFile {
    enum class Kind {
        kProgramChunk,  // for effSetChunk as a program
        kBankChunk,     // for effSetChunk as a bank
        kProgramValues, // one program's normalised parameter values
        kBankValues,    // a program's values for each program of a bank
    };
    struct Program {
        std::string name;
        std::vector<float> values;
    };

    Kind kind = Kind::kProgramChunk;
    const char* what = ""; // "program file", "bank file", "program chunk" or "bank chunk"
    std::vector<std::uint8_t> chunk;
    std::string name;              // a program file's program name
    std::vector<Program> programs; // the parameter forms
};

// Tells the kind of `bytes` and takes out what the plug-in is given; false
// with `error` saying why for anything else: not a program or bank file nor a
// chunk, a file made for another plug-in id than `pluginId`, or one cut short.
bool ReadStateFile(const std::vector<std::uint8_t>& bytes, std::int32_t pluginId, StateFile& out, std::string& error);

} // namespace tv::render
