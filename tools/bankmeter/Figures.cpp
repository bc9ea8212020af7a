#include "tools/bankmeter/Figures.h"

#include <cmath>
#include <cstdio>

namespace tv::bankmeter {

namespace {

std::string Format(const char* format, double a, double b = 0.0)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

} // namespace

std::vector<std::string> Violations(const Figures& f, bankbuild::Patch::Span span)
{
    using bankbuild::Patch;
    std::vector<std::string> out;
    if (!f.finite)
        out.push_back("samples that are not finite");
    if (!(std::fabs(f.loudness - bounds::kLoudness) <= bounds::kLoudnessTolerance))
        out.push_back(Format("loudness %.1f LUFS outside %.0f +-3", f.loudness, bounds::kLoudness));
    if (!(f.peak < bounds::kPeak))
        out.push_back(Format("eight notes peak at %.2f dBFS (bound %.0f)", f.peak, bounds::kPeak));
    if (!(f.dcPercent < bounds::kDcPercent))
        out.push_back(Format("DC %.2f %% of RMS (bound %.0f %%)", f.dcPercent, bounds::kDcPercent));
    if (std::isfinite(f.ownTail) && !(f.tail + bounds::kTailSlack >= bounds::kTailShare * f.ownTail))
        out.push_back(Format("release cut: %.2f s against the modules' own %.2f s", f.tail, f.ownTail));
    if ((span == Patch::Span::Full || span == Patch::Span::Low) && !(std::fabs(f.lowBalance) <= bounds::kBalance))
        out.push_back(Format("C2 %+.1f dB against A4", f.lowBalance));
    if ((span == Patch::Span::Full || span == Patch::Span::High) && !(std::fabs(f.highBalance) <= bounds::kBalance))
        out.push_back(Format("C6 %+.1f dB against A4", f.highBalance));
    return out;
}

} // namespace tv::bankmeter
