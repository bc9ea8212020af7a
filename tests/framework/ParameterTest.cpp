/*
 * Tests IParameter: the precision it derives from a step, raising the maximum to a whole number of
 * steps, a one-entry enum, shaped normalised mappings and their round trips, integer snapping,
 * display texts and callbacks, and clamping of NaN and out-of-range values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <string>

#include "framework/IParameter.h"

namespace {

// Renders a value through ParamDisplayText; normalized says whether the value is given in 0..1.
std::string Display(const IParameter& p, double value, bool normalized = false)
{
    char buf[IParameter::kDisplayBufferLength] = {};
    p.ParamDisplayText(value, normalized, buf, true);
    return buf;
}

TEST(IParameter, DoubleParamDerivesPrecisionAndRaisesMaximum)
{
    struct Case {
        double step;
        int precision;
    };
    // The precision follows the step's decimals: 1 gives 0, 0.01 gives 2 and 0.001 gives 3. A step
    // of one third, with no short decimal form, gives 6.
    for (Case c : {Case{1.0, 0}, Case{0.01, 2}, Case{0.001, 3}, Case{1.0 / 3.0, 6}}) {
        IParameter p;
        p.InitDoubleParam("x", 0.0, 0.0, 10.0, c.step);
        EXPECT_EQ(p.GetPrecision(), c.precision) << c.step;
    }
    IParameter p;
    // A range of 0..2.5 with step 1 is not whole steps, so the maximum rises to 3.0.
    p.InitDoubleParam("x", 0.0, 2.0, 2.5, 1.0);
    EXPECT_DOUBLE_EQ(p.GetMax(), 3.0);
    EXPECT_EQ(p.GetType(), IParameter::kTypeDouble);
    EXPECT_STREQ(p.ParamLabelText(), "");
}

TEST(IParameter, EnumWithOneEntryAndNoTexts)
{
    IParameter p;
    // One entry and no texts makes a bool over 0..1 whose single display text is "off".
    p.InitEnumParam("e", 0, 1, nullptr);
    EXPECT_DOUBLE_EQ(p.GetMin(), 0.0);
    EXPECT_DOUBLE_EQ(p.GetMax(), 1.0);
    ASSERT_EQ(p.NDisplayTexts(), 1);
    EXPECT_STREQ(p.GetDisplayTextAtIdx(0), "off");
    EXPECT_EQ(p.GetType(), IParameter::kTypeBool);
}

TEST(IParameter, ShapeFourRoundTrips)
{
    IParameter p;
    // With shape 4, normalised 0.5 gives 0.5^4 = 0.0625 of the 0..5 range, which is 0.3125, and
    // maps back to 0.5.
    p.InitDoubleParam("Portamnt", 0.0, 0.0, 5.0, 0.001, "", "", 4.0);
    EXPECT_DOUBLE_EQ(p.SetParamNormalized(0.5), 0.0625 * 5.0);
    EXPECT_NEAR(p.ParamNormalized(p.Value()), 0.5, 1e-12);
}

TEST(IParameter, ShapeOneHalfRoundTripsExactly)
{
    // A plain value copied from one such parameter to another through its
    // normalised value arrives unchanged (the filter bank copies an
    // analyzer's band pitches this way).
    IParameter p;
    // With shape 0.5 the mapping squares: plain 0.5 becomes normalised 0.25, and 0.25 returns 0.5.
    // The loop demands exact equality for all 100001 values.
    p.InitDoubleParam("Pitch", 0.5, 0.0, 1.0, 0.001, "", "", 0.5);
    int inexact = 0;
    for (int i = 0; i <= 100000; ++i) {
        const double v = i / 100000.0;
        inexact += p.SetParamNormalized(p.ParamNormalized(v)) != v;
    }
    EXPECT_EQ(inexact, 0);
    EXPECT_EQ(p.ParamNormalized(0.5), 0.25);
    EXPECT_EQ(p.SetParamNormalized(0.25), 0.5);
    // The plain value 0.500 shows three decimals, from the step of 0.001.
    EXPECT_EQ(Display(p, 0.25, true), "0.500");
}

TEST(IParameter, IntegerSnapsToStepButDoubleDoesNot)
{
    IParameter i;
    i.SetType(IParameter::kTypeInt);
    // Normalised 0.96 of -24..24 is -24 + 46.08 = 22.08; the int type snaps this to 22.
    i.InitDoubleParam("PB", 2.0, -24.0, 24.0, 1.0);
    EXPECT_DOUBLE_EQ(i.SetParamNormalized(0.96), 22.0);
    IParameter d;
    d.InitDoubleParam("PB", 2.0, -24.0, 24.0, 1.0);
    EXPECT_NEAR(d.SetParamNormalized(0.96), 22.08, 1e-9);
}

TEST(IParameter, DisplayTextsTruncateTowardZeroAndCallbackWins)
{
    IParameter p;
    p.InitDoubleParam("x", 0.0, 0.0, 3.0, 0.01);
    p.SetDisplayText(1, "one");
    p.SetDisplayText(2, "two");
    // Texts are looked up by truncating toward zero, so 1.99 finds "one". A value with no text,
    // such as 0.25, shows as a number with precision 2.
    EXPECT_EQ(Display(p, 1.99), "one");
    EXPECT_EQ(Display(p, 2.5), "two");
    EXPECT_EQ(Display(p, 0.25), "0.25");
    p.Set(1.0);
    EXPECT_STREQ(p.ParamLabelText(), "");
    // Once set, the callback wins over both texts and numbers, for plain and normalised input
    // alike.
    p.SetDisplayCallback([](double, char* t) { t[0] = 'c', t[1] = 0; });
    EXPECT_EQ(Display(p, 1.0), "c");
    EXPECT_EQ(Display(p, 0.5, true), "c");
}

TEST(IParameter, ClampedSetHandlesNaNAndRange)
{
    IParameter p;
    p.InitDoubleParam("x", 0.5, -1.0, 1.0, 0.01);
    // NaN clamps to the minimum, -1, and ParamNormalized of NaN gives 0.
    p.SetClamped(std::nan(""));
    EXPECT_DOUBLE_EQ(p.Value(), -1.0);
    p.SetClamped(7.0);
    EXPECT_DOUBLE_EQ(p.Value(), 1.0);
    p.SetClamped(-3.0);
    EXPECT_DOUBLE_EQ(p.Value(), -1.0);
    EXPECT_DOUBLE_EQ(p.ParamNormalized(std::nan("")), 0.0);
}

} // namespace
