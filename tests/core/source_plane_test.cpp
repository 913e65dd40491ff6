#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/source_plane.h"
#include "support/scenario.h"
#include "support/scene_fixture.h"

namespace diffraction {
namespace {

// A click at picture pixel (px, py): the plane's x, y are px - 30, py - 30.
TEST(SourcePlane, ClicksMapToTheGrid) {
    struct Row {
        const char* shows;
        int px, py;
        SourceList now;
        std::optional<Point> at;
    };
    const SourceList two = {{90, 100}, {110, 100}};
    const Row rows[] = {
        {"on a grid point", 130, 130, {}, Point{100, 100}},
        {"between points: ties to even halves", 30 + 21, 30 + 23, {}, Point{20, 24}},
        {"the first line a unit before it", 30 + 19, 30 + 19, {}, Point{20, 20}},
        {"the last line a unit after it", 30 + 181, 30 + 181, {}, Point{180, 180}},
        {"outside the grid, left", 30 + 18, 130, {}, std::nullopt},
        {"outside the grid, below", 130, 30 + 182, {}, std::nullopt},
        {"on the frame", 30, 30, {}, std::nullopt},
        {"outside the plane", 0, 263, {}, std::nullopt},
        {"on a disc's centre", 30 + 90, 130, two, Point{90, 100}},
        {"on a disc's edge", 30 + 93, 130 + 1, two, Point{90, 100}},
        {"just off a disc: an add", 30 + 93, 130 + 2, two, Point{92, 102}},
        {"on two discs: the nearer", 30 + 93, 130, {{90, 100}, {94, 100}}, Point{94, 100}},
        {"equally near two: the first listed",
         30 + 92,
         130,
         {{90, 100}, {94, 100}, {92, 102}},
         Point{90, 100}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shows);
        const std::optional<Point> at = clickedPoint(row.px, row.py, row.now);
        ASSERT_EQ(at.has_value(), row.at.has_value());
        if (at) {
            EXPECT_EQ(*at, *row.at) << at->x << "." << at->y;
        }
    }
}

TEST(SourcePlane, TogglingKeepsTheOrderAndRefusesThe61st) {
    bool refused = true;
    SourceList list = toggled({}, {100, 100}, &refused);
    EXPECT_FALSE(refused);
    list = toggled(list, {20, 180}, &refused);
    list = toggled(list, {100, 20}, &refused);
    EXPECT_EQ(list, (SourceList{{20, 180}, {100, 20}, {100, 100}}));
    EXPECT_EQ(toggled(list, {100, 20}, &refused), (SourceList{{20, 180}, {100, 100}}));

    SourceList full;
    for (int k = 0; k < kMaxSources; ++k) full.push_back({20 + 2 * (k % 60), 20 + 40 * (k / 60)});
    EXPECT_EQ(toggled(full, {180, 180}, &refused), full);
    EXPECT_TRUE(refused);
    EXPECT_EQ(toggled(full, {20, 20}, &refused).size(), 59u) << "a removal is never refused";
    EXPECT_FALSE(refused);
}

TEST(SourcePlane, TheCursorStaysOnTheGrid) {
    SourceCursor cursor;
    EXPECT_EQ(cursor.at, (Point{100, 100}));
    cursor.move(1, -1);
    EXPECT_EQ(cursor.at, (Point{102, 98}));
    cursor.move(-10, 0);
    EXPECT_EQ(cursor.at, (Point{82, 98}));
    cursor.move(-100, 100);
    EXPECT_EQ(cursor.at, (Point{20, 180}));
    cursor.moveTo(30 + 181, 30 + 23);
    EXPECT_EQ(cursor.at, (Point{180, 24})) << "where a click there adds";
    cursor.moveTo(0, 263);
    EXPECT_EQ(cursor.at, (Point{20, 180}));
    const CursorSquare square = cursorSquare(cursor.at);
    EXPECT_EQ(square.left, 30 + 20 - 5);
    EXPECT_EQ(square.top, 30 + 180 - 5);
    EXPECT_EQ(square.side, 11) << "just outside a disc of radius 3";
}

TEST(SourcePlane, PresetsHoldTheirListsInTheListsOrder) {
    const auto row = [](std::vector<int> xs) {
        SourceList list;
        for (int x : xs) list.push_back({x, 100});
        return list;
    };
    const auto range = [](int from, int to, int step) {
        std::vector<int> xs;
        for (int x = from; x <= to; x += step) xs.push_back(x);
        return xs;
    };
    std::vector<int> twoSlits = range(70, 90, 2);
    for (int x : range(110, 130, 2)) twoSlits.push_back(x);
    const std::vector<std::pair<std::string, SourceList>> want = {
        {"Один источник", row({100})},
        {"Два источника, 20", row({90, 110})},
        {"Два источника, 40", row({80, 120})},
        {"Два источника, 80", row({60, 140})},
        {"Решётка: 3 через 20", row({80, 100, 120})},
        {"Решётка: 5 через 20", row({60, 80, 100, 120, 140})},
        {"Решётка: 9 через 20", row(range(20, 180, 20))},
        {"Щель", row(range(80, 120, 2))},
        {"Две щели", row(twoSlits)},
        {"Кольцо",
         {{60, 100},
          {66, 80},
          {66, 120},
          {80, 66},
          {80, 134},
          {100, 60},
          {100, 140},
          {120, 66},
          {120, 134},
          {134, 80},
          {134, 120},
          {140, 100}}},
        {"Случайно", {}},
        {"Убрать все", {}},
    };
    ASSERT_EQ(presets().size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
        SCOPED_TRACE(want[k].first);
        EXPECT_EQ(presets()[k].name, want[k].first);
        EXPECT_EQ(presets()[k].sources, want[k].second);
        EXPECT_EQ(presets()[k].random, want[k].first == "Случайно");
        EXPECT_EQ(ordered(presets()[k].sources), presets()[k].sources);
        for (const Point p : presets()[k].sources) EXPECT_TRUE(onGrid(p));
    }
    EXPECT_EQ(presets()[7].sources.size(), 21u);
    EXPECT_EQ(static_cast<int>(presets().size()), scenario::kPresets) << "the scenarios' Preset";
}

struct PlaceSources : ::testing::Test, SceneFixture {
    // What setup with these sources leaves: the rules the state keeps for any set.
    void expectRulesFor(const SourceList& sources) {
        ASSERT_EQ(S.KIST, static_cast<int>(sources.size()));
        EXPECT_EQ(sourcesOf(S), ordered(sources));
        int marked = 0;
        for (int i = 0; i <= 100; ++i)
            for (int j = 0; j <= 100; ++j) marked += S.SRC(i, j, 0) > 0;
        EXPECT_EQ(marked, S.KIST) << "SRC plane 0 marks exactly the sources";
        for (const Point p : sources) EXPECT_EQ(S.SRC(p.x / 2, p.y / 2, 0), 1.0f);
        EXPECT_EQ(S.IST(S.KIST + 1, 1), 0.0f) << "nothing listed after KIST";
        EXPECT_EQ(S.SRC(100, 7, 1), 200.0f);
        EXPECT_EQ(S.SRC(100, 7, 2), 14.0f);
    }
};

TEST_F(PlaceSources, KeepsTheRulesAndDrawsAsSetupDraws) {
    d->SETUP_SCENE();
    const auto pic2 = d->Pic2.pixels();
    const SourceList sources = {{180, 20}, {20, 180}, {100, 100}, {20, 20}};
    d->PLACE_SOURCES(sources);
    expectRulesFor(sources);
    EXPECT_EQ(d->Pic2.pixels(), pic2) << "the screen plane waits for the run";

    SceneFixture fresh;
    fresh.d->SETUP_SCENE(sources);
    EXPECT_EQ(d->Pic1.pixels(), fresh.d->Pic1.pixels());
    EXPECT_EQ(sourcesOf(fresh.S), sourcesOf(S));

    d->PLACE_SOURCES({});
    expectRulesFor({});
}

TEST_F(PlaceSources, BeforeSetupSetsUpWithThem) {
    d->PLACE_SOURCES({{100, 100}});
    EXPECT_FALSE(controls.command1Enabled);
    EXPECT_EQ(S.XC, 30);
    expectRulesFor({{100, 100}});
}

TEST_F(PlaceSources, RefusesWhatTheGridCannotHold) {
    d->SETUP_SCENE();
    const SourceList before = sourcesOf(S);
    SourceList tooMany;
    for (int k = 0; k < 61; ++k) tooMany.push_back({20 + 2 * k, 100});
    for (const SourceList& bad :
         {SourceList{{21, 100}}, SourceList{{18, 100}}, SourceList{{100, 182}}, tooMany}) {
        EXPECT_THROW(d->PLACE_SOURCES(bad), Error);
        EXPECT_EQ(sourcesOf(S), before);
    }
}

TEST_F(PlaceSources, RandomSetsComeFromSetupsGenerator) {
    SceneFixture setup;
    setup.d->SETUP_SCENE();
    EXPECT_EQ(d->randomSources(), sourcesOf(setup.S)) << "the first draws are setup's";
    const SourceList next = d->randomSources();
    EXPECT_NE(next, sourcesOf(setup.S));
    EXPECT_EQ(next, ordered(next));
    EXPECT_LE(next.size(), 30u);
}

}  // namespace
}  // namespace diffraction
