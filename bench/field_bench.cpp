// The field computation and the white-light run, fast and plain, on the setup's scene of 30
// sources. Run: build-test/bench/field_bench (wall-clock times; the fast path uses every core).
// The fast path runs the kernels that DIFFRACTION_KERNELS names, or the fastest this processor
// has; a benchmark whose name ends in an implementation's name runs that one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/diffraction.h"
#include "core/work_space.h"
#include "kernels/field_fast.h"
#include "kernels/kernels.h"
#include "kernels/white_light_blocks.h"
#include "parallel/parallel.h"
#include "state/error.h"
#include "support/fake_controls.h"
#include "support/kernel_scene.h"

namespace diffraction {
namespace {

// The setup's scene: its 30 draws land on 30 different points.
struct Scene {
    FakeControls controls;
    std::unique_ptr<Diffraction> d = std::make_unique<Diffraction>(controls);

    // `kernels`: an implementation by name, or null for the program's own choice.
    Scene(int step, FieldPath path, bool whiteLight, const char* kernels = nullptr) {
        if (kernels) d->kernels = field::findKernels(kernels);
        d->dataFolders = {DIFFRACTION_SOURCE_DIR "/data"};
        d->LOAD_RAD();
        d->SETUP_SCENE();
        controls.slider1 = step;
        controls.check1 = whiteLight ? 1 : 0;
        d->fieldPath = path;
    }
    double evaluations() const {
        const double side = 200 / controls.slider1 + 1;
        return side * side * d->S.KIST;
    }
};

void reportEvaluations(benchmark::State& state, const Scene& scene, double perRun) {
    state.counters["sources"] = scene.d->S.KIST;
    state.counters["evals"] = perRun;
    state.counters["time_per_eval"] = benchmark::Counter(
        perRun, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// False, with the benchmark skipped, when the implementation named is not on this processor.
bool kernelsHere(benchmark::State& state, const char* kernels) {
    if (!kernels || field::findKernels(kernels)) return true;
    state.SkipWithError((std::string(kernels) + " не на этом процессоре").c_str());
    return false;
}

void calcField(benchmark::State& state, FieldPath path, int step, const char* kernels = nullptr) {
    if (!kernelsHere(state, kernels)) return;
    Scene scene(step, path, false, kernels);
    for (auto _ : state) {
        // An intensity no computation leaves: the same field asked for again would be the
        // last one's, without computing.
        scene.d->S.SCR(0, 0, 2) = -1;
        scene.d->CALC_FIELD();
        benchmark::DoNotOptimize(scene.d->S.TOTAL_MS);
    }
    reportEvaluations(state, scene, scene.evaluations());
    if (path != FieldPath::Reference) {
        const field::FieldStats& stats = scene.d->fieldStats();
        state.counters["redone_steps"] = static_cast<double>(stats.recomputed);
        state.counters["threads"] = stats.threads;
        state.counters["libm_points"] = static_cast<double>(stats.libm);
        state.SetLabel(stats.kernels ? stats.kernels : "");
    }
}

int stepArg(const benchmark::State& state) { return static_cast<int>(state.range(0)); }
void BM_CalcField(benchmark::State& state) { calcField(state, FieldPath::Fast, stepArg(state)); }
void BM_CalcField_Portable(benchmark::State& state) {
    calcField(state, FieldPath::Fast, stepArg(state), "portable");
}
void BM_CalcField_Reference(benchmark::State& state) {
    calcField(state, FieldPath::Reference, stepArg(state));
}
BENCHMARK(BM_CalcField)->Arg(1)->Arg(10)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalcField_Portable)->Arg(1)->Arg(10)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalcField_Reference)->Arg(1)->Arg(10)->UseRealTime()->Unit(benchmark::kMillisecond);

// The fast path at step 1 on a given number of threads: time per evaluation on one core, and
// the scaling from 1 to all of them.
void BM_CalcField_Threads(benchmark::State& state) {
    const parallel::ThreadLimit limit(static_cast<int>(state.range(0)));
    calcField(state, FieldPath::Fast, 1);
}
// 1 to the machine's number of cores.
void eachThreadCount(benchmark::internal::Benchmark* b) {
    for (int threads = 1; threads <= parallel::maxThreads(); ++threads) b->Arg(threads);
}
BENCHMARK(BM_CalcField_Threads)
    ->Apply(eachThreadCount)
    ->ArgName("threads")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// How a white-light run meets its event points: a handler at every one (as a dragged slider
// brings one at every step: the state is settled for it each time), or none at all (a click on
// «Старт» and a wait).
enum class Events { HandlerAtEach, None };

// A whole white-light START_RUN without a window: 59 computations, the colour sums and the
// colour painter.
void whiteLightRun(benchmark::State& state, FieldPath path, double shortestGap = 0,
                   const char* kernels = nullptr, Events events = Events::HandlerAtEach) {
    if (!kernelsHere(state, kernels)) return;
    Scene scene(shortestGap > 0 ? 1 : static_cast<int>(state.range(0)), path, true, kernels);
    if (shortestGap > 0) scene.d->shortestGap = shortestGap;
    // The longest time between two event points, or from the start to the first.
    auto last = std::chrono::steady_clock::now();
    double longestGap = 0;
    scene.controls.onEventPoint = [&] {
        const auto now = std::chrono::steady_clock::now();
        longestGap = std::max(longestGap, std::chrono::duration<double>(now - last).count());
        last = now;
    };
    if (events == Events::HandlerAtEach) {
        scene.controls.onDoEvents = [] {};
    } else {
        scene.controls.eventsWaiting = [] { return false; };
    }
    for (auto _ : state) {
        last = std::chrono::steady_clock::now();
        scene.d->START_RUN();
        benchmark::DoNotOptimize(scene.d->Pic2.pixels().data());
    }
    reportEvaluations(state, scene, 59 * scene.evaluations());
    state.counters["longest_gap_ms"] = 1000 * longestGap;
    // Per run: the steps of blocks redone with the C library at a point and source, the steps
    // taken from blocks, the blocks computed and those of them that went on from the rotation of
    // the block before (the others start with accurate sines and cosines); the longest time a
    // block took.
    const field::WhiteLightStats& stats = scene.d->whiteLightStats();
    const double runs = static_cast<double>(state.iterations());
    state.counters["redone_steps"] = static_cast<double>(stats.recomputed) / runs;
    state.counters["steps_ahead"] = static_cast<double>(stats.stepsAhead) / runs;
    state.counters["blocks"] = static_cast<double>(stats.blocks) / runs;
    state.counters["resumed"] = static_cast<double>(stats.resumedBlocks) / runs;
    state.counters["longest_block_ms"] = 1000 * stats.longestBlockSeconds;
    state.SetLabel(stats.kernels ? stats.kernels : "");
}
void BM_WhiteLightRun(benchmark::State& state) { whiteLightRun(state, FieldPath::Fast); }
// The same run with no handler at any event point: the state is settled once per block.
void BM_WhiteLightRun_Undisturbed(benchmark::State& state) {
    whiteLightRun(state, FieldPath::Fast, 0, nullptr, Events::None);
}
// Blocks of 2, 4, 8, 16 and 28 steps whatever they take, as the tests size them: the kernels'
// own time, which the machine's load changes less than it changes the blocks' sizes.
void BM_WhiteLightRun_Doubling(benchmark::State& state) {
    whiteLightRun(state, FieldPath::Fast, 1e9, state.range(0) != 0 ? "portable" : nullptr);
}
void BM_WhiteLightRun_Reference(benchmark::State& state) {
    whiteLightRun(state, FieldPath::Reference);
}
void BM_WhiteLightRun_Portable(benchmark::State& state) {
    whiteLightRun(state, FieldPath::Fast, 0, "portable");
}
// The same run held to one thread: the time a single core needs.
void BM_WhiteLightRun_OneThread(benchmark::State& state) {
    const parallel::ThreadLimit limit(1);
    whiteLightRun(state, FieldPath::Fast);
}
BENCHMARK(BM_WhiteLightRun)->Arg(1)->Arg(10)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WhiteLightRun_Undisturbed)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WhiteLightRun_Portable)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WhiteLightRun_Doubling)
    ->ArgName("portable")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WhiteLightRun_OneThread)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WhiteLightRun_Reference)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// A slider dragged on a slow machine: every event point of a white-light run starts another
// white-light run, 50 deep. Each run but the innermost ends after its first step and paints;
// the innermost runs all 59 steps.
void BM_WhiteLightBurst(benchmark::State& state) {
    Scene scene(1, FieldPath::Fast, true);
    int depth = 0;
    scene.controls.onDoEvents = [&] {
        if (depth == 49) return;
        ++depth;
        scene.d->START_RUN();
        --depth;
    };
    for (auto _ : state) {
        scene.d->START_RUN();
        benchmark::DoNotOptimize(scene.d->Pic2.pixels().data());
    }
    reportEvaluations(state, scene, (49 + 59) * scene.evaluations());
    state.SetLabel(scene.d->kernels->name);
}
BENCHMARK(BM_WhiteLightBurst)->UseRealTime()->Unit(benchmark::kMillisecond);

// One white-light block of K steps on the whole grid at step 1, the kernel alone (no run, so no
// gap bounds its size), of the implementation named, where the processor has it.
void stepsBlock(benchmark::State& state, const char* name) {
    if (!kernelsHere(state, name)) return;
    const field::Kernels& kernels = *field::findKernels(name);
    const KernelScene scene;
    const std::size_t groups = (scene.points + 3) / 4;
    field::StepsJob job;
    scene.into(job);
    job.steps = static_cast<int>(state.range(0));
    for (int k = 0; k < job.steps; ++k) job.T[k] = (90 + k) * 0.01;  // the texts "90", "91", ...
    field::prepareSteps(job);
    std::vector<float> intensity(4 * groups * job.steps);
    job.intensity = intensity.data();
    job.stride = 4 * groups;
    field::FieldTally tally;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kernels.stepsBlock(job, 0, groups, tally, nullptr));
        benchmark::ClobberMemory();
    }
    state.counters["evals"] = static_cast<double>(scene.points) * job.count * job.steps;
}
void BM_StepsBlock_Portable(benchmark::State& state) { stepsBlock(state, "portable"); }
void BM_StepsBlock_Avx2(benchmark::State& state) { stepsBlock(state, "avx2"); }
void BM_StepsBlock_Avx512(benchmark::State& state) { stepsBlock(state, "avx512"); }
BENCHMARK(BM_StepsBlock_Portable)->Arg(2)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepsBlock_Avx2)->Arg(2)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepsBlock_Avx512)->Arg(2)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace diffraction

// The implementation is chosen before anything is measured: a name that this processor lacks
// stops the program rather than measure another.
int main(int argc, char** argv) {
    try {
        diffraction::field::defaultKernels();
    } catch (const diffraction::Error& e) {
        std::fprintf(stderr, "field_bench: %s\n", e.what());
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
