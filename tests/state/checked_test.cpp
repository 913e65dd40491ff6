#include <gtest/gtest.h>

#include <limits>

#include "state/checked.h"

namespace diffraction {
namespace {

TEST(Checked, ConversionsRoundHalfToEven) {
    const struct {
        double in;
        int out;
    } cases[] = {
        {12.5, 12},   {13.5, 14},         {318.5, 318},    {-2.5, -2}, {0.49999999999999994, 0},
        {11.948, 12}, {-32768.4, -32768}, {32767.5, 32768}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(toInt32(c.in), c.out);
    }
    EXPECT_EQ(toInt16(32767.4), 32767);
    EXPECT_EQ(toUInt8(254.5), 254);
}

TEST(Checked, ConversionsOutOfRangeRaise) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(toInt16(32767.5), Error);  // rounds to 32768
    EXPECT_THROW(toInt16(-32769), Error);
    EXPECT_THROW(toInt16(nan), Error);
    EXPECT_THROW(toInt32(2147483647.5), Error);
    EXPECT_THROW(toInt32(1e300), Error);
    EXPECT_THROW(toUInt8(256), Error);
    EXPECT_THROW(toUInt8(-0.6), Error);
    EXPECT_EQ(toUInt8(-0.4), 0);
    try {
        toInt16(40000.5);
        ADD_FAILURE() << "40000.5 went into a 16-bit integer";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "значение 40000.5 не помещается в 16-битное целое");
    }
}

TEST(Checked, IntegerOverflowRaises) {
    EXPECT_EQ(add<std::int16_t>(32766, 1), 32767);
    EXPECT_THROW(add<std::int16_t>(32767, 1), Error);
    EXPECT_THROW(sub<std::int16_t>(-32768, 1), Error);
    EXPECT_THROW(mul<std::int16_t>(200, 200), Error);
    EXPECT_EQ(mul<std::int16_t>(10, 10), 100);
}

TEST(Checked, FloatingFailuresRaise) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_THROW(finite(inf, "x"), Error);
    EXPECT_THROW(finite(std::numeric_limits<double>::quiet_NaN(), "x"), Error);
    EXPECT_THROW(single(1e39, "x"), Error);  // finite as a double, too large for a float
    EXPECT_EQ(single(1e-50, "x"), 0.0f);     // underflow to zero is no failure
    EXPECT_THROW(divide(1, 0, "x"), Error);
    EXPECT_DOUBLE_EQ(divide(1, 4, "x"), 0.25);
}

}  // namespace
}  // namespace diffraction
