#include "kernels/piece_carries.h"

#include <algorithm>

namespace diffraction::field::piece {

bool Carries::compute(const Kernels& kernels, StepsJob& job, std::size_t first, std::size_t groups,
                      Chain chain, FieldTally& tally) {
    // Only this block's pieces and the one it goes on from can still be gone on from.
    std::erase_if(kept_, [&](const Kept& k) {
        return k.block != chain.block && (!job.resume || k.block != chain.goesOnFrom);
    });
    const auto same = [&](const Kept& k) {
        return k.block == chain.goesOnFrom && k.first == first && k.groups == groups &&
               k.count == job.count;
    };
    auto from = job.resume ? std::find_if(kept_.begin(), kept_.end(), same) : kept_.end();
    job.resume = from != kept_.end();
    job.carry = job.resume ? from->carry.data() : nullptr;
    if (!prepareSteps(job)) {
        if (!job.resume) return false;
        job.resume = false;  // beyond what the argument covers from that start
        job.carry = nullptr;
        if (!prepareSteps(job)) return false;
    }
    // The rotation this piece leaves: in place of the one it goes on from, else in a new entry.
    Kept* to = nullptr;
    if (job.resume) {
        to = &*from;
    } else if (job.count <= kCarriedSources) {
        to = &kept_.emplace_back();
        to->carry.resize(8 * groups * static_cast<std::size_t>(job.count));
        job.carry = to->carry.data();
    }
    const bool ok = kernels.stepsBlock(job, 0, groups, tally, nullptr);
    if (to && ok) {
        to->first = first;
        to->groups = groups;
        to->count = job.count;
        to->block = chain.block;
    } else if (to) {
        kept_.erase(kept_.begin() + (to - kept_.data()));
    }
    return ok;
}

}  // namespace diffraction::field::piece
