// The page's own timings in the system's Chromium: node tests/web/timing.cjs PAGE [WORKERS...]
// After "Установка" (30 draws of sources), "Старт" at step 1 in monochrome, then in white light
// with 0 (the page's own thread), 1, 2 and 4 workers (or the counts given), several times each,
// in a page opened afresh for each count; prints every run's
// report, the medians and the cores the browser was given (taskset limits them). Measures,
// asserts nothing.
//
// The page waits 2 s after it opens, as a page waits for its first click, and the first run of
// each kind stands apart, followed by a second's wait; the medians are of the runs after it.
// The browser compiles the program's busy code to its optimising tier in the background, and on
// one core runs started at once shared the core with that work: 520, 260, 260 and 300 ms, then
// 175–180. With the waits the first run took 245 ms and the others 155–200.
'use strict';
const driver = require('./driver.cjs');
const {open, perform, settle} = require('./actions.cjs');

const rounds = {monochrome: 9, 'white light': 7};
const workerCounts = process.argv.length > 3 ? process.argv.slice(3).map(Number) : [0, 1, 2, 4];

(async () => {
  const browser = await driver.launch();
  const {page} = await browser.newPage();
  const report = async action => {
    await perform(page, action);
    await settle(page, []);
    return page.evaluate(() => Module.page.timings[Module.page.timings.length - 1]);
  };
  const runs = async (mode, label) => {
    await perform(page, {control: 'Check1', value: mode === 'monochrome' ? '0' : '1'});
    console.log(`${label}, first: ${await report({control: 'Command6'})}`);
    await new Promise(resolve => setTimeout(resolve, 1000));
    const ms = [];
    for (let i = 0; i < rounds[mode]; ++i) {
      const line = await report({control: 'Command6'});
      console.log(`${label}: ${line}`);
      ms.push(parseFloat(line.split(': ')[1]));
    }
    ms.sort((a, b) => a - b);
    return `${ms[ms.length >> 1]} ms (fastest ${ms[0]} ms)`;
  };
  const medians = [];
  for (const workers of workerCounts) {
    await open(page, `?timing&workers=${workers}`);
    const live = await page.evaluate(() => Module.workers.ready);
    await new Promise(resolve => setTimeout(resolve, 2000));
    if (workers === workerCounts[0]) {
      console.log(`${browser.name} ${browser.version()}, navigator.hardwareConcurrency ` +
                  await page.evaluate(() => navigator.hardwareConcurrency));
    }
    if (workers === 0) {
      await report({control: 'Command1'});
      medians.push(`monochrome, step 1: median ${await runs('monochrome', 'monochrome')}`);
    } else {
      await report({control: 'Command1'});
    }
    const label = `white light, ${workers} workers`;
    const median = await runs('white light', label);
    const stats = await page.evaluate(() => Module.workers.stats);
    // (The workers' tallies count the first run too.)
    const awaited = (stats.ms / (rounds['white light'] + 1)).toFixed(1);
    const computing = (stats.workMs / (rounds['white light'] + 1)).toFixed(1);
    medians.push(`${label}: median ${median} of ${rounds['white light']} runs` +
                 (workers === 0 ? '' : !live ? ' (no workers)'
                                  : ` (${stats.blocks} blocks on the workers, ${awaited} ms a run` +
                                    ` awaiting them, ${computing} ms computing)`));
  }
  for (const line of medians) console.log(line);
  await browser.close();
})();
