// The team is oneTBB's: its threads steal pieces from each other and sleep when there are none,
// which keeps a computation near its idle speed beside other busy programs.
#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "parallel/parallel.h"

namespace diffraction::parallel {

namespace {

std::mutex limitMutex;
std::unique_ptr<tbb::global_control> limitControl;
int limitThreads = 0;  // 0: none

void setLimit(int threads) {
    limitControl.reset();
    limitThreads = threads;
    if (threads > 0)
        limitControl = std::make_unique<tbb::global_control>(
            tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(threads));
}

// DIFFRACTION_THREADS=N, a whole number from 1 to 1024, holds every team to N threads; any other
// value is ignored.
void limitFromEnvironment() {
    static std::once_flag once;
    std::call_once(once, [] {
        const char* text = std::getenv("DIFFRACTION_THREADS");
        if (text == nullptr) return;
        int threads = 0;
        const char* end = text + std::strlen(text);
        const auto r = std::from_chars(text, end, threads);
        if (r.ec == std::errc() && r.ptr == end && threads >= 1 && threads <= 1024) {
            std::lock_guard lock(limitMutex);
            setLimit(threads);
        }
    });
}

}  // namespace

int maxThreads() {
    limitFromEnvironment();
    const int cores = tbb::this_task_arena::max_concurrency();
    std::lock_guard lock(limitMutex);
    return limitThreads > 0 ? std::min(cores, limitThreads) : cores;
}

ThreadLimit::ThreadLimit(int threads) {
    limitFromEnvironment();
    std::lock_guard lock(limitMutex);
    saved_ = limitThreads;
    setLimit(std::max(threads, 1));
}

ThreadLimit::~ThreadLimit() {
    std::lock_guard lock(limitMutex);
    setLimit(saved_);
}

namespace detail {

void forEach(std::size_t n, void (*call)(void*, std::size_t), void* body) {
    limitFromEnvironment();
    if (n == 1) {
        call(body, 0);
        return;
    }
    tbb::parallel_for(
        tbb::blocked_range<std::size_t>(0, n, 1),
        [&](const tbb::blocked_range<std::size_t>& r) {
            for (std::size_t i = r.begin(); i != r.end(); ++i) call(body, i);
        },
        tbb::simple_partitioner());
}

}  // namespace detail

}  // namespace diffraction::parallel
