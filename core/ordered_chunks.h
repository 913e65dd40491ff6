// Chunks of a computation handed to the team, with their results taken in the chunks' order on
// the calling thread while the rest still run: what the field computations use for sums whose
// order matters.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

#include "parallel/parallel.h"

namespace diffraction::field {

class OrderedChunks {
public:
    // work(i) for every chunk i < n on the team; inOrder(i) on the calling thread for i = 0, 1,
    // …, n − 1, each once chunks 0 to i are finished. All are done when it returns.
    template <class Work, class InOrder>
    void run(std::size_t n, Work&& work, InOrder&& inOrder) {
        reserve(n);
        const std::uint32_t finished = ++generation_;
        std::size_t taken = 0;
        auto takeFinished = [&] {
            for (; taken < n && done_[taken].load(std::memory_order_acquire) == finished; ++taken)
                inOrder(taken);
        };
        const std::thread::id caller = std::this_thread::get_id();
        parallel::forEach(n, [&](std::size_t i) {
            work(i);
            done_[i].store(finished, std::memory_order_release);
            if (std::this_thread::get_id() == caller) takeFinished();
        });
        takeFinished();
    }

private:
    void reserve(std::size_t n) {
        if (n <= capacity_) return;
        done_.reset(new std::atomic<std::uint32_t>[n] {});
        capacity_ = n;
        generation_ = 0;
    }
    // Chunk i of the current run is finished when done_[i] == generation_.
    std::unique_ptr<std::atomic<std::uint32_t>[]> done_;
    std::size_t capacity_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace diffraction::field
