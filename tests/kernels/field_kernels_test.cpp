// The field kernels of every implementation on jobs of their own, against the C library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "kernels/field_fast.h"
#include "kernels/kernels.h"
#include "support/kernel_scene.h"
#include "support/same_state.h"
#include "support/scene_fixture.h"

namespace diffraction {
namespace {

struct KernelError : ::testing::TestWithParam<std::string> {};

TEST_P(KernelError, StaysWithinItsBound) {
    SKIP_UNLESS_HERE(GetParam());
    // Spread over the range, near multiples of pi/2 (where the reduction cancels most), near 0,
    // and negative.
    std::vector<double> x;
    for (int i = 0; i < 1 << 16; ++i) x.push_back(std::ldexp(0.5 + i * 0x1p-17, i % 21));
    for (int k = 0; k < 660000; k += 997)
        for (double off : {0.0, 1e-9, -3e-12, 0.785}) x.push_back(k * 1.5707963267948966 + off);
    for (double v : {0.0, 1e-300, 0x1p20, 0.7853981633974483, 2.356194490192345}) x.push_back(v);
    const std::size_t n = x.size();
    for (std::size_t i = 0; i < n; ++i) x.push_back(-x[i]);
    while (x.size() % 4 != 0) x.push_back(1.0);

    std::vector<double> s(x.size()), c(x.size());
    field::findKernels(GetParam())->sincos(x.data(), s.data(), c.data(), x.size());
    const double bound = field::kKernelError + 0x1p-48;
    double worst = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        ASSERT_LE(std::abs(s[i] - std::sin(x[i])), bound) << "sin " << x[i];
        ASSERT_LE(std::abs(c[i] - std::cos(x[i])), bound) << "cos " << x[i];
        worst = std::max({worst, std::abs(s[i] - std::sin(x[i])), std::abs(c[i] - std::cos(x[i]))});
    }
    EXPECT_GT(worst, 0.0);  // a kernel that calls the library would prove nothing
}

INSTANTIATE_TEST_SUITE_P(Kernels, KernelError, ::testing::ValuesIn(kernelNames()),
                         [](const auto& info) { return info.param; });

// The blocks on a job of their own, as CALC_FIELD hands them one: the grid at step 1 (201 x 201
// points, an odd number, padded to whole groups of four with the last point) and 30 sources
// spread over 20..180, against the same points with the C library.
struct FieldScene {
    static constexpr std::size_t kPoints = KernelScene::kGridPoints;
    static constexpr std::size_t kGroups = (kPoints + 3) / 4;
    const KernelScene scene;
    field::FieldJob job;

    explicit FieldScene(double T) {
        scene.into(job);
        job.T = T;
    }
    // The chunks of groups [bounds[i], bounds[i + 1]) from the last to the first, into a buffer
    // of NaNs: a chunk that wrote past its end would overwrite the chunk after it.
    std::vector<float> blocks(const field::Kernels& kernels, const std::vector<std::size_t>& bounds,
                              const field::KernelSeam* seam, field::FieldTally& tally) {
        std::vector<float> out(scene.px.size(), std::numeric_limits<float>::quiet_NaN());
        job.intensity = out.data();
        for (std::size_t i = bounds.size() - 1; i > 0; --i)
            EXPECT_TRUE(kernels.fieldBlock(job, bounds[i - 1], bounds[i], tally, seam));
        out.resize(kPoints);
        return out;
    }
    std::vector<float> withLibrary() {
        std::vector<float> out(scene.px.size());
        job.intensity = out.data();
        field::FieldTally tally;
        EXPECT_TRUE(field::fieldPointsWithLibrary(job, 0, kPoints, tally));
        out.resize(kPoints);
        return out;
    }
};

int differingFloats(const std::vector<float>& a, const std::vector<float>& b) {
    int differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i) differing += !sameBits(a[i], b[i]);
    return differing;
}

// Chunks of one group and more, an odd number of groups among them, and the last group of the
// grid with one real point.
const std::vector<std::size_t> kChunkings[] = {
    {0, FieldScene::kGroups},
    {0, 1, 2, 5, 101, 1002, 10000, FieldScene::kGroups},
};

struct FieldBlocks : ::testing::TestWithParam<std::string> {
    void SetUp() override { SKIP_UNLESS_HERE(GetParam()); }
    const field::Kernels& kernels() const { return *field::findKernels(GetParam()); }
};

TEST_P(FieldBlocks, SameBitsAsTheLibraryEvenDisturbedWithinTheMargin) {
    for (double T : {1.0, 1.48}) {
        FieldScene scene(T);
        const std::vector<float> expected = scene.withLibrary();
        for (const std::vector<std::size_t>& bounds : kChunkings)
            for (double delta : {0.0, 0x1p-38, -0x1p-38}) {
                SCOPED_TRACE(testing::Message() << "T " << T << ", disturbance " << delta
                                                << ", chunks " << bounds.size() - 1);
                const field::KernelSeam seam{delta, true};
                field::FieldTally tally;
                EXPECT_EQ(differingFloats(scene.blocks(kernels(), bounds, &seam, tally), expected),
                          0);
                EXPECT_GT(tally.recomputed, 0);
                EXPECT_EQ(tally.libm, 0);
            }
    }
}

TEST_P(FieldBlocks, WithoutTheGuardBitsDiffer) {
    // The kernel's own error already moves some sums across a midpoint; a disturbance within the
    // margin moves others.
    FieldScene scene(1.0);
    const std::vector<float> expected = scene.withLibrary();
    for (double delta : {0.0, 0x1p-38}) {
        SCOPED_TRACE(delta);
        const field::KernelSeam seam{delta, false};
        field::FieldTally tally;
        EXPECT_GT(differingFloats(scene.blocks(kernels(), {0, FieldScene::kGroups}, &seam, tally),
                                  expected),
                  0);
        EXPECT_EQ(tally.recomputed, 0);
    }
}

// AVX-512 is AVX2 lane by lane: the same steps redone near midpoints, in chunks of an odd
// number of groups too (whose last group fills both halves of a vector and counts once).
TEST_P(FieldBlocks, TheSameStepsRedoneAsTheOtherFusedKernel) {
    const field::Kernels* avx2 = field::findKernels("avx2");
    if (!avx2 || GetParam() == "portable") GTEST_SKIP() << "no other fused kernel to compare";
    FieldScene scene(1.0);
    for (const std::vector<std::size_t>& bounds : kChunkings) {
        field::FieldTally mine, theirs;
        const std::vector<float> found = scene.blocks(kernels(), bounds, nullptr, mine);
        EXPECT_EQ(differingFloats(found, scene.blocks(*avx2, bounds, nullptr, theirs)), 0);
        EXPECT_EQ(mine.recomputed, theirs.recomputed);
        EXPECT_GT(mine.recomputed, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, FieldBlocks, ::testing::ValuesIn(kernelNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace diffraction
