#include <gtest/gtest.h>

#include "state/state.h"

namespace diffraction {
namespace {

TEST(State, StartsAllZero) {
    auto S = std::make_unique<State>();
    EXPECT_EQ(S->HS, 0);
    EXPECT_EQ(S->KIST, 0);
    EXPECT_EQ(S->XC, 0);
    EXPECT_EQ(S->TOTAL_MS, 0.0f);
    EXPECT_EQ(S->SCR(200, 200, 3), 0.0f);
    EXPECT_EQ(S->RAD(636, 1), 0);
    EXPECT_EQ(S->RAD(700, 3), 0);
}

TEST(State, ScalarsHaveTheirExactTypes) {
    State S;
    static_assert(std::is_same_v<decltype(S.X), std::int16_t>);
    static_assert(std::is_same_v<decltype(S.STP), std::uint8_t>);
    static_assert(std::is_same_v<decltype(S.SR), std::int32_t>);
    static_assert(std::is_same_v<decltype(S.T), double>);
    static_assert(std::is_same_v<decltype(S.R2), double>);
    static_assert(std::is_same_v<decltype(S.F), float>);
    static_assert(std::is_same_v<decltype(S.totSin), float>);
    static_assert(std::is_same_v<decltype(S.RAD(1, 1)), std::int16_t&>);
    static_assert(std::is_same_v<decltype(S.IST(1, 1)), float&>);
}

TEST(State, IndicesOutsideTheirBoundsRaise) {
    auto S = std::make_unique<State>();
    struct Case {
        const char* name;
        std::function<void()> access;
        const char* message;
    } cases[] = {
        {"SCR X above 200", [&] { (void)S->SCR(201, 0, 1); },
         "индекс 201 вне 0..200 в массиве SCR"},
        {"SCR plane 0 does not exist", [&] { (void)S->SCR(0, 0, 0); },
         "индекс 0 вне 1..3 в массиве SCR"},
        {"COL channel 4", [&] { (void)S->COL(0, 0, 4); }, "индекс 4 вне 1..3 в массиве COL"},
        {"SRC below 0", [&] { (void)S->SRC(-1, 0, 0); }, "индекс -1 вне 0..100 в массиве SRC"},
        {"IST beyond 1000", [&] { (void)S->IST(1001, 1); },
         "индекс 1001 вне 0..1000 в массиве IST"},
        {"RAD beyond 700", [&] { (void)S->RAD(701, 1); }, "индекс 701 вне 0..700 в массиве RAD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.access();
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    EXPECT_NO_THROW((void)S->SCR(200, 200, 3));
    EXPECT_NO_THROW((void)S->SRC(100, 100, 2));
}

TEST(State, FirstIndexVariesFastest) {
    auto S = std::make_unique<State>();
    S->SCR(1, 0, 1) = 7;
    S->SCR(0, 1, 1) = 9;
    EXPECT_EQ(S->SCR.data()[1], 7.0f);
    EXPECT_EQ(S->SCR.data()[201], 9.0f);
}

}  // namespace
}  // namespace diffraction
