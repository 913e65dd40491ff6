#include <gtest/gtest.h>

#include <functional>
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
}

// What the user reads does not depend on the C++ library: every build writes the text of the
// desktop program (GCC's std::to_chars).
TEST(Checked, NumbersInTextsAreShortestAndRoundTrip) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        double value;
        const char* text;
    } cases[] = {
        {"whole number", 148, "148"},
        {"decimals", 40000.5, "40000.5"},
        {"decimals of a float", static_cast<double>(29.6f), "29.600000381469727"},
        {"shortest digits of 0.1", 0.1, "0.1"},
        {"all seventeen digits", 1.0 / 3, "0.3333333333333333"},
        {"exponent form when shorter", 1e5, "1e+05"},
        {"fixed form on a tie", 123456, "123456"},
        {"small exponent form when shorter", 0.0001, "1e-04"},
        {"two-digit exponent", 1.5e-7, "1.5e-07"},
        {"three-digit exponent", 1e300, "1e+300"},
        {"exact digits of a large whole number", 123456789012345678901.0, "123456789012345683968"},
        {"shortest digits rounding up a power of ten", 1e23, "1e+23"},
        {"above 2^53", 9007199254740993.0, "9007199254740992"},
        {"largest double", std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {"smallest subnormal", std::numeric_limits<double>::denorm_min(), "5e-324"},
        {"negative", -32769, "-32769"},
        {"negative zero", -0.0, "-0"},
        {"zero", 0.0, "0"},
        {"infinity", inf, "inf"},
        {"negative infinity", -inf, "-inf"},
        {"not a number", nan, "nan"},
        {"negative not a number", -nan, "-nan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detail::describe(c.value), c.text);
    }
}

TEST(Checked, ConversionMessagesNameTheValueAndTheType) {
    const struct {
        const char* name;
        std::function<void()> convert;
        const char* message;
    } cases[] = {
        {"decimals", [] { toInt16(40000.5); }, "значение 40000.5 не помещается в 16-битное целое"},
        {"exponent form", [] { toInt32(1e10); }, "значение 1e+10 не помещается в 32-битное целое"},
        {"negative", [] { toUInt8(-0.6); }, "значение -0.6 не помещается в 8-битное целое"},
        {"not a number", [] { toInt16(std::numeric_limits<double>::quiet_NaN()); },
         "значение nan не помещается в 16-битное целое"},
        {"infinity", [] { toInt32(-std::numeric_limits<double>::infinity()); },
         "значение -inf не помещается в 32-битное целое"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.convert();
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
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
