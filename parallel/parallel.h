// The one place that knows how work is spread over threads. The field computations hand out
// pieces one at a time to a team of threads that the calling thread joins; threads that wait
// sleep after a short spin, so that a thread that another program holds back delays the others
// by about one piece and its piece can move to a free core. Built without threads (a browser
// page), the pieces run in order on the calling thread, with the same results.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace diffraction::parallel {

// How many threads a computation may use now: the cores this process may run on, or fewer when
// DIFFRACTION_THREADS (for tests and measurements) or a ThreadLimit says so; 1 without threads.
int maxThreads();

// Holds the team to `threads` threads while it lives, replacing any limit set before; for tests
// and benchmarks. Without threads it changes nothing.
class ThreadLimit {
public:
    explicit ThreadLimit(int threads);
    ~ThreadLimit();
    ThreadLimit(const ThreadLimit&) = delete;
    ThreadLimit& operator=(const ThreadLimit&) = delete;

private:
    [[maybe_unused]] int saved_;  // the limit before, unused without threads
};

namespace detail {
void forEach(std::size_t n, void (*call)(void*, std::size_t), void* body);
}

// body(i) for every i in [0, n), each i one piece, in any order and on any thread of the team;
// returns when all are done. An exception from a piece is rethrown here.
template <class Body>
void forEach(std::size_t n, Body&& body) {
    using B = std::remove_reference_t<Body>;
    detail::forEach(
        n, [](void* b, std::size_t i) { (*static_cast<B*>(b))(i); },
        const_cast<void*>(static_cast<const void*>(&body)));
}

}  // namespace diffraction::parallel
