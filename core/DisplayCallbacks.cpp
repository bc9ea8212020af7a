/*
 * Turns plain parameter values into display text, each callback writing into a caller buffer of
 * IParameter::kDisplayTextLength bytes through the platform text helpers; the mix and dry/wet
 * displays share Ratio for their "left:right" form.
 */
#include "core/DisplayCallbacks.h"

#include <cmath>
#include <cstring>

#include "tuning/Pitch.h"
#include "framework/IParameter.h"
#include "platform/Text.h"

namespace {

constexpr std::size_t kLen = IParameter::kDisplayTextLength;

// If the left number fills the buffer, the colon and right number are dropped.
void Ratio(char* out, double a, double b)
{
    char left[kLen], right[kLen];
    text::FormatFixed(left, sizeof(left), a, 0);
    text::FormatFixed(right, sizeof(right), b, 0);
    std::size_t n = std::strlen(left);
    text::CopyString(out, left, kLen);
    if (n + 1 < kLen) {
        out[n] = ':';
        text::CopyString(out + n + 1, right, kLen - n - 1);
    }
}

} // namespace

void DisplayPitchHz(double x, char* out)
{
    // The !(>) test also catches NaN, which goes to the lower bound before the int32 cast.
    double index = std::floor(17281.0 * x + 0.5);
    if (!(index > -2147483647.0))
        index = -2147483647.0;
    if (index > 2147483647.0)
        index = 2147483647.0;
    const double hz = PitchToFrequency(static_cast<std::int32_t>(index));
    text::FormatInt(out, kLen, static_cast<long long>(hz));
}

void DisplayDecibels(double x, char* out)
{
    // Zero, negative and NaN show "-oo"; x 0.5 gives -6.0.
    if (!(x > 0.0)) {
        text::CopyString(out, "-oo", kLen);
        return;
    }
    text::FormatFixed(out, kLen, 20.0 * std::log10(x), 1);
}

void DisplayOctaves(double x, char* out)
{
    text::FormatFixed(out, kLen, x / 1536.0, 2);
}

void DisplayMixRatio(double x, char* out)
{
    // For example, x 0.25 shows "75:25".
    Ratio(out, 100.0 - 100.0 * x, 100.0 * x);
}

void DisplayDryWet(double x, char* out)
{
    // Only the exact endpoints get words; anything in between is shown as a ratio.
    if (x == 0.0)
        text::CopyString(out, "Dry", kLen);
    else if (x == 1.0)
        text::CopyString(out, "Wet", kLen);
    else
        Ratio(out, (1.0 - x) * 100.0, x * 100.0);
}

void DisplayPercentOf128(double x, char* out)
{
    // 0.78125 is 100/128, so 128 shows 100 and 64 shows 50.
    text::FormatFixed(out, kLen, x * 0.78125, 0);
}

void DisplayDegrees(double x, char* out)
{
    text::FormatFixed(out, kLen, x * 360.0, 0);
}

void DisplayTimes12(double x, char* out)
{
    text::FormatFixed(out, kLen, x * 12.0, 2);
}
