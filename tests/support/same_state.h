// Comparing two state records bit for bit, for the tests that hold a fast computation to the
// plain loops: every counter and scalar, and the arrays, naming the first element that differs.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/diffraction.h"
#include "state/state.h"

namespace diffraction {

template <class T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every element, bit for bit; names the first that differs by its indices.
template <class Array>
void expectSameArray(const Array& a, const Array& b, const std::string& where = "") {
    if (std::memcmp(a.data(), b.data(), sizeof(*a.data()) * Array::count) == 0) return;
    for (std::size_t i = 0; i < Array::count; ++i) {
        if (sameBits(a.data()[i], b.data()[i])) continue;
        std::string at;
        std::size_t rest = i;
        for (const Bound bound : Array::bounds) {
            at += (at.empty() ? "" : ", ") +
                  std::to_string(bound.lo + static_cast<int>(rest % bound.size()));
            rest /= bound.size();
        }
        ADD_FAILURE() << where << (where.empty() ? "" : ": ") << a.name() << "(" << at << ") is "
                      << b.data()[i] << ", not " << a.data()[i];
        return;
    }
}

// The whole record, bit for bit; `where` says at which point of a run, if it matters.
inline void expectSameState(const State& reference, const State& fast,
                            const std::string& where = "") {
#define SAME(field)                                                                         \
    EXPECT_TRUE(sameBits(reference.field, fast.field))                                      \
        << where << (where.empty() ? "" : ": ") << #field " is " << +fast.field << ", not " \
        << +reference.field
    SAME(X);
    SAME(Y);
    SAME(I);
    SAME(HS);
    SAME(STP);
    SAME(KIST);
    SAME(NIST);
    SAME(T);
    SAME(R2);
    SAME(F);
    SAME(TOTAL_MS);
    SAME(MS);
    SAME(totSin);
    SAME(totCos);
    SAME(SR);
    SAME(SG);
    SAME(SB);
    SAME(L);
    SAME(L2);
    SAME(XC);
    SAME(N);
    SAME(NRAD);
    SAME(Y_RAD);
#undef SAME
    expectSameArray(reference.SRC, fast.SRC, where);
    expectSameArray(reference.IST, fast.IST, where);
    expectSameArray(reference.SCR, fast.SCR, where);
    expectSameArray(reference.COL, fast.COL, where);
    expectSameArray(reference.RAD, fast.RAD, where);
}

// The record and the three pictures.
inline void expectSameProgram(const Diffraction& reference, const Diffraction& fast,
                              const std::string& where = "") {
    expectSameState(reference.S, fast.S, where);
    EXPECT_TRUE(reference.Pic1.pixels() == fast.Pic1.pixels()) << where << ": Pic1 differs";
    EXPECT_TRUE(reference.Pic2.pixels() == fast.Pic2.pixels()) << where << ": Pic2 differs";
    EXPECT_TRUE(reference.PicBUF.pixels() == fast.PicBUF.pixels()) << where << ": PicBUF differs";
}

}  // namespace diffraction
