// The page against the native program: node tests/web/scenarios_test.cjs PAGE REFERENCE_DIR
//
// Plays every scenario of scenarios.txt on a freshly opened page and compares its Pic1 and Pic2,
// pixel for pixel, and its error messages with what the native program wrote for the same
// actions into REFERENCE_DIR (tests/web/reference_pictures.cpp), each scenario a test of its own.
'use strict';
const {pageTest, playScenario, scenarios} = require('./fixture.cjs');

for (const scenario of scenarios) {
  pageTest(scenario.name, {}, (t, page) => playScenario(t, page, scenario));
}
