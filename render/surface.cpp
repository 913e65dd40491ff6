#include "render/surface.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace diffraction {

Colour RGB(std::int32_t red, std::int32_t green, std::int32_t blue) {
    const auto channel = [](std::int32_t v) { return static_cast<Colour>(std::clamp(v, 0, 255)); };
    return channel(red) | channel(green) << 8 | channel(blue) << 16;
}

Surface::Surface() : pixels_(kSize * kSize, kBackground) {}

void Surface::Cls() { std::fill(pixels_.begin(), pixels_.end(), kBackground); }

void Surface::SetPixel(int x, int y, Colour colour) {
    if (x < 0 || y < 0 || x >= kSize || y >= kSize) return;
    pixels_[static_cast<std::size_t>(y) * kSize + x] = colour;
}

Colour Surface::Point(int x, int y) const {
    if (x < 0 || y < 0 || x >= kSize || y >= kSize) return kBackground;
    return pixels_[static_cast<std::size_t>(y) * kSize + x];
}

void Surface::Line(int x1, int y1, int x2, int y2) {
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    if (FillStyle == 0)
        for (int y = top + 1; y < bottom; ++y)
            for (int x = left + 1; x < right; ++x) SetPixel(x, y, FillColor);
    for (int x = left; x <= right; ++x) {
        SetPixel(x, top, kBlack);
        SetPixel(x, bottom, kBlack);
    }
    for (int y = top; y <= bottom; ++y) {
        SetPixel(left, y, kBlack);
        SetPixel(right, y, kBlack);
    }
}

void Surface::Circle(int cx, int cy, int radius, Colour colour) {
    // A pixel belongs to the disc when its centre lies within radius + 1/2 of the centre.
    const int limit = radius * radius + radius;
    const auto inside = [&](int dx, int dy) { return dx * dx + dy * dy <= limit; };
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            if (!inside(dx, dy)) continue;
            const bool edge = !inside(dx - 1, dy) || !inside(dx + 1, dy) || !inside(dx, dy - 1) ||
                              !inside(dx, dy + 1);
            if (edge)
                SetPixel(cx + dx, cy + dy, colour);
            else if (FillStyle == 0)
                SetPixel(cx + dx, cy + dy, FillColor);
        }
}

void Surface::Refresh() {
    if (onRefresh) onRefresh();
}

void StretchBlt(Surface& dst, int dx, int dy, int dw, int dh, const Surface& src, int sx, int sy,
                int sw, int sh) {
    if (dw <= 0 || dh <= 0) return;
    // Each destination column's source column, found once for all the rows.
    std::vector<int> from(static_cast<std::size_t>(dw));
    for (int i = 0; i < dw; ++i) from[i] = sx + i * sw / dw;
    for (int j = 0; j < dh; ++j) {
        const int y = sy + j * sh / dh;
        for (int i = 0; i < dw; ++i) dst.SetPixel(dx + i, dy + j, src.Point(from[i], y));
    }
}

void PlaneFrame(Surface& s, int XC) {
    s.FillStyle = 1;
    s.Line(XC, 30, XC + 200, 230);
    s.FillStyle = 0;
}

}  // namespace diffraction
