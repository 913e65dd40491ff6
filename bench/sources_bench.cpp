// A white-light run for the experiments a lesson builds: the 9-source grating, the slit of 21,
// 60 sources, against the setup's random 30. The cost per source (time_per_eval: per point,
// source and step) must not grow with the sources. Run:
//   build-test/bench/sources_bench --benchmark_repetitions=5
//   --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

#include "core/diffraction.h"
#include "core/source_plane.h"
#include "core/work_space.h"
#include "kernels/kernels.h"
#include "support/fake_controls.h"

namespace diffraction {
namespace {

enum Set { Random30, Grating9, Slit21, Sources60 };

SourceList sourcesOf(Set set) {
    if (set == Grating9) return presets()[6].sources;
    if (set == Slit21) return presets()[7].sources;
    std::mt19937 random(7);  // 60 distinct grid points, as the identity tests draw them
    SourceList list;
    while (list.size() < 60) {
        const Point p{20 + 2 * static_cast<int>(random() % 81),
                      20 + 2 * static_cast<int>(random() % 81)};
        if (std::find(list.begin(), list.end(), p) == list.end()) list.push_back(p);
    }
    return ordered(list);
}

// `kernels`: an implementation by name, or null for the program's choice (DIFFRACTION_KERNELS).
void whiteLight(benchmark::State& state, const char* kernels) {
    if (kernels && !field::findKernels(kernels)) {
        state.SkipWithError((std::string(kernels) + " не на этом процессоре").c_str());
        return;
    }
    const Set set = static_cast<Set>(state.range(0));
    FakeControls controls;
    Diffraction d(controls);
    d.dataFolders = {DIFFRACTION_SOURCE_DIR "/data"};
    d.LOAD_RAD();
    if (set == Random30)
        d.SETUP_SCENE();
    else
        d.SETUP_SCENE(sourcesOf(set));
    controls.slider1 = static_cast<int>(state.range(1));
    controls.check1 = 1;
    if (kernels) d.kernels = field::findKernels(kernels);
    for (auto _ : state) {
        d.START_RUN();
        benchmark::DoNotOptimize(d.Pic2.pixels().data());
    }
    const double side = 200 / controls.slider1 + 1;
    const double evaluations = 59 * side * side * d.S.KIST;
    state.counters["sources"] = d.S.KIST;
    state.counters["time_per_eval"] = benchmark::Counter(
        evaluations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    const field::WhiteLightStats& stats = d.whiteLightStats();
    const double runs = static_cast<double>(state.iterations());
    state.counters["blocks"] = static_cast<double>(stats.blocks) / runs;
    state.counters["resumed"] = static_cast<double>(stats.resumedBlocks) / runs;
}

void BM_WhiteLight(benchmark::State& state) { whiteLight(state, nullptr); }
void BM_WhiteLight_Portable(benchmark::State& state) { whiteLight(state, "portable"); }

// Sets: 0 the random 30, 1 the grating of 9, 2 the slit of 21, 3 sixty; the drawing step 1.
void sets(benchmark::internal::Benchmark* b) {
    b->ArgNames({"set", "step"});
    for (int set : {Random30, Grating9, Slit21, Sources60}) b->Args({set, 1});
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_WhiteLight)->Apply(sets);
BENCHMARK(BM_WhiteLight_Portable)->Apply(sets);

}  // namespace
}  // namespace diffraction

BENCHMARK_MAIN();
