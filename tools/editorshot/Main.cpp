// tarnvale-editorshot: draws the editor with a program loaded, off screen,
// into a PNG file (the screenshot in docs/).
//
// Usage: tarnvale-editorshot [--program N] [--state FILE] -o editor.png
// --state loads a program file (.fxp) into the program after selecting it;
// the sample paths it names are read relative to the current folder.
#include <cairo.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/EngineView.h"
#include "core/Tarnvale.h"
#include "editor/TarnvaleEditor.h"
#include "framework/graphics/IGraphics.h"
#include "modules/ModuleRegistry.h"
#include "plugin/EditorFactory.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: tarnvale-editorshot [--program N] [--state FILE.fxp] -o file.png\n");
    return 2;
}

// A program number 0..63, the whole argument.
bool ParseProgram(const char* text, int* program)
{
    const char* end = text + std::strlen(text);
    const auto r = std::from_chars(text, end, *program);
    return r.ec == std::errc() && r.ptr == end && *program >= 0 && *program < kNumPrograms;
}

} // namespace

int main(int argc, char** argv)
{
    int program = 0;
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
    plug->SelectProgram(program);
    if (!state.empty() && !EngineView(*plug).LoadProgramFile(state)) {
        std::fprintf(stderr, "tarnvale-editorshot: cannot load the program file %s\n", state.c_str());
        return 1;
    }
    auto* editor = dynamic_cast<TarnvaleEditor*>(plug->GetEditorLink());
    if (!editor) {
        std::fprintf(stderr, "tarnvale-editorshot: the plug-in made no editor\n");
        return 1;
    }
    editor->ShowOffscreen(true);
    editor->OnIdle(); // builds the panels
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
