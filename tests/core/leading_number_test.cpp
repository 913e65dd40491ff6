#include <gtest/gtest.h>

#include <string>

#include "core/leading_number.h"
#include "state/state.h"

namespace diffraction {
namespace {

TEST(LeadingNumber, ReadsTheNumberAtTheStart) {
    const struct {
        const char* name;
        std::string text;
        double value;
    } cases[] = {
        {"plain", "100", 100},
        {"blanks inside the number", "1 2", 12},
        {"tabs and line feeds anywhere", "\t1\n4 8 ", 148},
        {"comma marks decimals as a full stop does", "1,5", 1.5},
        {"leading comma", ",5", 0.5},
        {"comma with blanks", "99 , 5", 99.5},
        {"second decimal mark stops", "1,2.3", 1.2},
        {"comma alone", ",", 0},
        {"full stop marks decimals", "1.5", 1.5},
        {"leading full stop", ".25", 0.25},
        {"sign", "-7", -7},
        {"plus sign", "+ 3", 3},
        {"exponent", "1e6", 1e6},
        {"exponent with sign and blanks", "2 E - 2", 0.02},
        {"exponent without digits stops", "5e", 5},
        {"exponent sign without digits stops", "5e+x", 5},
        {"second full stop stops", "1.2.3", 1.2},
        {"letters after the number", "90abc", 90},
        {"letters only", "abc", 0},
        {"empty", "", 0},
        {"sign only", "-", 0},
        {"full stop only", ".", 0},
        {"exponent only", "e5", 0},
        {"carriage return is not skipped", "1\r2", 1},
        {"non-breaking space stops",
         "1\xC2\xA0"
         "2",
         1},
        {"non-ASCII digits are no digits", "\xD9\xA3", 0},
        {"underflow reads zero", "1e-400", 0},
        {"many leading zeros", std::string(5000, '0') + "7", 7},
        {"huge exponent of zero", "0e999999999999999999", 0},
        {"nan is no number", "nan", 0},
        {"inf is no number", "inf", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readLeadingNumber(c.text), c.value);
    }
}

TEST(LeadingNumber, BeyondTheRangeOfDoubleRaises) {
    const std::string cases[] = {"1e400", "-1e400", "1e999999999999999999999",
                                 std::string(400, '9'), "0." + std::string(10, '0') + "1e500"};
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_THROW(readLeadingNumber(text), Error);
    }
    EXPECT_EQ(readLeadingNumber("1e308"), 1e308);
}

TEST(LeadingNumber, LongTextsReadWithoutTrouble) {
    EXPECT_THROW(readLeadingNumber(std::string(1 << 20, '7')), Error);
    std::string spaced;
    for (int i = 0; i < 50000; ++i) spaced += " 1";
    EXPECT_THROW(readLeadingNumber(spaced), Error);  // 50000 ones in a row
    EXPECT_EQ(readLeadingNumber(std::string(100000, ' ') + "42"), 42);
}

}  // namespace
}  // namespace diffraction
