// The source plane as the user edits it: where a click or the keyboard cursor lands on the grid,
// what it does there, and the presets of the plane's menu. Both front ends place these; the
// operation that applies them is Diffraction::PLACE_SOURCES.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "state/state.h"

namespace diffraction {

// A source's place in the plane's own units: x and y even, 20..180.
struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};
using SourceList = std::vector<Point>;

inline constexpr int kMaxSources = 60;
inline constexpr int kGridLow = 20, kGridHigh = 180;
// The plane's origin in Pic1's picture: the frame's corner, XC = 30 across and 30 down.
inline constexpr int kPlaneLeft = 30, kPlaneTop = 30;

bool onGrid(Point p);

// The sources of IST, entries 1 to KIST, in its order.
SourceList sourcesOf(const State& S);

// What a click at pixel (px, py) of Pic1's picture (factor 1) does to the sources `now`: on a
// drawn disc it removes the nearest source (the first in the list among equally near ones); at
// x, y = px - 30, py - 30 within 19..181 it adds one at the nearest grid point (ties to even);
// elsewhere nothing. nullopt when nothing changes.
std::optional<Point> clickedPoint(int px, int py, const SourceList& now);
// The list after a toggle at `p`: without p if it holds it, else with it, in IST's order (by x,
// then y). A 61st source is not added: `refused` is set and the list comes back unchanged.
SourceList toggled(const SourceList& now, Point p, bool* refused);
// The list in IST's order.
SourceList ordered(SourceList sources);

// What the plane's line of status says when a 61st source is refused.
std::string tooManySourcesMessage();
// The status line for a screen plane saved before it shows a computed picture.
std::string noPictureMessage();

// The keyboard's cursor on the grid: the arrows move it a grid point (2 units), with Shift ten;
// it stays on 20..180; Space toggles the source under it.
struct SourceCursor {
    Point at{100, 100};
    void move(int dx, int dy);
    // To the grid point nearest a picture pixel of Pic1 (as a click there adds), kept on 20..180.
    void moveTo(int px, int py);
};
// Where the cursor stands, in words for a screen reader: "курсор: 102, 120, источник" or
// "курсор: 102, 120, пусто".
std::string cursorWords(Point at, const SourceList& sources);
// The square drawn around the cursor, in Pic1's picture pixels: left, top and side, just
// outside a disc.
struct CursorSquare {
    int left, top, side;
};
CursorSquare cursorSquare(Point p);

// The presets of the source plane's menu, in the menu's order.
struct Preset {
    const char* name;     // the menu's entry, in Russian
    SourceList sources;   // in IST's order
    bool random = false;  // «Случайно»: a new set from setup's generator instead
};
const std::vector<Preset>& presets();

}  // namespace diffraction
