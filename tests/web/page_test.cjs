// The page in the system's Chromium: node tests/web/page_test.cjs PAGE REFERENCE_DIR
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
async function open(page, query = '') {
  await page.goto('file://' + path.resolve(pagePath) + query);
  await page.waitForSelector('#window.started');
}

// One action as a user makes it. A click lands even on a disabled button (which takes none). A
// slider is moved by setting its value, as a drag that ends there does, with one input event.
async function perform(page, action) {
  const {control, value} = action;
  if (control.startsWith('Command')) return page.click('#' + control, {force: true});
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

const scenarios = reference.parseScenarios(
    fs.readFileSync(path.join(__dirname, 'scenarios.txt'), 'utf8'));
const whiteLight =
    scenarios.filter(s => s.actions.some(a => a.control === 'Check1' && a.value === '1'));

// Each scenario on a page opened with `query`, named with `label`.
async function playScenarios(page, list = scenarios, query = '', label = '') {
  for (const scenario of list) {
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
    const diff = [];
    for (const id of ['Pic1', 'Pic2']) diff.push(difference(await pixels(page, id), want[id]));
    const name = scenario.name + label;
    check(`${name}: Pic1`, diff[0] === '', diff[0]);
    check(`${name}: Pic2`, diff[1] === '', diff[1]);
    check(`${name}: messages`, JSON.stringify(messages) === JSON.stringify(want.messages),
          `page ${JSON.stringify(messages)}, native ${JSON.stringify(want.messages)}`);
  }
}

// Where each control stands and how large it is, in twips as the window's layout gives them
// (relative to Frame1 for the six controls inside it): the page shows them at twips / 15 pixels.
const layout = [
  ['Command1', 510, 450, 1335, 420], ['Frame1', 150, 1080, 2295, 3030],
  ['Text1', 330, 525, 840, 285, 'Frame1'], ['Label1', 1230, 405, 900, 465, 'Frame1'],
  ['SliderY', 210, 1695, 1680, 270, 'Frame1'], ['Label4', 255, 1275, 675, 315, 'Frame1'],
  ['Label2', 1095, 1275, 735, 300, 'Frame1'], ['Slider1', 435, 2565, 1155, 255, 'Frame1'],
  ['Label8', 330, 2160, 450, 330, 'Frame1'], ['Label3', 900, 2190, 1170, 300, 'Frame1'],
  ['SliderL', 2970, 210, 630, 3585], ['Label5', 2970, 3795, 630, 285],
  ['Command6', 375, 4260, 1665, 375], ['Check1Box', 2145, 4350, 1395, 255],
  ['ProgressBar1', 405, 4845, 2400, 255], ['Command4', 360, 5490, 1710, 300],
  ['Pic1', 3720, 135, 3960, 3960], ['Label7', 4620, 4125, 1980, 225],
  ['Pic2', 3720, 4740, 3960, 3960], ['Label6', 4560, 8745, 2280, 240],
  ['window', 0, 0, 7935, 9255],
];

const texts = {
  Command1: 'Установка', 'Frame1 > .title': 'Настройки', Text1: '100', Label1: 'Частота излучения',
  Label4: '0', Label2: 'Яркость', Label8: '0', Label3: 'шаг рисования', Label5: 'Высота',
  Command6: 'Старт', Check1Box: 'белый цвет', Command4: 'Стоп', Label7: 'Плоскость источников',
  Label6: 'Плоскость экрана', ErrorTitle: 'Ошибка', ErrorOK: 'ОК',
};

async function checkWindow(page) {
  await open(page);
  check('title', await page.title() === 'дифракция', await page.title());
  for (const [id, ...twips] of layout) {
    const box = await page.$eval('#' + id, (element, frame) => {
      const r = element.getBoundingClientRect();
      const o = document.getElementById(frame).getBoundingClientRect();
      return [r.left - o.left, r.top - o.top, r.width, r.height];
    }, twips[4] || 'window');
    const want = twips.slice(0, 4).map(t => Math.floor(t / 15));
    if (id === 'window') want[0] = want[1] = 0;
    check(`${id} stands at ${want}`, box.every((v, i) => Math.abs(v - want[i]) < 0.01), `${box}`);
  }
  for (const [id, text] of Object.entries(texts)) {
    const shown =
        await page.$eval('#' + id, e => e.tagName === 'INPUT' ? e.value : e.textContent.trim());
    check(`${id.split(' ')[0]} says «${text}»`, shown === text, `«${shown}»`);
  }
  const sizes = await page.$$eval('canvas', cs => cs.map(c => [c.id, c.width, c.height]));
  check('Pic1 and Pic2 are 264 x 264 canvases',
        JSON.stringify(sizes) === '[["Pic1",264,264],["Pic2",264,264]]', JSON.stringify(sizes));
}

// Tab walks the controls top to bottom; a slider's keys move it by its small and large change.
async function checkKeyboard(page) {
  await open(page);
  const order = [];
  for (let i = 0; i < 8; ++i) {
    await page.keyboard.press('Tab');
    order.push(await page.evaluate(() => document.activeElement.id));
  }
  const want = ['Command1', 'Text1', 'SliderY', 'Slider1', 'SliderL', 'Command6', 'Check1',
                'Command4'];
  check('Tab walks the controls top to bottom', order.join() === want.join(), order.join());
  const keys = [
    ['SliderY', 'ArrowRight', 51], ['SliderY', 'PageUp', 56], ['SliderY', 'ArrowDown', 55],
    ['SliderY', 'PageDown', 50], ['SliderY', 'End', 100], ['SliderY', 'Home', 0],
    ['SliderL', 'ArrowDown', 51], ['SliderL', 'PageDown', 56], ['SliderL', 'ArrowUp', 55],
    ['SliderL', 'PageUp', 50], ['Slider1', 'ArrowRight', 2], ['Slider1', 'PageUp', 7],
    ['Slider1', 'PageUp', 10], ['Slider1', 'ArrowRight', 10],
  ];
  for (const [id, key, value] of keys) {
    await page.focus('#' + id);
    await page.keyboard.press(key);
    await settle(page, []);
    const got = await page.$eval('#' + id, e => +e.value);
    check(`${key} on ${id} gives ${value}`, got === value, `${got}`);
  }
  const label8 = await page.textContent('#Label8');
  check('Label8 shows the step after a change of Slider1', label8 === '10', label8);
}

// The error box is modal: a click behind it reaches nothing, and Escape closes it as «ОК» does.
async function checkErrorBox(page) {
  await open(page);
  await perform(page, {control: 'Command1'});
  await perform(page, {control: 'Text1', value: '1e400'});
  await perform(page, {control: 'Command6'});
  const first = await page.evaluate(() => Module.page.settled());
  await page.mouse.click(...await page.$eval('#Command6', e => {
    const r = e.getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2];
  }));
  await page.keyboard.press('Escape');
  const stillOpen = await page.$eval('#ErrorBox', box => box.open);
  check('Escape closes the error box', !stillOpen);
  const more = [];
  await settle(page, more);
  check('a click behind the error box is not taken', first !== null && more.length === 0,
        `${first}, then ${JSON.stringify(more)}`);
}

// Opens from a file and asks the network for nothing; the picture for the README.
async function checkOffline(browser, screenshot) {
  const context = await browser.newContext();
  const asked = [];
  await context.route('**/*', route => {
    const url = route.request().url();
    if (url.startsWith('file:') || url.startsWith('data:')) return route.continue();
    asked.push(url);
    return route.abort();
  });
  const page = await context.newPage();
  await open(page);
  for (const action of ['Command1', 'Check1 1', 'Command6']) {
    const [control, value] = action.split(' ');
    await perform(page, {control, value});
    await settle(page, []);
  }
  check('the page asks the network for nothing', asked.length === 0, asked.join(', '));
  await page.locator('#window').screenshot({path: screenshot});
  await context.close();
}

// White light on 0, 1, 2 and 4 workers gives the native program's pixels, and the workers
// computed whenever there were any.
async function checkWorkers(page) {
  for (const workers of [0, 1, 2, 4]) {
    const label = ` (${workers} workers)`;
    await playScenarios(page, whiteLight, `?workers=${workers}`, label);
    const stats = await page.evaluate(() => Module.workers.stats);
    check(`the workers computed${label}`,
          workers === 0 ? stats.blocks === 0 : stats.blocks > 0 && stats.failure === '',
          JSON.stringify(stats));
  }
}

// Where workers cannot start, or one fails in the middle of a block, the page computes on its
// own thread with the same pixels. `init` runs in the page before its script.
async function checkFallback(browser, name, init) {
  const context = await browser.newContext();
  await context.addInitScript(init);
  const page = await context.newPage();
  page.on('pageerror', error => check('no script error', false, error.message));
  await playScenarios(page, whiteLight.slice(0, 1), '?workers=2', ` (${name})`);
  const stats = await page.evaluate(() => Module.workers.stats);
  check(`${name}: the page computed alone`, stats.blocks === 0 && stats.failure !== '',
        JSON.stringify(stats));
  await context.close();
}

const withoutWorker = () => {
  delete window.Worker;
};
// The first piece sent to a worker, of a white-light block, becomes a message it does not know,
// on which it throws.
const workerDies = () => {
  const post = Worker.prototype.postMessage;
  let sent = false;
  Worker.prototype.postMessage = function(message, transfer) {
    if (!sent && message.kind === 'piece') {
      sent = true;
      return post.call(this, {kind: 'die'});
    }
    return post.call(this, message, transfer);
  };
};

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
      await checkWindow(page);
      await checkKeyboard(page);
      await checkErrorBox(page);
      await checkOffline(browser, path.join(path.dirname(pagePath), 'page.png'));
      await playScenarios(page);
      await checkWorkers(page);
      await checkFallback(browser, 'no Worker', withoutWorker);
      await checkFallback(browser, 'a worker dies', workerDies);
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
