// tarnvale-editorshot: draws the editor with a program loaded, off screen,
// into a PNG file (the screenshots in docs/).
//
// Usage: tarnvale-editorshot [--state FILE] [--program N] [--note KEY] -o editor.png
//   --state FILE  a bank (.fxb) or program (.fxp) file loaded first
//   --note KEY    a note held for half a second before the picture (live
//                 displays such as the scope show it)
#include <cairo.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/EngineView.h"
#include "core/Tarnvale.h"
#include "editor/TarnvaleEditor.h"
#include "framework/graphics/IGraphics.h"
#include "modules/ModuleRegistry.h"
#include "plugin/EditorFactory.h"
#include "framework/vst/SendNoteOn.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: tarnvale-editorshot [--state FILE] [--program N] [--note KEY] -o file.png\n");
    return 2;
}

// A program number 0..63, the whole argument.
bool ParseProgram(const char* text, int* program)
{
    const char* end = text + std::strlen(text);
    const auto r = std::from_chars(text, end, *program);
    return r.ec == std::errc() && r.ptr == end && *program >= 0 && *program < kNumPrograms;
}

// A key 0..127, the whole argument.
bool ParseKey(const char* text, int* key)
{
    const char* end = text + std::strlen(text);
    const auto r = std::from_chars(text, end, *key);
    return r.ec == std::errc() && r.ptr == end && *key >= 0 && *key <= 127;
}

bool EndsWith(const std::string& s, const char* tail)
{
    const std::size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

int CannotLoad(const std::string& path)
{
    std::fprintf(stderr, "tarnvale-editorshot: cannot load %s\n", path.c_str());
    return 1;
}

// Holds the key for half a second of audio at 44.1 kHz.
void PlayNote(Tarnvale& plug, int key)
{
    constexpr int kFrames = 441;
    vst::Effect* e = plug.GetEffect();
    e->dispatcher(e, vst::kSetSampleRate, 0, 0, nullptr, 44100.0f);
    e->dispatcher(e, vst::kSetBlockSize, 0, kFrames, nullptr, 0.0f);
    e->dispatcher(e, vst::kMainsChanged, 0, 1, nullptr, 0.0f);
    vst::SendNoteOn(e, key);
    std::vector<double> in(kFrames), outL(kFrames), outR(kFrames);
    double* ins[2] = {in.data(), in.data()};
    double* outs[2] = {outL.data(), outR.data()};
    for (int i = 0; i < 50; ++i)
        e->processDoubleReplacing(e, ins, outs, kFrames);
}

} // namespace

int main(int argc, char** argv)
{
    int program = 0;
    int note = -1;
    std::string out;
    std::string state;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--program") && i + 1 < argc) {
            if (!ParseProgram(argv[++i], &program)) {
                std::fprintf(stderr, "tarnvale-editorshot: bad program number '%s' (0 to %d)\n", argv[i],
                             kNumPrograms - 1);
                return 2;
            }
        } else if (!std::strcmp(argv[i], "--state") && i + 1 < argc) {
            state = argv[++i];
        } else if (!std::strcmp(argv[i], "--note") && i + 1 < argc) {
            if (!ParseKey(argv[++i], &note)) {
                std::fprintf(stderr, "tarnvale-editorshot: bad key '%s' (0 to 127)\n", argv[i]);
                return 2;
            }
        } else if (!std::strcmp(argv[i], "-o") && i + 1 < argc) {
            out = argv[++i];
        } else {
            return Usage();
        }
    }
    if (out.empty())
        return Usage();

    // No settings file: the factory bank.
    auto plug = std::make_unique<Tarnvale>(nullptr, ModuleRegistry(), std::string(), TarnvaleEditorFactory());
    plug->FillEmptyPresets(kNumPrograms);
    plug->HostHasEffect();
    // A bank replaces the programs; a program file replaces the selected one.
    const bool bank = EndsWith(state, ".fxb");
    if (!state.empty() && bank && !plug->LoadBankFile(state.c_str()))
        return CannotLoad(state);
    plug->SelectProgram(program);
    if (!state.empty() && !bank && !plug->LoadProgramFile(state.c_str()))
        return CannotLoad(state);
    auto* editor = dynamic_cast<TarnvaleEditor*>(plug->GetEditorLink());
    if (!editor) {
        std::fprintf(stderr, "tarnvale-editorshot: the plug-in made no editor\n");
        return 1;
    }
    editor->ShowOffscreen(true);
    editor->OnIdle(); // builds the panels
    if (note >= 0)
        PlayNote(*plug, note);
    editor->OnIdle();
    IGraphics& g = editor->Graphics();
    g.DrawAll();

    cairo_surface_t* s = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(g.BackBuffer())), CAIRO_FORMAT_RGB24, g.Width(),
        g.Height(), g.BackBufferStride() * 4);
    const cairo_status_t status = cairo_surface_write_to_png(s, out.c_str());
    cairo_surface_destroy(s);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s: program %d \"%s\"\n", out.c_str(), program, plug->GetPresetName(program));
    return 0;
}
