#include "core/source_plane.h"

#include <algorithm>
#include <cmath>

#include "state/checked.h"

namespace diffraction {

namespace {

// A pixel belongs to a drawn disc of radius 3 when its centre lies within 3 + 1/2 of the
// disc's centre (Surface::Circle): dx^2 + dy^2 <= 3 * 3 + 3.
constexpr int kDiscLimit = 3 * 3 + 3;

int nearestGridLine(int v) {
    const int r = 2 * roundTo<int>(v / 2.0);  // ties to even: 21 gives 20, 23 gives 24
    return std::clamp(r, kGridLow, kGridHigh);
}

SourceList line(int count, int first, int spacing) {
    SourceList list;
    for (int k = 0; k < count; ++k) list.push_back({first + k * spacing, 100});
    return list;
}

SourceList joined(SourceList a, const SourceList& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

bool onGrid(Point p) {
    return p.x >= kGridLow && p.x <= kGridHigh && p.y >= kGridLow && p.y <= kGridHigh &&
           p.x % 2 == 0 && p.y % 2 == 0;
}

SourceList sourcesOf(const State& S) {
    SourceList list;
    for (int n = 1; n <= S.KIST; ++n)
        list.push_back({static_cast<int>(S.IST(n, 1)), static_cast<int>(S.IST(n, 2))});
    return list;
}

std::optional<Point> clickedPoint(int px, int py, const SourceList& now) {
    const int x = px - kPlaneLeft, y = py - kPlaneTop;
    const Point* nearest = nullptr;
    int best = kDiscLimit + 1;
    for (const Point& p : now) {
        const int d = (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y);
        if (d < best) {
            best = d;
            nearest = &p;
        }
    }
    if (nearest) return *nearest;
    if (x < kGridLow - 1 || x > kGridHigh + 1 || y < kGridLow - 1 || y > kGridHigh + 1)
        return std::nullopt;
    return Point{nearestGridLine(x), nearestGridLine(y)};
}

SourceList ordered(SourceList sources) {
    std::sort(sources.begin(), sources.end(),
              [](Point a, Point b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    return sources;
}

SourceList toggled(const SourceList& now, Point p, bool* refused) {
    if (refused) *refused = false;
    SourceList list = now;
    if (const auto at = std::find(list.begin(), list.end(), p); at != list.end()) {
        list.erase(at);
        return list;
    }
    if (static_cast<int>(list.size()) >= kMaxSources) {
        if (refused) *refused = true;
        return list;
    }
    list.push_back(p);
    return ordered(std::move(list));
}

std::string tooManySourcesMessage() {
    return "Источников уже 60, больше нельзя: уберите один, чтобы поставить новый.";
}

std::string noPictureMessage() {
    return "Сохранять пока нечего: на экране нет картины — нажмите «Старт».";
}

void SourceCursor::move(int dx, int dy) {
    at.x = std::clamp(at.x + 2 * dx, kGridLow, kGridHigh);
    at.y = std::clamp(at.y + 2 * dy, kGridLow, kGridHigh);
}

void SourceCursor::moveTo(int px, int py) {
    at = {nearestGridLine(px - kPlaneLeft), nearestGridLine(py - kPlaneTop)};
}

std::string cursorWords(Point at, const SourceList& sources) {
    const bool taken = std::find(sources.begin(), sources.end(), at) != sources.end();
    return "курсор: " + std::to_string(at.x) + ", " + std::to_string(at.y) +
           (taken ? ", источник" : ", пусто");
}

CursorSquare cursorSquare(Point p) { return {kPlaneLeft + p.x - 5, kPlaneTop + p.y - 5, 11}; }

const std::vector<Preset>& presets() {
    // Rows and pairs on y = 100, symmetric about x = 100; the ring of radius 40 at its nearest
    // grid points.
    static const std::vector<Preset> list = {
        {"Один источник", {{100, 100}}},
        {"Два источника, 20", line(2, 90, 20)},
        {"Два источника, 40", line(2, 80, 40)},
        {"Два источника, 80", line(2, 60, 80)},
        {"Решётка: 3 через 20", line(3, 80, 20)},
        {"Решётка: 5 через 20", line(5, 60, 20)},
        {"Решётка: 9 через 20", line(9, 20, 20)},
        {"Щель", line(21, 80, 2)},
        {"Две щели", joined(line(11, 70, 2), line(11, 110, 2))},
        {"Кольцо", ordered({{140, 100},
                            {134, 120},
                            {120, 134},
                            {100, 140},
                            {80, 134},
                            {66, 120},
                            {60, 100},
                            {66, 80},
                            {80, 66},
                            {100, 60},
                            {120, 66},
                            {134, 80}})},
        {"Случайно", {}, true},
        {"Убрать все", {}},
    };
    return list;
}

}  // namespace diffraction
