// tarnvale-bankbuild: builds the factory bank (a bank file of 64 programs) from
// text patch files, running each patch through the engine.
//
//   tarnvale-bankbuild -o factory.fxb patches/*.patch
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/Tarnvale.h"
#include "tools/bankbuild/BankBuilder.h"
#include "tools/bankbuild/PatchFile.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: tarnvale-bankbuild -o <bank.fxb> <NN-name.patch>...\n");
    return 2;
}

// The plug-in object reads and creates its settings file in the user's data
// folder; the builder gives it a folder of its own.
class ScratchHome {
public:
    ScratchHome()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tarnvale-bankbuild-XXXXXX").string();
        if (::mkdtemp(tmpl.data())) {
            mPath = tmpl;
            ::setenv("HOME", mPath.c_str(), 1);
            ::setenv("XDG_DATA_HOME", (mPath + "/data").c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", (mPath + "/config").c_str(), 1);
        }
    }
    ~ScratchHome()
    {
        std::error_code ec;
        if (!mPath.empty())
            std::filesystem::remove_all(mPath, ec);
    }
    bool Ok() const { return !mPath.empty(); }

private:
    std::string mPath;
};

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
        ScratchHome home;
        if (!home.Ok()) {
            std::fprintf(stderr, "tarnvale-bankbuild: no temporary folder\n");
            return 1;
        }
        auto plug = std::make_unique<Tarnvale>(nullptr);
        ok = bankbuild::BuildBankFile(*plug, patches, out, diag);
    }
    for (const std::string& w : diag.warnings)
        std::fprintf(stderr, "warning: %s\n", w.c_str());
    for (const std::string& e : diag.errors)
        std::fprintf(stderr, "error: %s\n", e.c_str());
    return ok ? 0 : 1;
}
