// tarnvale-bitmapgen: draws the editor's bitmaps into a folder (normally
// resources/img), optionally checks the panel layouts and renders previews.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "tools/bitmapgen/Generator.h"
#include "tools/bitmapgen/Preview.h"

namespace {

// Usage text goes to stderr both for --help, which exits 0, and for bad arguments, which exit 2.
void Usage()
{
    std::fprintf(stderr, "usage: tarnvale-bitmapgen [--check] [--preview FILE] [--sheet FILE] FOLDER\n"
                         "  Draws the 71 editor bitmaps into FOLDER.\n"
                         "  --check          list printed labels that clash with controls (exit 1 if any)\n"
                         "  --preview FILE   render the whole editor with panels and controls\n"
                         "  --sheet FILE     render every module background with its controls\n");
}

} // namespace

// Arguments are read in one pass. A --preview or --sheet given as the last argument has no value
// to take, so it falls through to the usage error.
int main(int argc, char** argv)
{
    bool check = false;
    std::string preview, sheet, folder;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--check") {
            check = true;
        } else if ((arg == "--preview" || arg == "--sheet") && i + 1 < argc) {
            (arg == "--preview" ? preview : sheet) = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else if (!arg.empty() && arg[0] != '-' && folder.empty()) {
            folder = arg;
        } else {
            Usage();
            return 2;
        }
    }
    if (folder.empty()) {
        Usage();
        return 2;
    }
    try {
        int status = 0;
        // Layout clashes only set the exit status to 1: the bitmaps and any previews are still
        // drawn afterwards.
        if (check) {
            for (const std::string& problem : bitmapgen::CheckAllLayouts()) {
                std::fprintf(stderr, "%s\n", problem.c_str());
                status = 1;
            }
        }
        bitmapgen::GenerateAll(folder);
        // Both renders run after GenerateAll and are given the same folder it drew into.
        if (!preview.empty())
            bitmapgen::RenderEditorPreview(folder, preview);
        if (!sheet.empty())
            bitmapgen::RenderPanelSheet(folder, sheet);
        return status;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarnvale-bitmapgen: %s\n", e.what());
        return 1;
    }
}
