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
const {readPng} = require('./png.cjs');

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

// Where each control stands in the window itself at factor 1, as window_geometry wrote it into
// the reference folder: [id, left, top, width, height in pixels, the parent] for every control
// that the layout table (core/window_layout.txt) gives the page too, and the client area.
const windowLayout =
    require(path.resolve(path.dirname(pagePath), 'generated', 'window_layout.js'));
const geometry = JSON.parse(fs.readFileSync(path.join(referenceDir, 'window.json'), 'utf8'));
const pageId = name => name === 'Check1' ? 'Check1Box' : name;
const layout = windowLayout.places.filter(p => p.page).map(p => {
  const control = geometry.controls.find(c => c.name === p.name);
  return control ? [pageId(p.name), ...control.rect, control.parent || 'window']
                 : [pageId(p.name), NaN, NaN, NaN, NaN, 'window'];
}).concat([['window', 0, 0, geometry.width, geometry.height, 'window']]);

const texts = {
  Command1: 'Установка', 'Frame1 > .title': 'Настройки', Text1: '100', Label1: 'Частота излучения',
  Label4: '50', Label2: 'Яркость', Label8: '1', Label3: 'шаг рисования', Label5: 'Высота',
  Command6: 'Старт', Check1Box: 'белый цвет', Command4: 'Стоп', Show: 'Показ (F5)',
  Help: 'Справка (F1)', Label7: 'Плоскость источников',
  Label6: 'Плоскость экрана', ErrorTitle: 'Ошибка', ErrorOK: 'ОК',
};

// The factor by which the page scales its window, as it shows it.
function scaleOf(page) {
  return page.evaluate(
      () => +getComputedStyle(document.documentElement).getPropertyValue('--scale'));
}

// The window at the largest factor at which it fits the viewport, never below 1; every control
// where the layout × the factor puts it; centred along each side where it fits, else at the top
// left with the page scrolling to its far edge; nothing to scroll when it is scaled up.
async function checkFit(page, name) {
  const view = await page.evaluate(() => {
    scrollTo(0, 0);
    const root = document.documentElement;
    return {width: innerWidth, height: innerHeight, clientWidth: root.clientWidth,
            clientHeight: root.clientHeight, scrollWidth: root.scrollWidth,
            scrollHeight: root.scrollHeight};
  });
  const scale = await scaleOf(page);
  const want = Math.max(1, Math.min(view.width / geometry.width, view.height / geometry.height));
  check(`${name}: the window is scaled by ${want.toFixed(4)}`, Math.abs(scale - want) < 1e-9,
        `${scale}`);
  for (const [id, ...place] of layout) {
    const box = await page.$eval('#' + id, (element, frame) => {
      const r = element.getBoundingClientRect();
      const o = document.getElementById(frame).getBoundingClientRect();
      return [r.left - o.left, r.top - o.top, r.width, r.height];
    }, place[4]);
    const pixels = place.slice(0, 4);
    // The browser lays the zoomed window out in 1/64 pixels.
    check(`${name}: ${id} stands at ${pixels} × ${scale.toFixed(4)}`,
          box.every((v, i) => Math.abs(v - pixels[i] * scale) <= 1 / 32), `${box}`);
  }
  const shown = await page.$eval('#window', e => e.getBoundingClientRect().toJSON());
  const sides = [['left', 'width', 'clientWidth', 'scrollWidth'],
                 ['top', 'height', 'clientHeight', 'scrollHeight']];
  for (const [start, size, client, scroll] of sides) {
    const free = view[client] - shown[size];
    if (free >= -0.01) {
      check(`${name}: the window is centred, ${start} ${free / 2}`,
            Math.abs(shown[start] - free / 2) <= 0.5, `${shown[start]}`);
      check(`${name}: no scrolling along ${size}`, view[scroll] <= view[client], `${view[scroll]}`);
    } else {
      check(`${name}: the window starts at ${start} 0`, shown[start] === 0, `${shown[start]}`);
      check(`${name}: the page scrolls to the window's far edge`,
            view[scroll] >= shown[start] + shown[size], `${view[scroll]}`);
    }
  }
}

async function checkWindow(page) {
  for (const p of windowLayout.places.filter(p => p.page)) {
    const control = geometry.controls.find(c => c.name === p.name);
    check(`the window shows ${p.name}`, control && control.visible, JSON.stringify(control));
  }
  await open(page);
  check('title', await page.title() === 'дифракция', await page.title());
  await checkFit(page, 'default viewport');
  for (const [id, text] of Object.entries(texts)) {
    const shown =
        await page.$eval('#' + id, e => e.tagName === 'INPUT' ? e.value : e.textContent.trim());
    check(`${id.split(' ')[0]} says «${text}»`, shown === text, `«${shown}»`);
  }
  const sizes = await page.$$eval('canvas', cs => cs.map(c => [c.id, c.width, c.height]));
  check('Pic1 and Pic2 are 264 x 264 canvases',
        JSON.stringify(sizes) === '[["Pic1",264,264],["Pic2",264,264]]', JSON.stringify(sizes));
}

// Each screen pixel of the picture, inside its edges, has the colour of a picture pixel that it
// covers: the picture is enlarged without smoothing. Looks at the part of it in the viewport.
async function checkSharp(page, name, id, deviceScale) {
  await page.locator('#' + id).scrollIntoViewIfNeeded();
  const picture = await pixels(page, id);
  const box = await page.$eval('#' + id, e => e.getBoundingClientRect().toJSON());
  const screen = readPng(await page.screenshot());
  const left = box.left * deviceScale, top = box.top * deviceScale;
  const block = box.width * deviceScale / 264;  // screen pixels a picture pixel
  const slack = 0.5 / block;  // the picture's layer may stand half a screen pixel off
  let blended = 0, first = '';
  const size = 264 * block;
  const columns = [Math.max(0, Math.ceil(left)), Math.min(screen.width, Math.floor(left + size))];
  const rows = [Math.max(0, Math.ceil(top)), Math.min(screen.height, Math.floor(top + size))];
  for (let y = rows[0]; y < rows[1]; ++y) {
    const v = (y + 0.5 - top) / block;
    for (let x = columns[0]; x < columns[1]; ++x) {
      const u = (x + 0.5 - left) / block;
      const at = 3 * (y * screen.width + x);
      let found = false;
      for (const pv of [v - slack, v + slack]) {
        for (const pu of [u - slack, u + slack]) {
          const i = 3 * (Math.min(263, Math.floor(pv)) * 264 + Math.min(263, Math.floor(pu)));
          found = found || (screen.rgb[at] === picture[i] &&
                            screen.rgb[at + 1] === picture[i + 1] &&
                            screen.rgb[at + 2] === picture[i + 2]);
        }
      }
      if (!found && blended++ === 0) first = `(${x}, ${y}) of the screen`;
    }
  }
  const seen = (columns[1] - columns[0]) * (rows[1] - rows[0]);
  check(`${name}: ${id} enlarged ${block.toFixed(4)} times without smoothing`,
        blended === 0 && seen > 100 * 100, `${blended} of ${seen} pixels blended, first ${first}`);
}

// Browsers as users have them: the CSS viewport and the device pixels a CSS pixel has. A
// browser's zoom divides its viewport in CSS pixels and multiplies the device pixels.
const viewports = [
  ['1024 × 768', 1024, 768, 1],
  ['1366 × 680 at 125 %', 1093, 544, 1.25],
  ['1366 × 680 at 200 %', 683, 340, 2],
  ['1920 × 1080', 1920, 1080, 1],
  ['768 × 1024 upright', 768, 1024, 1],
  ['320 × 240', 320, 240, 1],
];

// Each viewport in a browser of its own; then it changes to the next viewport of the table, as a
// resize, a zoom or the browser's full screen changes it, and the window is fitted again.
async function checkViewports(browser, screenshot) {
  for (let n = 0; n < viewports.length; ++n) {
    const [name, width, height, deviceScaleFactor] = viewports[n];
    const context = await browser.newContext({viewport: {width, height}, deviceScaleFactor});
    const page = await context.newPage();
    page.on('pageerror', error => check(`${name}: no script error`, false, error.message));
    await checkViewport(page, name, width, height, deviceScaleFactor, screenshot)
        .catch(error => check(`${name}: played through`, false, error.message.split('\n')[0]));
    const [next, nextWidth, nextHeight] = viewports[(n + 1) % viewports.length];
    await page.setViewportSize({width: nextWidth, height: nextHeight});
    await page.evaluate(() => new Promise(resolve => requestAnimationFrame(resolve)));
    await checkFit(page, `${name}, then ${next}`);
    await context.close();
  }
}

// The factor and the layout; every control scrolled into view and taking a click there;
// «Установка» and a white-light «Старт» clicked as a user does; the pictures enlarged without
// smoothing. The picture at 1920 × 1080 is kept for the README.
async function checkViewport(page, name, width, height, deviceScaleFactor, screenshot) {
  await open(page);
  await checkFit(page, name);
  for (const [id] of layout) {
    const control = page.locator('#' + id);
    await control.scrollIntoViewIfNeeded();
    const box = await control.boundingBox();
    const fits = box.width <= width && box.height <= height;
    check(`${name}: ${id} scrolls into view`, !fits || (box.x >= 0 && box.y >= 0 &&
          box.x + box.width <= width && box.y + box.height <= height), JSON.stringify(box));
  }
  for (const id of ['Command1', 'Text1', 'SliderY', 'Slider1', 'SliderL', 'Command6', 'Check1',
                    'Command4']) {
    const taken = await page.locator('#' + id).click({trial: true, timeout: 2000})
                      .then(() => '', error => error.message.split('\n')[0]);
    check(`${name}: ${id} takes a click`, taken === '', taken);
  }
  await page.click('#Command1', {timeout: 2000});
  await settle(page, []);
  await page.check('#Check1', {timeout: 2000});
  await page.click('#Command6', {timeout: 2000});
  await settle(page, []);
  const bar = await page.$eval('#ProgressBar1', bar => [bar.value, bar.max]);
  check(`${name}: «Установка» and a white-light «Старт» clicked`,
        await page.$eval('#Command1', b => b.disabled) && bar[0] === 291 && bar[1] === 291,
        `${bar}`);
  for (const id of ['Pic1', 'Pic2']) await checkSharp(page, name, id, deviceScaleFactor);
  if (width === 1920 && height === 1080) await page.screenshot({path: screenshot});
}

// The page carries the licence's full text, in a comment, as the root's LICENSE has it.
function checkLicence() {
  const licence = fs.readFileSync(path.join(__dirname, '..', '..', 'LICENSE'), 'utf8').trim();
  const text = fs.readFileSync(pagePath, 'utf8');
  check('the page carries the licence', text.includes('<!--\n' + licence + '\n'));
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
  const label4 = await page.textContent('#Label4');
  check('Label4 shows the brightness after a change of SliderY', label4 === '0', label4);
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

// Opens from a file and asks the network for nothing; the picture for the README, in a viewport
// of the window's size, where it is shown at factor 1.
async function checkOffline(browser, screenshot) {
  const context = await browser.newContext({viewport: {width: 529, height: 617}});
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
      checkLicence();
      await checkWindow(page);
      await checkKeyboard(page);
      await checkErrorBox(page);
      await checkOffline(browser, path.join(path.dirname(pagePath), 'page.png'));
      await checkViewports(browser, path.join(path.dirname(pagePath), 'page-1920x1080.png'));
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
