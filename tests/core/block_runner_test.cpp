// White light through a runner that computes the blocks' kernels elsewhere, as the page's
// workers do: in pieces, each with copies of its own points and intensities of its own, in any
// order, going on from the rotation a piece of the same groups left in the block before where it
// can. The same bits as on the program's own threads, errors included; what the runner cannot
// take or finds not finite is computed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/block_runner.h"
#include "core/diffraction.h"
#include "core/white_light.h"
#include "kernels/kernels.h"
#include "kernels/piece_carries.h"
#include "kernels/steps_job_header.h"
#include "support/same_state.h"
#include "support/scene_fixture.h"

namespace diffraction {
namespace {

using Outcome = field::BlockRunner::Outcome;

// Three pieces, the last first, each with its own points and intensities, computed when the
// block is awaited: as late as the program lets a runner write them. Each keeps the rotation it
// leaves, as a worker does; `shifting` splits every block at other boundaries, so that no piece
// finds the rotation of its groups and each starts accurately.
class PieceRunner : public field::BlockRunner {
public:
    Outcome answer = Outcome::Done;  // anything else: finish says so, nothing computed
    int declined = 0;                // blocks not started before `answer` holds
    int blocks = 0, abandoned = 0;
    std::function<void()> onStart;  // called when a block starts
    bool shifting = false;
    int resumedPieces = 0;  // pieces that went on from the rotation a piece left

    bool start(const field::StepsJob& job, std::size_t groups, field::piece::Chain chain) override {
        EXPECT_EQ(job.resume, chain.goesOnFrom != 0);
        EXPECT_EQ(job.carry, nullptr);
        EXPECT_GT(chain.block, chain_.block);
        chain_ = chain;
        EXPECT_FALSE(started_);
        if (declined > 0) {
            --declined;
            return false;
        }
        if (onStart) onStart();
        job_ = job;
        groups_ = groups;
        started_ = true;
        return true;
    }
    void abandon() override {
        EXPECT_TRUE(started_);
        started_ = false;
        ++abandoned;
    }
    Outcome finish(field::FieldTally& tally) override {
        EXPECT_TRUE(started_);
        started_ = false;
        if (answer != Outcome::Done) return answer;
        return compute(job_, groups_, tally);
    }

private:
    bool started_ = false;
    field::StepsJob job_;
    field::piece::Chain chain_;
    field::piece::Carries carries_;
    std::size_t groups_ = 0;

    Outcome compute(const field::StepsJob& job, std::size_t groups, field::FieldTally& tally) {
        ++blocks;
        const std::size_t kPieces = shifting ? 3 + blocks % 2 : 3;
        bool ok = true;
        for (std::size_t i = kPieces; i-- > 0;) {
            const std::size_t g0 = i * groups / kPieces, g1 = (i + 1) * groups / kPieces;
            if (g0 == g1) continue;
            const std::size_t width = 4 * (g1 - g0);
            std::vector<double> px(job.px + 4 * g0, job.px + 4 * g1);
            std::vector<double> py(job.py + 4 * g0, job.py + 4 * g1);
            std::vector<float> out(job.steps * width);
            std::vector<double> sx(job.sx, job.sx + job.count), sy(job.sy, job.sy + job.count);
            // A worker has none of the program's memory: the piece's numbers come to it in a
            // header, as the page's pool packs them.
            double header[field::piece::kSize];
            field::piece::pack(job, g1 - g0, header, chain_);
            header[field::piece::kPoints] =
                static_cast<double>(std::min(width, job.points - 4 * g0));
            field::StepsJob piece;
            field::piece::Chain chain;
            EXPECT_EQ(field::piece::unpack(header, piece, &chain), g1 - g0);
            piece.px = px.data();
            piece.py = py.data();
            piece.sx = sx.data();
            piece.sy = sy.data();
            piece.intensity = out.data();
            piece.stride = width;
            field::FieldTally t;
            ok = carries_.compute(*field::findKernels("portable"), piece, g0, g1 - g0, chain, t) &&
                 ok;
            resumedPieces += piece.resume ? 1 : 0;
            field::piece::packTally(t, header);
            t = field::piece::unpackTally(header);
            tally.recomputed += t.recomputed;
            tally.libm += t.libm;
            for (int k = 0; k < job.steps; ++k)
                std::copy(out.begin() + k * width, out.begin() + (k + 1) * width,
                          job.intensity + k * job.stride + 4 * g0);
        }
        return ok ? Outcome::Done : Outcome::NotFinite;
    }
};

// The program with the runner, one that takes no block (its blocks are then computed on the
// program's own threads, as the runner's run sizes them), or none.
enum class With { Runner, Decliner, None };

struct Program : SceneFixture {
    PieceRunner runner;
    std::string error;
    Program(With with, int step, int height, float far) {
        d->shortestGap = 1e9;  // blocks that double, however long they take
        d->SETUP_SCENE();
        usePath("portable");
        if (with == With::Decliner) runner.declined = 1 << 30;
        if (with != With::None) d->blockRunner = &runner;
        controls.slider1 = step;
        controls.sliderL = height;
        controls.check1 = 1;
        loadTable();
        if (far != 0) S.IST(3, 1) = far;  // a phase beyond every range, or not finite
    }
    void start() {
        try {
            d->START_RUN();
        } catch (const std::exception& e) {
            error = e.what();
        }
    }
};

struct Case {
    const char* name;
    Outcome answer;
    int step, height;
    float far;         // IST(3, 1) when not 0
    int declined = 0;  // blocks the runner does not take before it answers
    bool shifting = false;
};

TEST(BlockRunner, SameRunsAsOnTheProgramsThreads) {
    const Case cases[] = {
        {"in pieces", Outcome::Done, 1, 50, 0},
        {"in pieces, step 7, height 0", Outcome::Done, 7, 0, 0},
        {"in pieces, a source beyond the kernels' range", Outcome::Done, 3, 50, 1e7f},
        {"in pieces, a phase not finite", Outcome::Done, 3, 50, HUGE_VALF},
        {"never started", Outcome::Done, 3, 50, 0, 99},
        {"started, then unavailable", Outcome::Unavailable, 3, 50, 0},
        // The first two blocks are computed here. The third could go on from the rotation the
        // second left here; the runner gets it from an accurate start, and it counts as such.
        {"the first two blocks not taken, the rest in pieces", Outcome::Done, 3, 50, 0, 2},
        {"said not finite", Outcome::NotFinite, 3, 50, 0},
        {"in pieces at other boundaries in every block", Outcome::Done, 1, 50, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // `here` runs the blocks `there` runs, on the program's own threads; `alone`, without a
        // runner, starts with a single step.
        Program alone(With::None, c.step, c.height, c.far);
        Program here(With::Decliner, c.step, c.height, c.far);
        Program there(With::Runner, c.step, c.height, c.far);
        there.runner.answer = c.answer;
        there.runner.declined = c.declined;
        there.runner.shifting = c.shifting;
        alone.start();
        here.start();
        there.start();
        EXPECT_EQ(there.error, alone.error);
        EXPECT_EQ(here.error, alone.error);
        expectSameProgram(*alone.d, *there.d);
        expectSameProgram(*alone.d, *here.d);
        const field::WhiteLightStats& a = here.d->whiteLightStats();
        const field::WhiteLightStats& b = there.d->whiteLightStats();
        EXPECT_EQ(here.error.empty(), c.far < 1e30f) << here.error;
        if (c.answer == Outcome::NotFinite) {
            EXPECT_EQ(b.blocks, 0);
        } else {
            EXPECT_EQ(b.blocks, a.blocks);
            EXPECT_EQ(b.stepsSingle, a.stepsSingle);
            EXPECT_EQ(b.libm, a.libm);
            // A block computed elsewhere leaves its rotation with the runner's pieces, and the
            // next one goes on from it there as it would here; one computed here leaves none
            // there, and the runner's next one starts accurately. (A block that found a phase
            // not finite is computed, not kept.)
            if (there.runner.blocks > 0 && there.error.empty()) {
                EXPECT_EQ(there.runner.blocks, b.blocks - c.declined);
                if (c.declined == 0) {
                    EXPECT_EQ(b.resumedBlocks, a.resumedBlocks);
                }
                if (c.shifting) {
                    EXPECT_EQ(there.runner.resumedPieces, 0);
                } else if (a.resumedBlocks > 1) {
                    EXPECT_GT(there.runner.resumedPieces, 0);
                }
            }
            // Where every block went on as here, the guards and so the terms redone are the same.
            if (c.answer == Outcome::Unavailable || (c.declined == 0 && !c.shifting)) {
                EXPECT_EQ(b.recomputed, a.recomputed);
            }
        }
        // The run's first block is offered to the runner before its first step could raise.
        const bool computed =
            c.answer == Outcome::Done && c.declined < std::max<std::int64_t>(a.blocks, 1);
        EXPECT_EQ(there.runner.blocks > 0, computed);
    }
}

// The run's first block starts with its first step, 450 THz, and holds five steps; the next
// starts when its first step comes, at 475.
TEST(BlockRunner, TheFirstBlockStartsWithTheFirstStep) {
    Program there(With::Runner, 3, 50, 0);
    std::vector<float> startedAt;
    there.runner.onStart = [&] { startedAt.push_back(there.S.F); };
    there.start();
    EXPECT_EQ(there.error, "");
    ASSERT_GE(startedAt.size(), 2u);
    EXPECT_EQ(startedAt[0], 450);
    EXPECT_EQ(startedAt[1], 475);
    EXPECT_EQ(there.d->whiteLightStats().stepsSingle, 0);
}

// The colour sums made infinite while the runner computes a block (no handler can do it; a
// fault could): bringing them up to date for the steps taken before raises the error those steps
// raise, and the block is dropped, never awaited.
TEST(BlockRunner, ColourSumsThatRaiseDropTheBlockInFlight) {
    Program there(With::Runner, 3, 50, 0);
    int starts = 0;
    there.runner.onStart = [&] {
        if (++starts == 2) there.S.COL(0, 0, 2) = std::numeric_limits<float>::infinity();
    };
    there.start();
    EXPECT_EQ(there.error, "переполнение суммы цвета");
    EXPECT_EQ(there.runner.abandoned, 1);
    EXPECT_EQ(there.runner.blocks, 1);
}

}  // namespace
}  // namespace diffraction
