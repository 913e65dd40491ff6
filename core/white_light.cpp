// One step of a white-light run: from a block of steps computed ahead when everything the step
// reads is what the block assumed, else CALC_FIELD and the colour sums as they are.
//
// Blocks grow as the run goes on undisturbed, 1, 2, 4, … steps, the block of one being a single
// step: the first event point comes after one step's work, as without blocks, and a run that
// a nested run ends early has computed at most as much ahead as it has used. The blocks' results
// live in one set of buffers per thread, reused; they belong to one run at a time, and a nested
// run that takes them leaves the outer run none.
#include "core/white_light.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/diffraction.h"
#include "core/field_settings.h"
#include "state/checked.h"

namespace diffraction {

std::string frequencyText(float F) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(F) / 5);
    return std::string(buf, r.ptr);
}

namespace field {

namespace {

constexpr std::size_t kMaxGroups = (201 * 201 + 3) / 4;

struct AheadBuffers {
    // The run these results belong to (0: none), and the steps they hold.
    std::uint64_t owner = 0;
    int steps = 0;
    int next = 0;  // the block's step that the run takes next
    // What the block assumed: the wave number of each step, the height squared, the step, the
    // sources and the coordinate planes.
    double T[kMaxBlockSteps] = {};
    float L2 = 0;
    std::int16_t HS = 0, KIST = 0;
    std::vector<float> ist;             // IST(n, 1), IST(n, 2) for n = 1..KIST
    std::vector<float> plane1, plane3;  // SCR planes 1 and 3, whole
    // Results: intensities step by step (stride points apart), the sums of intensities in the
    // plain loops' order, and what the last point leaves in the counters.
    std::vector<float> intensity;
    std::size_t stride = 0;
    float total[kMaxBlockSteps] = {};
    float lastSin[kMaxBlockSteps] = {}, lastCos[kMaxBlockSteps] = {};
    double lastR2[kMaxBlockSteps] = {};
    // Work space of the block's computation.
    std::vector<double> px, py, sx, sy;
    std::unique_ptr<std::atomic<std::uint32_t>[]> done {
        new std::atomic<std::uint32_t>[kMaxGroups] {}
    };
    std::uint32_t generation = 0;
};

AheadBuffers& aheadBuffers() {
    thread_local AheadBuffers buffers;
    return buffers;
}

thread_local WhiteLightStats stats;

}  // namespace

RunAhead::RunAhead() {
    thread_local std::uint64_t runs = 0;
    id = ++runs;
}

WhiteLightStats& whiteLightStats() { return stats; }

namespace {

// Computes the block of up to `wanted` steps from the present one, whose settings S holds: the
// wave numbers that the run will write into the frequency field, one step per 5 of F while F
// stays within 740. False, with the buffers owned by nobody, when the block cannot be made.
bool computeBlock(const State& S, int wanted, std::uint64_t owner, bool avx2,
                  const KernelSeam* seam) {
    AheadBuffers& b = aheadBuffers();
    b.owner = 0;
    const int count = S.KIST;
    // Beyond 181 the closing mean's HS·HS overflows; the plain loops raise there.
    if (count < 1 || count > S.IST.bounds[0].hi || S.HS > 181) return false;

    StepsJob job;
    job.T[0] = S.T;
    job.steps = 1;
    float F = S.F;
    while (job.steps < wanted) {
        F = static_cast<float>(F + 5.0);
        if (!(F <= 740)) break;
        job.T[job.steps++] = waveNumber(frequencyText(F));
    }
    job.count = count;
    job.L2 = S.L2;
    if (!prepareSteps(job)) return false;

    const int step = S.HS;
    const int side = 200 / step + 1;
    const std::size_t points = static_cast<std::size_t>(side) * side;
    const std::size_t groups = (points + 3) / 4;
    b.px.resize(4 * groups);
    b.py.resize(4 * groups);
    b.sx.resize(count);
    b.sy.resize(count);
    b.ist.resize(2 * static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n) {
        b.sx[n] = b.ist[2 * n] = S.IST(n + 1, 1);
        b.sy[n] = b.ist[2 * n + 1] = S.IST(n + 1, 2);
    }
    const auto [sxMin, sxMax] = std::minmax_element(b.sx.begin(), b.sx.end());
    const auto [syMin, syMax] = std::minmax_element(b.sy.begin(), b.sy.end());
    job.sxMin = *sxMin, job.sxMax = *sxMax, job.syMin = *syMin, job.syMax = *syMax;
    job.px = b.px.data();
    job.py = b.py.data();
    job.points = points;
    job.sx = b.sx.data();
    job.sy = b.sy.data();
    b.stride = 4 * groups;
    b.intensity.resize(b.stride * job.steps);
    job.intensity = b.intensity.data();
    job.stride = b.stride;

    const float* plane1 = &S.SCR(0, 0, 1);
    const float* plane3 = &S.SCR(0, 0, 3);
    const std::size_t planeSize = &S.SCR(0, 0, 2) - plane1;
    b.plane1.assign(plane1, plane1 + planeSize);
    b.plane3.assign(plane3, plane3 + planeSize);
    const std::ptrdiff_t rowStride = &S.SCR(0, 1, 1) - plane1;

    const int K = job.steps;
    const std::size_t maxThreads = static_cast<std::size_t>(omp_get_max_threads());
    const std::size_t chunkGroups =
        std::clamp<std::size_t>(groups / (8 * maxThreads), std::max(1, 16 / K), 64);
    const std::size_t chunks = (groups + chunkGroups - 1) / chunkGroups;
    const int threads = static_cast<int>(std::min(chunks, maxThreads));

    // The sums of intensities in the order of the points, by thread 0 as chunks are finished;
    // float addition gives the bits of the plain loops' rounded double sums.
    const std::uint32_t finished = ++b.generation;
    float total[kMaxBlockSteps] = {};
    std::size_t taken = 0;
    auto takeFinishedChunks = [&] {
        for (; taken < chunks && b.done[taken].load(std::memory_order_acquire) == finished;
             ++taken) {
            const std::size_t p0 = 4 * taken * chunkGroups;
            const std::size_t end = std::min(4 * (taken + 1) * chunkGroups, points);
            for (int k0 = 0; k0 < K; k0 += 8) {
                const int k1 = std::min(K, k0 + 8);
                float sum[8];
                for (int k = k0; k < k1; ++k) sum[k - k0] = total[k];
                for (std::size_t p = p0; p < end; ++p)
                    for (int k = k0; k < k1; ++k) sum[k - k0] += job.intensity[k * b.stride + p];
                for (int k = k0; k < k1; ++k) total[k] = sum[k - k0];
            }
        }
    };

    bool ok = true;
    std::int64_t recomputed = 0, libm = 0;
#pragma omp parallel num_threads(threads)
    {
        // What the last point leaves in the counters, step by step, with the C library.
#pragma omp single nowait
        {
            const double lastX = plane1[static_cast<std::ptrdiff_t>(side - 1) * step +
                                        rowStride * (side - 1) * step];
            const double lastY = plane3[static_cast<std::ptrdiff_t>(side - 1) * step +
                                        rowStride * (side - 1) * step];
            FieldJob one;
            one.px = &lastX;
            one.py = &lastY;
            one.points = 1;
            one.sx = job.sx;
            one.sy = job.sy;
            one.count = count;
            one.L2 = job.L2;
            for (int k = 0; k < K; ++k) {
                one.T = job.T[k];
                const PointResult r = fieldPoint(one, 0);
                b.lastSin[k] = r.totSin;
                b.lastCos[k] = r.totCos;
                b.lastR2[k] = r.R2;
            }
        }
#pragma omp for schedule(dynamic, 1) reduction(&& : ok) reduction(+ : recomputed, libm)
        for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
            const std::size_t g0 = chunk * chunkGroups;
            const std::size_t g1 = std::min(groups, g0 + chunkGroups);
            const std::size_t end = std::min(4 * g1, points);
            for (std::size_t p = 4 * g0; p < end; ++p) {
                const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(p / side) * step +
                                          rowStride * static_cast<std::ptrdiff_t>(p % side) * step;
                b.px[p] = plane1[at];
                b.py[p] = plane3[at];
            }
            if (g1 == groups)
                for (std::size_t p = points; p < 4 * groups; ++p) {
                    b.px[p] = b.px[points - 1];
                    b.py[p] = b.py[points - 1];
                }
            FieldTally tally;
            ok = (avx2 ? stepsBlockAvx2(job, g0, g1, tally, seam)
                       : stepsBlockPortable(job, g0, g1, tally, seam)) &&
                 ok;
            recomputed += tally.recomputed;
            libm += tally.libm;
            b.done[chunk].store(finished, std::memory_order_release);
            if (omp_get_thread_num() == 0) takeFinishedChunks();
        }
    }
    if (!ok) return false;
    takeFinishedChunks();
    std::copy(total, total + K, b.total);
    std::copy(job.T, job.T + K, b.T);
    b.L2 = S.L2;
    b.HS = S.HS;
    b.KIST = S.KIST;
    b.steps = K;
    b.next = 0;
    b.owner = owner;
    stats.blocks += 1;
    stats.evaluations += static_cast<std::int64_t>(points) * count * K;
    stats.recomputed += recomputed;
    stats.libm += libm;
    return true;
}

// Whether the settings and sources of the step in S are those the held block assumed for its
// next step (the coordinate planes are compared in useStep).
bool matches(const AheadBuffers& b, const State& S) {
    if (std::memcmp(&S.T, &b.T[b.next], sizeof S.T) != 0) return false;
    if (std::memcmp(&S.L2, &b.L2, sizeof S.L2) != 0 || S.HS != b.HS || S.KIST != b.KIST)
        return false;
    for (int n = 0; n < b.KIST; ++n)
        if (std::memcmp(&S.IST(n + 1, 1), &b.ist[2 * n], sizeof(float)) != 0 ||
            std::memcmp(&S.IST(n + 1, 2), &b.ist[2 * n + 1], sizeof(float)) != 0)
            return false;
    return true;
}

// The held block's next step into SCR plane 2 and, when the coordinate planes are still those
// the block read, its colour sums into COL as accumulateColours adds them. False, and nothing
// written, when the planes differ. Sets `finiteSums` false when a colour sum overflowed.
bool useStep(State& S, const AheadBuffers& b, bool& finiteSums) {
    const int step = S.HS;
    const int side = 200 / step + 1;
    constexpr int row = 201;
    const float* plane1 = &S.SCR(0, 0, 1);
    const float* plane3 = &S.SCR(0, 0, 3);
    float* plane2 = &S.SCR(0, 0, 2);
    float* col[3] = {&S.COL(0, 0, 1), &S.COL(0, 0, 2), &S.COL(0, 0, 3)};
    const double weight = S.Y_RAD;
    const float rad[3] = {static_cast<float>(S.RAD(S.NRAD, 1)),
                          static_cast<float>(S.RAD(S.NRAD, 2)),
                          static_cast<float>(S.RAD(S.NRAD, 3))};
    const float* intensity = b.intensity.data() + b.next * b.stride;
    bool same = true, finite = true;
    const std::size_t rowBytes = row * sizeof(float);
#pragma omp parallel
    {
#pragma omp for schedule(static) reduction(&& : same)
        for (int y = 0; y <= 200; ++y)
            same = same &&
                   std::memcmp(plane1 + row * y, b.plane1.data() + row * y, rowBytes) == 0 &&
                   std::memcmp(plane3 + row * y, b.plane3.data() + row * y, rowBytes) == 0;
        if (same) {  // the reduced value, complete after the loop's barrier
            // Eight rows of Y at a time, so that each point's eight intensities, consecutive in
            // the block's order, are read together.
            constexpr int kRows = 8;
#pragma omp for schedule(static) reduction(&& : finite)
            for (int iy0 = 0; iy0 < side; iy0 += kRows) {
                const int iy1 = std::min(side, iy0 + kRows);
                for (int ix = 0; ix < side; ++ix)
                    for (int iy = iy0; iy < iy1; ++iy) {
                        const std::size_t i = static_cast<std::size_t>(ix * step + row * iy * step);
                        const float value = intensity[static_cast<std::size_t>(ix) * side + iy];
                        plane2[i] = value;
                        const double scaled = static_cast<double>(value) * weight;
                        for (int c = 0; c < 3; ++c) {
                            const float sum = static_cast<float>(scaled * rad[c] + col[c][i]);
                            col[c][i] = sum;
                            finite = finite && std::isfinite(sum);
                        }
                    }
            }
        }
    }
    finiteSums = finite;
    return same;
}

}  // namespace

}  // namespace field

void Diffraction::whiteLightStep(field::RunAhead& run) {
    if (fieldPath == FieldPath::Reference) {
        CALC_FIELD();
        accumulateColours();
        return;
    }
    readFieldSettings();  // raises what CALC_FIELD would raise, before anything else is written
    field::AheadBuffers& b = field::aheadBuffers();
    bool finiteSums = true;
    bool used = false;
    if (b.owner == run.id && b.next < b.steps) {
        used = field::matches(b, S) && field::useStep(S, b, finiteSums);
        // Something the block assumed has changed: it is dropped, and blocks start small again.
        if (!used) b.owner = 0;
    } else if (run.nextSteps > 1) {
        const bool avx2 = fieldPath == FieldPath::Auto && field::avx2Supported();
        if (field::computeBlock(S, run.nextSteps, run.id, avx2, seam)) {
            run.nextSteps = std::min(2 * run.nextSteps, field::kMaxBlockSteps);
            used = field::useStep(S, b, finiteSums);  // the planes were just read: always true
        }
    }
    if (!used) {
        // A single step stands for a block of one: the first step of a run, and the one after a
        // change, cost one CALC_FIELD and one colour sum, and the next block takes two.
        run.nextSteps = 2;
        ++field::stats.stepsSingle;
        CALC_FIELD();
        accumulateColours();
        return;
    }
    ++field::stats.stepsAhead;
    // The counters and the mean as CALC_FIELD leaves them, then as the colour sums leave them.
    const std::int16_t step = S.HS;
    S.X = S.Y = static_cast<std::int16_t>((200 / step + 1) * step);
    S.NIST = static_cast<std::int16_t>(S.KIST + 1);
    S.totSin = b.lastSin[b.next];
    S.totCos = b.lastCos[b.next];
    S.R2 = b.lastR2[b.next];
    S.TOTAL_MS = b.total[b.next];
    ++b.next;
    finishField();
    // The colour sums stay below 10^9 (the bound stands in accumulateColours): this never fires.
    if (!finiteSums) throw Error("переполнение суммы цвета");
}

}  // namespace diffraction
