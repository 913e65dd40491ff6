// What the page's tests share (each test file runs on node:test): the page under test and the
// native program's pictures (node tests/web/FILE.cjs PAGE REFERENCE_DIR, or DIFFRACTION_PAGE and
// DIFFRACTION_REFERENCE), one browser a file (tests/web/driver.cjs), a page of its own for each
// test, and the actions a user makes (tests/web/actions.cjs). A test of the page:
//
//   pageTest('what it shows', {}, async (t, page) => {
//     await open(page);
//     await check(t, 'a check of its own', ok, 'what was seen instead');
//   });
//
// A check that fails, or a test that runs past its time-out, fails alone: the next test opens
// a page of its own.
'use strict';
const {after, test} = require('node:test');
const fs = require('fs');
const path = require('path');
const driver = require('./driver.cjs');
const reference = require('./reference.cjs');
const {pagePath, open, perform, performTogether, settle, pixels, difference} =
    require('./actions.cjs');

const referenceDir = process.argv[3] || process.env.DIFFRACTION_REFERENCE || '';

// One browser for the file's tests, launched when the first asks for it.
let launched = null;
function browser() {
  if (!launched) launched = driver.launch();
  return launched;
}
after(async () => {
  if (launched) await (await launched).close();
});

// Runs fn(page) on a page of its own, with the driver's options; a script error in the page
// fails the test. When the test runs past its time-out the page is closed, which ends whatever
// still waits on it.
async function withPage(t, options, fn) {
  const opened = await (await browser()).newPage(options);
  const errors = [];
  opened.page.on('pageerror', error => errors.push(error.message));
  const close = () => opened.close().catch(() => {});
  t.signal.addEventListener('abort', close, {once: true});
  try {
    await fn(opened.page);
    if (errors.length) throw new Error(`ошибка сценария страницы: ${errors.join('; ')}`);
  } finally {
    t.signal.removeEventListener('abort', close);
    await close();
  }
}

// The browser the tests drive (tests/web/driver.cjs).
const browserName = process.env.DIFFRACTION_BROWSER || 'chromium';

// A test on a page of its own (withPage's options), ended after `timeout` ms; with the option
// `only`, in that browser only.
function pageTest(name, options, fn, timeout = 120000) {
  if (options.only && options.only !== browserName)
    return test(name, {skip: `только в ${options.only}`}, () => {});
  return test(name, {timeout}, t => withPage(t, options, page => fn(t, page)));
}

// One check, a test of its own inside t.
function check(t, name, ok, detail) {
  return t.test(name, () => {
    if (!ok) throw new Error(detail === undefined ? 'no' : String(detail));
  });
}

const scenarios = reference.parseScenarios(
    fs.readFileSync(path.join(__dirname, 'scenarios.txt'), 'utf8'));
// The scenarios with a white-light run: a run started while the box is ticked.
const whiteLight = scenarios.filter(s => {
  let ticked = false;
  return s.actions.some(a => {
    if (a.control === 'Check1') ticked = a.value === '1';
    return ticked && ['Command6', 'Slider1', 'SliderL'].includes(a.control);
  });
});

// Plays the scenario on a page opened with `query`; its Pic1, Pic2 and messages, each a check
// of its own, against the native program's.
async function playScenario(t, page, scenario, query = '') {
  await open(page, query);
  const messages = [];
  for (let i = 0; i < scenario.actions.length;) {
    let j = i + 1;
    while (j < scenario.actions.length && scenario.actions[j].together) ++j;
    if (j === i + 1) await perform(page, scenario.actions[i]);
    else await performTogether(page, scenario.actions.slice(i, j));
    await settle(page, messages);
    i = j;
  }
  const want = reference.read(referenceDir, scenario);
  for (const id of ['Pic1', 'Pic2']) {
    const diff = difference(await pixels(page, id), want[id]);
    await check(t, id, diff === '', diff);
  }
  await check(t, 'messages', JSON.stringify(messages) === JSON.stringify(want.messages),
              `page ${JSON.stringify(messages)}, native ${JSON.stringify(want.messages)}`);
}

module.exports = {
  pagePath, referenceDir, browser, browserName, withPage, pageTest, check, open, perform,
  performTogether, settle, pixels, difference, scenarios, whiteLight, playScenario,
};
