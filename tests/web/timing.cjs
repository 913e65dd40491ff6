// The page's own timings in the system's Chromium, one thread: node tests/web/timing.cjs PAGE
// After "Установка" (30 draws of sources), "Старт" at step 1 in monochrome and in white light,
// several times each; prints every run's report and the medians. Measures, asserts nothing.
'use strict';
const {chromium} = require('playwright-core');
const {open, perform, settle, systemChromium} = require('./page_test.cjs');

const rounds = {monochrome: 9, 'white light': 7};

(async () => {
  const browser = await chromium.launch({executablePath: systemChromium()});
  const page = await browser.newPage();
  await open(page, '?timing');
  console.log(`Chromium ${browser.version()}`);
  const report = async action => {
    await perform(page, action);
    await settle(page, []);
    return page.evaluate(() => Module.page.timings[Module.page.timings.length - 1]);
  };
  await report({control: 'Command1'});
  for (const [mode, count] of Object.entries(rounds)) {
    await perform(page, {control: 'Check1', value: mode === 'monochrome' ? '0' : '1'});
    const ms = [];
    for (let i = 0; i < count; ++i) {
      const line = await report({control: 'Command6'});
      console.log(`${mode}: ${line}`);
      ms.push(parseFloat(line.split(': ')[1]));
    }
    ms.sort((a, b) => a - b);
    console.log(`${mode}, step 1: median ${ms[count >> 1]} ms of ${count} runs`);
  }
  await browser.close();
})();
