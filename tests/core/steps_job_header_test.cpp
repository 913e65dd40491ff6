// A white-light piece through the header that carries it to the page's workers: every number of
// the job in a slot of its own, back as it went, the tally too; a header that is no piece that
// fits is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kernels/steps_job_header.h"

namespace diffraction::field {
namespace {

// A job whose every number differs from every other.
StepsJob numbered() {
    StepsJob j;
    j.points = 4 * 37 - 3;
    j.count = 29;
    j.steps = 17;
    j.L2 = 1.25;
    j.sxMin = -3.5, j.sxMax = 4.75, j.syMin = -6.125, j.syMax = 7.0625;
    j.delta = 0x1.123456789abcdp-3;
    for (int k = 0; k < kMaxBlockSteps; ++k) {
        j.T[k] = 100 + k + 0x1p-40 * k;
        j.guard[k] = -(k + 1) * 0x1p-52;
    }
    j.resume = true;
    j.carriedT = 99.5;
    j.carriedTmax = 131.25;
    j.rotations = 11;
    return j;
}

// The chain of a job that goes on.
constexpr piece::Chain kChain{.block = 5, .goesOnFrom = 4};

bool sameNumbers(const StepsJob& a, const StepsJob& b) {
    return a.points == b.points && a.count == b.count && a.steps == b.steps && a.L2 == b.L2 &&
           a.sxMin == b.sxMin && a.sxMax == b.sxMax && a.syMin == b.syMin && a.syMax == b.syMax &&
           a.delta == b.delta && std::memcmp(a.T, b.T, sizeof a.T) == 0 &&
           std::memcmp(a.guard, b.guard, sizeof a.guard) == 0 && a.resume == b.resume &&
           a.carriedT == b.carriedT && a.carriedTmax == b.carriedTmax && a.rotations == b.rotations;
}

TEST(StepsJobHeader, ThereAndBackAgain) {
    const StepsJob job = numbered();
    double header[piece::kSize];
    piece::pack(job, 37, header, kChain);
    StepsJob back;
    piece::Chain chain;
    EXPECT_EQ(piece::unpack(header, back, &chain), 37u);
    EXPECT_TRUE(sameNumbers(job, back));
    EXPECT_EQ(chain.block, kChain.block);
    EXPECT_EQ(chain.goesOnFrom, kChain.goesOnFrom);

    FieldTally tally;
    tally.recomputed = (std::int64_t{1} << 52) + 3;
    tally.libm = 40401;
    piece::packTally(tally, header);
    const FieldTally got = piece::unpackTally(header);
    EXPECT_EQ(got.recomputed, tally.recomputed);
    EXPECT_EQ(got.libm, tally.libm);
    // The tally's slots are its own: the job's numbers read back unchanged.
    EXPECT_EQ(piece::unpack(header, back), 37u);
    EXPECT_TRUE(sameNumbers(job, back));
}

// Each number of the job alone changed moves exactly one slot of the header.
TEST(StepsJobHeader, EachNumberHasASlotOfItsOwn) {
    const std::vector<std::pair<std::string, std::function<void(StepsJob&, piece::Chain&)>>>
        numbers = {
            {"points", [](StepsJob& j, piece::Chain&) { j.points += 1; }},
            {"count", [](StepsJob& j, piece::Chain&) { j.count += 1; }},
            {"steps", [](StepsJob& j, piece::Chain&) { j.steps += 1; }},
            {"L2", [](StepsJob& j, piece::Chain&) { j.L2 += 1; }},
            {"sxMin", [](StepsJob& j, piece::Chain&) { j.sxMin += 1; }},
            {"sxMax", [](StepsJob& j, piece::Chain&) { j.sxMax += 1; }},
            {"syMin", [](StepsJob& j, piece::Chain&) { j.syMin += 1; }},
            {"syMax", [](StepsJob& j, piece::Chain&) { j.syMax += 1; }},
            {"delta", [](StepsJob& j, piece::Chain&) { j.delta += 1; }},
            {"T[0]", [](StepsJob& j, piece::Chain&) { j.T[0] += 1; }},
            {"T[31]", [](StepsJob& j, piece::Chain&) { j.T[31] += 1; }},
            {"guard[0]", [](StepsJob& j, piece::Chain&) { j.guard[0] += 1; }},
            {"guard[31]", [](StepsJob& j, piece::Chain&) { j.guard[31] += 1; }},
            {"carriedT", [](StepsJob& j, piece::Chain&) { j.carriedT += 1; }},
            {"carriedTmax", [](StepsJob& j, piece::Chain&) { j.carriedTmax += 1; }},
            {"rotations", [](StepsJob& j, piece::Chain&) { j.rotations += 1; }},
            {"the block", [](StepsJob&, piece::Chain& c) { c.block += 1; }},
            {"the block it goes on from", [](StepsJob&, piece::Chain& c) { c.goesOnFrom += 1; }},
        };
    double base[piece::kSize], changed[piece::kSize];
    piece::pack(numbered(), 37, base, kChain);
    std::vector<int> moved;
    for (const auto& [name, change] : numbers) {
        SCOPED_TRACE(name);
        StepsJob job = numbered();
        piece::Chain chain = kChain;
        change(job, chain);
        piece::pack(job, 37, changed, chain);
        int slots = 0, slot = -1;
        for (int i = 0; i < piece::kSize; ++i) {
            if (changed[i] != base[i]) ++slots, slot = i;
        }
        EXPECT_EQ(slots, 1);
        for (int other : moved) EXPECT_NE(slot, other);
        moved.push_back(slot);
        StepsJob back;
        piece::unpack(changed, back);
        EXPECT_TRUE(sameNumbers(job, back));
    }
}

TEST(StepsJobHeader, RefusesWhatIsNoPieceThatFits) {
    const std::vector<std::pair<std::string, std::function<void(double*)>>> rows = {
        {"no groups", [](double* h) { h[piece::kGroups] = 0; }},
        {"more groups than the grid",
         [](double* h) { h[piece::kGroups] = piece::kMaxPoints / 4 + 1; }},
        {"no points", [](double* h) { h[piece::kPoints] = 0; }},
        {"more points than its groups", [](double* h) { h[piece::kPoints] = 4 * 37 + 1; }},
        {"no sources", [](double* h) { h[piece::kCount] = 0; }},
        {"too many sources", [](double* h) { h[piece::kCount] = piece::kMaxSources + 1; }},
        {"no steps", [](double* h) { h[piece::kSteps] = 0; }},
        {"too many steps", [](double* h) { h[piece::kSteps] = kMaxBlockSteps + 1; }},
        {"not a number", [](double* h) { h[piece::kGroups] = 0.0 / 0.0; }},
        {"a block that is no whole number", [](double* h) { h[piece::kBlock] = 2.5; }},
        {"a block it goes on from below 0", [](double* h) { h[piece::kGoesOnFrom] = -1; }},
        {"more rotations than the argument covers",
         [](double* h) { h[piece::kRotations] = kMaxRotations + 1; }},
    };
    for (const auto& [name, spoil] : rows) {
        SCOPED_TRACE(name);
        double header[piece::kSize];
        piece::pack(numbered(), 37, header, kChain);
        spoil(header);
        StepsJob back;
        EXPECT_EQ(piece::unpack(header, back), 0u);
    }
}

}  // namespace
}  // namespace diffraction::field
