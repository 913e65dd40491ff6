// The white-light blocks' kernels of every implementation on jobs of their own: the rotation's
// preconditions, the accurate kernel, the intensities and the carried values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "kernels/kernels.h"
#include "kernels/white_light_blocks.h"
#include "support/kernel_scene.h"
#include "support/scene_fixture.h"

namespace diffraction {
namespace {

// A job that goes on from carried values at the wave number T, `rotations` from their start.
void goOn(field::StepsJob& job, double T, int rotations) {
    static double carry[8];
    job.carry = carry;
    job.resume = true;
    job.carriedT = job.carriedTmax = T;
    job.rotations = rotations;
}

// Each precondition of the rotation, broken alone, rejects the block; the wave numbers of a run
// pass.
TEST(PrepareSteps, RejectsEveryBlockTheArgumentDoesNotCover) {
    auto runsSteps = [](field::StepsJob& job) {
        job.count = 30;
        job.steps = 8;
        for (int k = 0; k < job.steps; ++k) job.T[k] = (90 + k) * 0.01;
    };
    const struct {
        const char* name;
        std::function<void(field::StepsJob&)> change;
        bool accepted;
    } cases[] = {
        {"a run's wave numbers", [](field::StepsJob&) {}, true},
        {"one source", [](field::StepsJob& j) { j.count = 1; }, true},
        {"no step", [](field::StepsJob& j) { j.steps = 0; }, false},
        {"more steps than a block holds",
         [](field::StepsJob& j) { j.steps = field::kMaxBlockSteps + 1; }, false},
        {"no source", [](field::StepsJob& j) { j.count = 0; }, false},
        {"more sources than IST holds", [](field::StepsJob& j) { j.count = 1001; }, false},
        {"a wave number below 1/2",
         [](field::StepsJob& j) {
             j.steps = 2;
             j.T[0] = 0.49, j.T[1] = 0.5;
         },
         false},
        {"a wave number beyond the accurate range",
         [](field::StepsJob& j) {
             j.steps = 1;
             j.T[0] = 2 * field::kAccurateRange;
         },
         false},
        {"a wave number that is not a number",
         [](field::StepsJob& j) { j.T[3] = std::numeric_limits<double>::quiet_NaN(); }, false},
        {"the next more than 1.96 times the one before",
         [](field::StepsJob& j) {
             j.steps = 2;
             j.T[0] = 1, j.T[1] = 1.97;
         },
         false},
        {"the next less than 0.51 times the one before",
         [](field::StepsJob& j) {
             j.steps = 2;
             j.T[0] = 1.5, j.T[1] = 0.75;
         },
         false},
        {"uneven steps", [](field::StepsJob& j) { j.T[5] += 0x1p-45; }, false},
        // Going on from the rotation of the block before, whose last wave number was 0.89.
        {"going on to the last rotation the argument bounds",
         [](field::StepsJob& j) { goOn(j, 0.89, field::kMaxRotations - 8); }, true},
        {"going on past it", [](field::StepsJob& j) { goOn(j, 0.89, field::kMaxRotations - 7); },
         false},
        {"going on from a wave number one step too far back",
         [](field::StepsJob& j) { goOn(j, 0.88, 0); }, false},
        {"going on from a wave number below 1/2", [](field::StepsJob& j) { goOn(j, 0.45, 0); },
         false},
        {"going on without the values to go on from",
         [](field::StepsJob& j) {
             goOn(j, 0.89, 0);
             j.carry = nullptr;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        field::StepsJob job;
        runsSteps(job);
        c.change(job);
        EXPECT_EQ(field::prepareSteps(job), c.accepted);
    }
}

// The accurate kernel of every implementation against the long double functions, and each the
// portable one's twin bit for bit.
struct AccurateKernel : ::testing::TestWithParam<std::string> {
    void SetUp() override { SKIP_UNLESS_HERE(GetParam()); }
};

TEST_P(AccurateKernel, WithinItsBoundAndThePortablesTwin) {
    std::vector<double> x;
    for (int i = 0; i < 1 << 15; ++i) x.push_back(std::ldexp(0.5 + i * 0x1p-16, i % 12 - 1));
    for (int k = 0; k < 652; ++k)
        for (double off : {0.0, 1e-9, -3e-12, 0.785, -0.785})
            x.push_back(k * 1.5707963267948966 + off);
    for (double v : {0.0, 1e-300, 0x1p10, 0.7853981633974483, 2.356194490192345}) x.push_back(v);
    const std::size_t n = x.size();
    for (std::size_t i = 0; i < n; ++i) x.push_back(-x[i]);
    while (x.size() % 8 != 4) x.push_back(1.0);  // an odd number of fours

    std::vector<double> s(x.size()), c(x.size());
    field::findKernels(GetParam())->sincosAccurate(x.data(), s.data(), c.data(), x.size());
    // The long double functions add at most a few units of 2^-64.
    const long double bound = field::kAccurateError * 0x1p-53L + 0x1p-60L;
    long double worst = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const long double es = std::abs(s[i] - std::sin(static_cast<long double>(x[i])));
        const long double ec = std::abs(c[i] - std::cos(static_cast<long double>(x[i])));
        ASSERT_LE(es, bound) << "sin " << x[i];
        ASSERT_LE(ec, bound) << "cos " << x[i];
        worst = std::max({worst, es, ec});
    }
    EXPECT_GT(worst, 0.0L);  // a kernel that calls the library would prove nothing here
    std::vector<double> s0(x.size()), c0(x.size());
    field::findKernels("portable")->sincosAccurate(x.data(), s0.data(), c0.data(), x.size());
    EXPECT_EQ(std::memcmp(s.data(), s0.data(), s.size() * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(c.data(), c0.data(), c.size() * sizeof(double)), 0);
}

INSTANTIATE_TEST_SUITE_P(Kernels, AccurateKernel, ::testing::ValuesIn(kernelNames()),
                         [](const auto& info) { return info.param; });

// 800 points over 0..200 by 0..150, and the steps of wave numbers 1.00, 1.01, ...
struct RotationScene {
    static constexpr std::size_t kPoints = 4 * 200;
    const KernelScene scene{kPoints, [](std::size_t p) {
                                return std::pair<double, double>(static_cast<double>(p % 201),
                                                                 static_cast<double>(p / 201 * 50));
                            }};
    field::StepsJob job(int first, int steps) const {
        field::StepsJob job;
        scene.into(job);
        job.steps = steps;
        for (int k = 0; k < steps; ++k) job.T[k] = (100 + first + k) * 0.01;
        job.stride = kPoints;
        return job;
    }
};

struct RotationKernels : ::testing::TestWithParam<std::string> {
    void SetUp() override { SKIP_UNLESS_HERE(GetParam()); }
    const field::Kernels& kernels() const { return *field::findKernels(GetParam()); }
};

// Every kernel's intensities are the C library's step by step, bit for bit, in chunks of an odd
// number of groups too.
TEST_P(RotationKernels, IntensitiesAreTheLibrarys) {
    const RotationScene rs;
    field::StepsJob job = rs.job(0, field::kMaxBlockSteps);
    ASSERT_TRUE(field::prepareSteps(job));
    std::vector<float> expected(rs.kPoints * job.steps);
    job.intensity = expected.data();
    field::FieldTally tally;
    for (std::size_t p = 0; p < rs.kPoints; p += 4)
        ASSERT_TRUE(field::stepsGroupWithLibrary(job, p, tally));
    const std::size_t groups = rs.kPoints / 4;
    for (const std::vector<std::size_t>& bounds :
         {std::vector<std::size_t>{0, groups}, std::vector<std::size_t>{0, 61, 122, 183, groups}}) {
        SCOPED_TRACE(bounds.size() - 1);
        std::vector<float> found(expected.size());
        job.intensity = found.data();
        for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
            field::FieldTally t;
            ASSERT_TRUE(kernels().stepsBlock(job, bounds[i], bounds[i + 1], t, nullptr));
        }
        EXPECT_EQ(found, expected);
    }
}

// Blocks of 2, 4, 8, 16 and 28 steps, each going on from the rotation the one before left, in
// chunks of 61 groups: the intensities of every step, the carried values and the redone count.
struct Carried {
    std::vector<float> intensity;
    std::vector<double> carry;
    std::int64_t recomputed = 0;
};
Carried runOfBlocks(const field::Kernels& kernels, const RotationScene& rs) {
    const int count = static_cast<int>(rs.scene.sx.size());
    const std::size_t groups = rs.kPoints / 4;
    Carried out;
    out.carry.assign(8 * groups * count, 0.0);
    std::vector<float> intensity(rs.kPoints * field::kMaxBlockSteps);
    int first = 0;
    field::StepsJob before;
    for (int steps : {2, 4, 8, 16, 28}) {
        field::StepsJob job = rs.job(first, steps);
        job.carry = out.carry.data();
        job.intensity = intensity.data();
        if (first > 0) {
            job.resume = true;
            job.carriedT = before.T[before.steps - 1];
            job.carriedTmax = field::largestWaveNumber(before);
            job.rotations = first - 1;
        }
        EXPECT_TRUE(field::prepareSteps(job)) << first;
        field::FieldTally tally;
        for (std::size_t g = 0; g < groups; g += 61)
            EXPECT_TRUE(kernels.stepsBlock(job, g, std::min(g + 61, groups), tally, nullptr));
        out.intensity.insert(out.intensity.end(), intensity.begin(),
                             intensity.begin() + rs.kPoints * steps);
        out.recomputed += tally.recomputed;
        before = job;
        first += steps;
    }
    return out;
}

// The portable kernel's rotated values differ from the fused ones in their last bits, its
// intensities do not; AVX-512 is AVX2 lane by lane, so their carried values are the same too.
TEST_P(RotationKernels, ARunOfBlocksAsTheOtherKernels) {
    const RotationScene rs;
    const Carried found = runOfBlocks(kernels(), rs);
    const Carried portable = runOfBlocks(*field::findKernels("portable"), rs);
    EXPECT_EQ(found.intensity, portable.intensity);
    const field::Kernels* avx2 = field::findKernels("avx2");
    if (avx2 && GetParam() != "portable") {
        const Carried fused = runOfBlocks(*avx2, rs);
        EXPECT_EQ(found.intensity, fused.intensity);
        EXPECT_EQ(std::memcmp(found.carry.data(), fused.carry.data(),
                              found.carry.size() * sizeof(double)),
                  0);
        EXPECT_EQ(found.recomputed, fused.recomputed);
    }
}

// The rotated values that a block leaves, and those after another block goes on from them, lie
// within the argument's bound E_j = (3 + 6.5 j) 2^-53 of the true sine and cosine of the last
// phase, j rotations from the accurate start, for both kernels (whose values may differ).
TEST_P(RotationKernels, CarriedValuesWithinTheArgumentsBound) {
    const RotationScene rs;
    const int count = static_cast<int>(rs.scene.sx.size());
    {
        const field::Kernels& kernel = kernels();
        std::vector<double> carry(8 * rs.kPoints / 4 * count,
                                  std::numeric_limits<double>::quiet_NaN());
        std::vector<float> intensity(rs.kPoints * field::kMaxBlockSteps);
        field::StepsJob first = rs.job(0, field::kMaxBlockSteps);
        const int more = field::kMaxRotations + 1 - field::kMaxBlockSteps;
        field::StepsJob next = rs.job(field::kMaxBlockSteps, more);
        next.resume = true;
        next.carriedT = first.T[first.steps - 1];
        next.rotations = first.steps - 1;
        for (field::StepsJob* job : {&first, &next}) {
            job->carry = carry.data();
            job->intensity = intensity.data();
            ASSERT_TRUE(field::prepareSteps(*job));
        }
        next.carriedTmax = field::largestWaveNumber(first);
        for (const field::StepsJob* job : {&first, &next}) {
            field::FieldTally tally;
            ASSERT_TRUE(kernel.stepsBlock(*job, 0, rs.kPoints / 4, tally, nullptr));
            const int j = job == &first ? first.steps - 1 : field::kMaxRotations;
            const long double bound = (3 + 6.5L * j) * 0x1p-53L + 0x1p-60L;
            const double T = job->T[job->steps - 1];
            long double worst = 0;
            for (std::size_t p = 0; p < rs.kPoints; ++p)
                for (int n = 0; n < count; ++n) {
                    const double dy = rs.scene.sy[n] - rs.scene.py[p];
                    const double dx = rs.scene.sx[n] - rs.scene.px[p];
                    const double R2 = std::sqrt((dx * dx + dy * dy) + job->L2);
                    const long double phase = R2 * T;
                    const double* at = &carry[8 * (p / 4 * count + n) + p % 4];
                    const long double es = std::abs(at[0] - std::sin(phase));
                    const long double ec = std::abs(at[4] - std::cos(phase));
                    ASSERT_LE(es, bound) << "sin, point " << p << ", source " << n << ", j " << j;
                    ASSERT_LE(ec, bound) << "cos, point " << p << ", source " << n << ", j " << j;
                    worst = std::max({worst, es, ec});
                }
            EXPECT_GT(worst, 0.0L);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, RotationKernels, ::testing::ValuesIn(kernelNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace diffraction
