/*
 * Holds one parameter's plain value inside its range and converts it to and from the host's 0..1
 * scale through a power curve. Every type except double is rounded to its step. The Init methods
 * set the range, step, shape and display precision; the enum and bool variants build on
 * InitDoubleParam and then attach display texts. Text output tries a display callback first, then
 * a display text matching the truncated value, then a number at the step's precision.
 */
#include "framework/IParameter.h"

#include <algorithm>
#include <cmath>

#include "platform/Text.h"

namespace {

// The shape's curve and its inverse. Shape 0.5 (pitch knobs) is a square
// root and a square, exact inverses of each other, so a plain value copied
// through its normalised value arrives unchanged.
double Shape(double normalized, double shape)
{
    return shape == 0.5 ? std::sqrt(normalized) : std::pow(normalized, shape);
}

double Unshape(double fraction, double shape)
{
    return shape == 0.5 ? fraction * fraction : std::pow(fraction, 1.0 / shape);
}

} // namespace

IParameter::IParameter()
{
    mDisplayTexts.reserve(8);
}

void IParameter::SetName(const char* name)
{
    if (name != mName)
        text::CopyString(mName, name, sizeof(mName));
}

void IParameter::InitDoubleParam(const char* name, double defaultValue, double minimum, double maximum, double step,
                                 const char*, const char*, double shape)
{
    // A type that is already set is kept, and an unset record becomes double. The label and group
    // strings passed in are not read: both fields are always cleared.
    if (mType == kTypeNone)
        mType = kTypeDouble;
    SetName(name);
    mLabel[0] = '\0';
    mGroup[0] = '\0';
    mValue = defaultValue;
    mDefault = defaultValue;
    mMin = minimum;
    mStep = step;
    // Forces the range to span at least one step. An enum with one entry (maximum 0, step 1) gets
    // maximum 1.
    mMax = std::max(maximum, minimum + step);

    mDisplayPrecision = 0;
    double s = step;
    // Counts the step's decimal places, at most 6. Step 0.5 is not whole, so precision becomes 1
    // and s becomes 5, which is whole; a whole step keeps precision 0.
    while (mDisplayPrecision < 6 && s != std::floor(s)) {
        ++mDisplayPrecision;
        s *= 10.0;
    }
    // A shape of 0 keeps whatever shape the record already had, which is 1 for a fresh record.
    if (shape != 0.0)
        mShape = shape;
}

void IParameter::InitEnumParam(const char* name, int defaultIndex, int count, const char* const* texts)
{
    if (mType == kTypeNone)
        mType = kTypeBool;
    // Indices 0..count-1 with step 1 and a linear curve. The texts are rebuilt from empty, and a
    // null list labels every index "off".
    InitDoubleParam(name, defaultIndex, 0.0, count - 1, 1.0, "", "", 1.0);
    mDisplayTexts.clear();
    for (int i = 0; i < count; ++i)
        SetDisplayText(i, texts ? texts[i] : "off");
}

void IParameter::InitHostEnumParam(const char* name, int defaultIndex, int count, const char* const* texts)
{
    if (mType == kTypeNone)
        mType = kTypeEnum;
    InitDoubleParam(name, defaultIndex, 0.0, count - 1, 1.0, "", "", 1.0);
    // The existing texts are not cleared, so a second call appends a second set;
    // DisplayTextForValue then returns the earliest match.
    for (int i = 0; i < count; ++i)
        SetDisplayText(i, texts ? texts[i] : "off");
}

void IParameter::InitBoolParam(const char* name, bool defaultValue)
{
    if (mType == kTypeNone)
        mType = kTypeBool;
    InitDoubleParam(name, defaultValue ? 1.0 : 0.0, 0.0, 1.0, 1.0, "", "", 1.0);
    SetDisplayText(0, "off");
    SetDisplayText(1, "on");
}

double IParameter::SetParamNormalized(double normalized)
{
    // Values from outside (host, files, MIDI) are clamped; NaN counts as 0.
    if (!(normalized >= 0.0))
        normalized = 0.0;
    if (normalized > 1.0)
        normalized = 1.0;
    // Example: range 0..100, shape 0.5, normalized 0.25 gives sqrt(0.25) = 0.5, so the plain value
    // is 50.
    double v = mMin + (mMax - mMin) * Shape(normalized, mShape);
    // Non-double types snap to the nearest step. With range 0..3, step 1 and normalized 0.5, v =
    // 1.5 rounds to 2. The min that follows keeps rounding from passing the maximum.
    if (mType != kTypeDouble)
        v = std::floor(v / mStep + 0.5) * mStep;
    mValue = std::min(v, mMax);
    return mValue;
}

double IParameter::ParamNormalized(double plain) const
{
    // NaN passes both comparisons unchanged and is replaced by the minimum just below. Reversing
    // the example above, plain 50 gives fraction 0.5, which squares back to 0.25.
    double c = plain < mMin ? mMin : std::min(plain, mMax);
    if (std::isnan(c))
        c = mMin;
    if (mMax == mMin)
        return 0.0;
    return Unshape((c - mMin) / (mMax - mMin), mShape);
}

void IParameter::SetClamped(double value)
{
    if (std::isnan(value) || value < mMin)
        mValue = mMin;
    else
        mValue = std::min(value, mMax);
}

void IParameter::SetDisplayText(int value, const char* txt)
{
    DisplayText d;
    d.value = value;
    text::CopyString(d.text, txt, sizeof(d.text));
    mDisplayTexts.push_back(d);
}

const char* IParameter::GetDisplayTextAtIdx(int idx, int* value) const
{
    if (idx < 0 || idx >= NDisplayTexts())
        return nullptr;
    if (value)
        *value = mDisplayTexts[idx].value;
    return mDisplayTexts[idx].text;
}

const char* IParameter::DisplayTextForValue(int value) const
{
    for (const auto& d : mDisplayTexts)
        if (d.value == value && d.text[0])
            return d.text;
    return nullptr;
}

static int TruncToInt(double v)
{
    // Saturates instead of converting out of range. NaN gives 0, values at or below the int
    // minimum give the minimum, and values at or above the maximum give the maximum.
    if (!(v > -2147483648.0))
        return std::isnan(v) ? 0 : -2147483647 - 1;
    if (v >= 2147483647.0)
        return 2147483647;
    return static_cast<int>(v);
}

void IParameter::ParamDisplayText(double value, bool normalized, char* txt, bool useDisplayTexts) const
{
    // Uses the same curve as SetParamNormalized but does not round to the step, so a stepped
    // parameter can show a fraction here.
    if (normalized)
        value = mMin + Shape(value, mShape) * (mMax - mMin);
    if (mDisplayCallback) {
        mDisplayCallback(value, txt);
        return;
    }
    if (useDisplayTexts) {
        if (const char* t = DisplayTextForValue(TruncToInt(value))) {
            text::CopyString(txt, t, kDisplayTextLength);
            return;
        }
    }
    if (mDisplayPrecision == 0)
        text::FormatInt(txt, kDisplayTextLength, TruncToInt(value));
    else
        text::FormatFixed(txt, kDisplayTextLength, value, mDisplayPrecision);
}

const char* IParameter::ParamLabelText() const
{
    // A value that has its own display text gets no unit label, so a word is never followed by a
    // unit.
    if (DisplayTextForValue(TruncToInt(mValue)))
        return "";
    return mLabel;
}
