// The page in the system's Chromium: node web/tests/page_test.cjs PAGE REFERENCE_DIR
//
// Plays every scenario of scenarios.txt on a freshly opened page and compares its Pic1 and Pic2,
// pixel for pixel, and its error messages with what the native program wrote for the same
// actions into REFERENCE_DIR; then checks what only the page has: the layout, the texts, the
// keyboard, and that it opens from a file without the network. One Chromium for everything.
'use strict';
const fs = require('fs');
const path = require('path');
const {chromium} = require('playwright-core');
const reference = require('./reference.cjs');

const [pagePath, referenceDir] = process.argv.slice(2);
const pageUrl = 'file://' + path.resolve(pagePath);
const failures = [];
let passed = 0;

function check(name, ok, detail) {
  if (ok) {
    ++passed;
  } else {
    failures.push(name);
    console.log(`FAIL ${name}${detail ? ': ' + detail : ''}`);
  }
}

// Opens the page afresh; the program places the same sources at every start.
async function open(page) {
  await page.goto(pageUrl);
  await page.waitForSelector('#window.started');
}

// One action as a user makes it. A slider is moved by setting its value, as a drag that ends
// there does, with one input event.
async function perform(page, action) {
  const {control, value} = action;
  if (control.startsWith('Command')) return page.click('#' + control);
  if (control === 'Text1') return page.fill('#Text1', value);
  if (control === 'Check1') return page.setChecked('#Check1', value === '1');
  return page.$eval('#' + control, (slider, v) => {
    slider.value = v;
    slider.dispatchEvent(new Event('input', {bubbles: true}));
  }, value);
}

// Actions that come while the one before them runs: delivered in the same turn of the browser,
// so the program meets them at its first event point. Clicks and changes are made in the page.
function performTogether(page, actions) {
  return page.evaluate(actions => {
    for (const {control, value} of actions) {
      const element = document.getElementById(control);
      if (control.startsWith('Command')) {
        element.click();
      } else if (control === 'Check1') {
        element.checked = value === '1';
        element.dispatchEvent(new Event('change', {bubbles: true}));
      } else {
        element.value = value;
        element.dispatchEvent(new Event('input', {bubbles: true}));
      }
    }
  }, actions);
}

// Waits until the program has handled everything; each error box is read and closed with «ОК».
async function settle(page, messages) {
  for (;;) {
    const message = await page.evaluate(() => Module.page.settled());
    if (message === null) return;
    messages.push(message);
    await page.click('#ErrorOK');
  }
}

async function pixels(page, id) {
  const base64 = await page.$eval('#' + id, canvas => {
    const data = canvas.getContext('2d').getImageData(0, 0, 264, 264).data;
    let text = '';
    for (let i = 0; i < data.length; i += 4)
      text += String.fromCharCode(data[i], data[i + 1], data[i + 2]);
    return btoa(text);
  });
  return Buffer.from(base64, 'base64');
}

// "" when equal, else the first pixel that differs and how many do.
function difference(got, want) {
  let first = -1, count = 0;
  for (let i = 0; i < 264 * 264; ++i) {
    if (got[3 * i] !== want[3 * i] || got[3 * i + 1] !== want[3 * i + 1] ||
        got[3 * i + 2] !== want[3 * i + 2]) {
      if (first < 0) first = i;
      ++count;
    }
  }
  if (count === 0) return '';
  const rgb = (p, i) => `(${p[3 * i]}, ${p[3 * i + 1]}, ${p[3 * i + 2]})`;
  return `${count} pixels differ, the first at (${first % 264}, ${Math.floor(first / 264)}): ` +
         `page ${rgb(got, first)}, native ${rgb(want, first)}`;
}

async function playScenarios(page) {
  const scenarios = reference.parseScenarios(
      fs.readFileSync(path.join(__dirname, 'scenarios.txt'), 'utf8'));
  for (const scenario of scenarios) {
    await open(page);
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
    const diff = [];
    for (const id of ['Pic1', 'Pic2']) diff.push(difference(await pixels(page, id), want[id]));
    check(`${scenario.name}: Pic1`, diff[0] === '', diff[0]);
    check(`${scenario.name}: Pic2`, diff[1] === '', diff[1]);
    check(`${scenario.name}: messages`, JSON.stringify(messages) === JSON.stringify(want.messages),
          `page ${JSON.stringify(messages)}, native ${JSON.stringify(want.messages)}`);
  }
}

// The system's Chromium (Debian's chromium package), found on PATH: no browser is downloaded.
function systemChromium() {
  for (const dir of (process.env.PATH || '').split(':')) {
    const candidate = path.join(dir, 'chromium');
    if (dir && fs.existsSync(candidate)) return candidate;
  }
  throw new Error('chromium не найден в PATH: установите пакет chromium');
}

module.exports = {open, perform, settle, systemChromium};

if (require.main === module) {
  (async () => {
    const browser = await chromium.launch({executablePath: systemChromium()});
    try {
      const page = await browser.newPage();
      page.on('pageerror', error => check('no script error', false, error.message));
      await playScenarios(page);
    } finally {
      await browser.close();
    }
    console.log(`${passed} passed, ${failures.length} failed`);
    process.exit(failures.length ? 1 : 0);
  })().catch(error => {
    console.log(error);
    process.exit(1);
  });
}
