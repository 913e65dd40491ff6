// The simulation's shared state: every scalar and array that the operations read and write.
// Operations take no arguments; they reach this record directly, loop counters included, so a
// run nested inside another one (through the event point of a white-light run) shares them.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "state/error.h"

namespace diffraction {

struct Bound {
    int lo;
    int hi;
    constexpr int size() const { return hi - lo + 1; }
};

// A fixed-size array with inclusive bounds per index. The first index varies fastest in memory,
// so for SCR and COL the values of one row Y are contiguous in X.
template <class T, Bound... B>
class CheckedArray {
public:
    static constexpr std::size_t rank = sizeof...(B);
    static constexpr std::array<Bound, rank> bounds{B...};
    static constexpr std::size_t count =
        (std::size_t{1} * ... * static_cast<std::size_t>(B.size()));

    explicit CheckedArray(const char* name) : name_(name), data_(count, T{}) {}

    template <class... I>
    T& operator()(I... idx) {
        return data_[offset(static_cast<int>(idx)...)];
    }
    template <class... I>
    const T& operator()(I... idx) const {
        return data_[offset(static_cast<int>(idx)...)];
    }

    void clear() { std::fill(data_.begin(), data_.end(), T{}); }
    T* data() { return data_.data(); }
    const T* data() const { return data_.data(); }
    const char* name() const { return name_; }

    // Offset of an element; raises when any index lies outside its bound.
    template <class... I>
    std::size_t offset(I... idx) const {
        static_assert(sizeof...(I) == rank, "wrong number of indices");
        const int v[] = {idx...};
        std::size_t off = 0;
        std::size_t stride = 1;
        for (std::size_t d = 0; d < rank; ++d) {
            if (v[d] < bounds[d].lo || v[d] > bounds[d].hi) outOfBounds(v[d], bounds[d]);
            off += static_cast<std::size_t>(v[d] - bounds[d].lo) * stride;
            stride *= static_cast<std::size_t>(bounds[d].size());
        }
        return off;
    }

private:
    [[noreturn]] void outOfBounds(int v, Bound b) const {
        throw Error("индекс " + std::to_string(v) + " вне " + std::to_string(b.lo) + ".." +
                    std::to_string(b.hi) + " в массиве " + name_);
    }

    const char* name_;
    std::vector<T> data_;  // sized once at construction, never resized
};

struct State {
    std::int16_t X = 0, Y = 0;  // grid indices, shared loop counters
    std::int16_t I = 0;         // column counter of setup
    std::int16_t HS = 0;        // drawing step
    std::uint8_t STP = 0;       // stop flag: 1 asks the painters to stop
    std::int16_t KIST = 0;      // number of sources in IST
    std::int16_t NIST = 0;      // current source in the field loop
    double T = 0;               // wave number
    double R2 = 0;              // distance from the current source to the current point
    float F = 0;                // frequency of the current white-light step
    float TOTAL_MS = 0;         // sum of intensities, then their (nominal) mean
    float MS = 0;               // scale from intensity to colour level
    float totSin = 0, totCos = 0;
    std::int32_t SR = 0, SG = 0, SB = 0;
    float L = 0;  // distance between the planes
    float L2 = 0;
    std::int16_t XC = 0;    // left edge of the plane frames
    std::int16_t N = 0;     // row counter of the table load
    std::int16_t NRAD = 0;  // table row of the current white-light step
    float Y_RAD = 0;        // weight of one white-light step

    CheckedArray<float, Bound{0, 100}, Bound{0, 100}, Bound{0, 2}> SRC{"SRC"};
    CheckedArray<float, Bound{0, 1000}, Bound{0, 2}> IST{"IST"};
    CheckedArray<float, Bound{0, 200}, Bound{0, 200}, Bound{1, 3}> SCR{"SCR"};
    CheckedArray<float, Bound{0, 200}, Bound{0, 200}, Bound{1, 3}> COL{"COL"};
    CheckedArray<std::int16_t, Bound{0, 700}, Bound{1, 3}> RAD{"RAD"};
};

}  // namespace diffraction
