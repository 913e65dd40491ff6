// Without threads: every piece in order on the calling thread.
#include "parallel/parallel.h"

namespace diffraction::parallel {

int maxThreads() { return 1; }

ThreadLimit::ThreadLimit(int) : saved_(1) {}
ThreadLimit::~ThreadLimit() = default;

namespace detail {
void forEach(std::size_t n, void (*call)(void*, std::size_t), void* body) {
    for (std::size_t i = 0; i < n; ++i) call(body, i);
}
}  // namespace detail

}  // namespace diffraction::parallel
