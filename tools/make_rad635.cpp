// make_rad635: writes RAD635.DAT, the spectral-to-RGB table used to colour
// diffraction / interference images.
//
// The table has 635 lines "R G B", one per frequency step
//     f_k = 450 + (k - 1) * 290 / 635  THz,  k = 1..635,
// i.e. wavelengths from about 666 nm (k = 1) down to 405 nm (k = 635).
//
// Each row is the colour of monochromatic light of that wavelength:
//   1. CIE 1931 2-degree colour matching functions from the multi-lobe
//      piecewise-Gaussian fit of Wyman, Sloan & Shirley (2013),
//   2. XYZ -> linear sRGB (D65 matrix), negative components clipped to 0,
//   3. each channel scaled by its own factor and rounded (half to even) so
//      that a white-light run of the program (58 rows, see whiteLevel) comes
//      out grey at level 128 in all three channels.
//
// Usage: make_rad635 <output path>
// Prints the three verified levels; exits non-zero if the balance fails.

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "state/grid.h"

namespace {

using diffraction::gridSide;
using diffraction::kGridLast;

constexpr int kRows = 635;
constexpr int kMaxValue = 32767;
constexpr int kTargetLevel = 128;

// Piecewise Gaussian: sigma1 left of the mean, sigma2 right of it.
double lobe(double lambda, double mu, double sigma1, double sigma2) {
    const double t = (lambda - mu) / (lambda < mu ? sigma1 : sigma2);
    return std::exp(-0.5 * t * t);
}

// CIE 1931 colour matching functions, multi-lobe fit (Wyman, Sloan, Shirley 2013).
double xBar(double l) {
    return 1.056 * lobe(l, 599.8, 37.9, 31.0) + 0.362 * lobe(l, 442.0, 16.0, 26.7) -
           0.065 * lobe(l, 501.1, 20.4, 26.2);
}
double yBar(double l) {
    return 0.821 * lobe(l, 568.8, 46.9, 40.5) + 0.286 * lobe(l, 530.9, 16.3, 31.1);
}
double zBar(double l) {
    return 1.217 * lobe(l, 437.0, 11.8, 36.0) + 0.681 * lobe(l, 459.0, 26.0, 13.8);
}

using Table = std::vector<std::array<int, 3>>;

// Row (1-based) that the program reads for frequency F (THz).
int rowFor(float f) {
    return static_cast<int>(std::nearbyint((double(f) - 450) * (635.0 / 290.0) + 1));
}

// The 58 rows a white-light run reads: F = 450, 455, ..., 735.
std::vector<int> usedRows() {
    std::vector<int> rows;
    for (int i = 0; i < 58; ++i) rows.push_back(rowFor(450.0f + 5.0f * static_cast<float>(i)));
    return rows;
}

// Grey level the program computes for channel c in a white-light run,
// replicating its float/double arithmetic step by step.
long whiteLevel(const Table& rad, int c) {
    const float yRad = static_cast<float>(2.0 / 10000.0);
    const float intensity = 1.0f;
    float col = 0.0f;
    for (int i = 0; i <= 58; ++i) {  // F = 450 .. 740; 740 -> row 636 (absent)
        const float f = 450.0f + 5.0f * static_cast<float>(i);
        const int row = rowFor(f);
        const float value = (row >= 1 && row <= kRows) ? static_cast<float>(rad[row - 1][c]) : 0.0f;
        col = static_cast<float>(double(intensity) * double(yRad) * double(value) + double(col));
    }
    float tot = 0.0f;
    for (int i = 0; i < gridSide(1) * gridSide(1); ++i) tot = static_cast<float>(double(tot) + 1.0);
    const float totalMs =
        static_cast<float>(double(1 * 1) * double(tot) / (double(kGridLast) * kGridLast));
    const float ms = static_cast<float>(50 * 0.01 * 256.0 / double(totalMs));
    return std::lround(std::nearbyint(double(col) * double(ms)));
}

// Multiplier the sum of the used rows must have so that the level is exactly 128.
double targetUsedSum() {
    float tot = 0.0f;
    for (int i = 0; i < gridSide(1) * gridSide(1); ++i) tot = static_cast<float>(double(tot) + 1.0);
    const float totalMs =
        static_cast<float>(double(1 * 1) * double(tot) / (double(kGridLast) * kGridLast));
    const float ms = static_cast<float>(50 * 0.01 * 256.0 / double(totalMs));
    const float yRad = static_cast<float>(2.0 / 10000.0);
    return kTargetLevel / (double(ms) * double(yRad));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_rad635 <output path>\n");
        return 2;
    }

    // Linear sRGB of each spectral row, negatives clipped.
    std::vector<std::array<double, 3>> lin(kRows);
    for (int k = 1; k <= kRows; ++k) {
        const double f = 450.0 + double(k - 1) * 290.0 / 635.0;  // THz
        const double lambda = 299792.458 / f;                    // nm
        const double X = xBar(lambda), Y = yBar(lambda), Z = zBar(lambda);
        const double r = 3.2404542 * X - 1.5371385 * Y - 0.4985314 * Z;
        const double g = -0.9692660 * X + 1.8760108 * Y + 0.0415560 * Z;
        const double b = 0.0556434 * X - 0.2040259 * Y + 1.0572252 * Z;
        lin[k - 1] = {r > 0 ? r : 0.0, g > 0 ? g : 0.0, b > 0 ? b : 0.0};
    }

    const std::vector<int> used = usedRows();
    const double target = targetUsedSum();
    const char* names = "RGB";
    Table rad(kRows);
    std::array<double, 3> scale{};
    std::array<long, 3> level{};

    for (int c = 0; c < 3; ++c) {
        double usedSum = 0.0;
        for (int row : used) usedSum += lin[row - 1][c];
        scale[c] = target / usedSum;
        for (int k = 0; k < kRows; ++k)
            rad[k][c] = static_cast<int>(std::nearbyint(lin[k][c] * scale[c]));

        level[c] = whiteLevel(rad, c);
        if (level[c] != kTargetLevel) {
            // Nudge the largest used entry by one to fix the rounding.
            int peak = used.front();
            for (int row : used)
                if (rad[row - 1][c] > rad[peak - 1][c]) peak = row;
            rad[peak - 1][c] += (level[c] < kTargetLevel) ? 1 : -1;
            level[c] = whiteLevel(rad, c);
        }
        if (level[c] != kTargetLevel) {
            std::fprintf(stderr, "make_rad635: channel %c balances to %ld, not %d\n", names[c],
                         level[c], kTargetLevel);
            return 1;
        }
    }

    std::string text;
    for (const auto& row : rad) {
        for (int c = 0; c < 3; ++c) {
            if (row[c] < 0 || row[c] > kMaxValue) {
                std::fprintf(stderr, "make_rad635: value %d out of range\n", row[c]);
                return 1;
            }
            char buf[16];
            const auto res = std::to_chars(buf, buf + sizeof buf, row[c]);
            text.append(buf, res.ptr);
            text.push_back(c < 2 ? ' ' : '\n');
        }
    }

    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::fprintf(stderr, "make_rad635: cannot open %s\n", argv[1]);
        return 1;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (std::fclose(out) != 0 || !ok) {
        std::fprintf(stderr, "make_rad635: write to %s failed\n", argv[1]);
        return 1;
    }

    std::printf("scale factors: R %.6f G %.6f B %.6f\n", scale[0], scale[1], scale[2]);
    std::printf("white levels: R %ld G %ld B %ld\n", level[0], level[1], level[2]);
    return 0;
}
