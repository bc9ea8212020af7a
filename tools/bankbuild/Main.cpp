// tarnvale-bankbuild: builds the factory bank (a bank file of 64 programs) from
// text patch files, running each patch through the engine.
//
//   tarnvale-bankbuild -o factory.fxb patches/*.patch
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/Tarnvale.h"
#include "modules/ModuleRegistry.h"
#include "tools/bankbuild/BankBuilder.h"
#include "tools/bankbuild/PatchFile.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: tarnvale-bankbuild -o <bank.fxb> <NN-name.patch>...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string out;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-o" && i + 1 < argc)
            out = argv[++i];
        else if (!a.empty() && a[0] == '-')
            return Usage();
        else
            files.push_back(a);
    }
    if (out.empty())
        return Usage();

    bankbuild::Diagnostics diag;
    std::vector<bankbuild::Patch> patches;
    for (const std::string& f : files) {
        std::ifstream in(f, std::ios::binary);
        if (!in) {
            diag.errors.push_back(f + ": cannot be read");
            continue;
        }
        std::ostringstream text;
        text << in.rdbuf();
        bankbuild::Patch patch;
        patch.program = bankbuild::ProgramFromFileName(f);
        if (bankbuild::ParsePatch(text.str(), f, patch, diag))
            patches.push_back(std::move(patch));
    }

    bool ok = diag.errors.empty();
    if (ok) {
        // No settings file: the user's startup bank and options play no part.
        auto plug = std::make_unique<Tarnvale>(nullptr, ModuleRegistry(), std::string());
        ok = bankbuild::BuildBankFile(*plug, patches, out, diag);
    }
    for (const std::string& w : diag.warnings)
        std::fprintf(stderr, "warning: %s\n", w.c_str());
    for (const std::string& e : diag.errors)
        std::fprintf(stderr, "error: %s\n", e.c_str());
    return ok ? 0 : 1;
}
