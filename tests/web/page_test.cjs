// The page in the system's browser: node tests/web/page_test.cjs PAGE REFERENCE_DIR
//
// What only the page has: the layout at every size, the texts, the keyboard, the error box, and
// that it opens from a file without the network. The pictures against the native program's are
// in scenarios_test.cjs, the workers in workers_test.cjs; the shared fixture is fixture.cjs.
'use strict';
const {test} = require('node:test');
const fs = require('fs');
const path = require('path');
const {pagePath, referenceDir, pageTest, check, open, perform, settle, pixels} =
    require('./fixture.cjs');
const {execFileSync} = require('child_process');
const {readPng} = require('./png.cjs');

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

// The window at the largest factor at which it fits the viewport, never below 0.75; every control
// where the layout × the factor puts it; centred along each side where it fits, else at the top
// left with the page scrolling to its far edge; nothing to scroll when it is scaled up.
async function checkFit(t, page) {
  const view = await page.evaluate(() => {
    scrollTo(0, 0);
    const root = document.documentElement;
    return {width: innerWidth, height: innerHeight, clientWidth: root.clientWidth,
            clientHeight: root.clientHeight, scrollWidth: root.scrollWidth,
            scrollHeight: root.scrollHeight};
  });
  const scale = await scaleOf(page);
  const want =
      Math.max(0.75, Math.min(view.width / geometry.width, view.height / geometry.height));
  await check(t, `the window is scaled by ${want.toFixed(4)}`, Math.abs(scale - want) < 1e-9,
              `${scale}`);
  for (const [id, ...place] of layout) {
    const box = await page.$eval('#' + id, (element, frame) => {
      const r = element.getBoundingClientRect();
      const o = document.getElementById(frame).getBoundingClientRect();
      return [r.left - o.left, r.top - o.top, r.width, r.height];
    }, place[4]);
    const pixels = place.slice(0, 4);
    // The browser lays the zoomed window out in 1/64 pixels.
    await check(t, `${id} stands at ${pixels} × ${scale.toFixed(4)}`,
                box.every((v, i) => Math.abs(v - pixels[i] * scale) <= 1 / 32), `${box}`);
  }
  const shown = await page.$eval('#window', e => e.getBoundingClientRect().toJSON());
  const sides = [['left', 'width', 'clientWidth', 'scrollWidth'],
                 ['top', 'height', 'clientHeight', 'scrollHeight']];
  for (const [start, size, client, scroll] of sides) {
    const free = view[client] - shown[size];
    if (free >= -0.01) {
      await check(t, `the window is centred, ${start} ${free / 2}`,
                  Math.abs(shown[start] - free / 2) <= 0.5, `${shown[start]}`);
      await check(t, `no scrolling along ${size}`, view[scroll] <= view[client],
                  `${view[scroll]}`);
    } else {
      await check(t, `the window starts at ${start} 0`, shown[start] === 0, `${shown[start]}`);
      await check(t, `the page scrolls to the window's far edge along ${size}`,
                  view[scroll] >= shown[start] + shown[size], `${view[scroll]}`);
    }
  }
}

test('the page carries the licence', () => {
  const licence = fs.readFileSync(path.join(__dirname, '..', '..', 'LICENSE'), 'utf8').trim();
  const text = fs.readFileSync(pagePath, 'utf8');
  if (!text.includes('<!--\n' + licence + '\n')) throw new Error('the licence is not in a comment');
});

// Every control the table gives the page is shown in the window, where the page copies it from.
test('the window shows every control of the page', async t => {
  for (const p of windowLayout.places.filter(p => p.page)) {
    const control = geometry.controls.find(c => c.name === p.name);
    await check(t, p.name, control && control.visible, JSON.stringify(control));
  }
});

pageTest('the window: its title, fit and texts', {}, async (t, page) => {
  await open(page);
  await check(t, 'title', await page.title() === 'дифракция', await page.title());
  await t.test('in the default viewport', t => checkFit(t, page));
  for (const [id, text] of Object.entries(texts)) {
    const shown =
        await page.$eval('#' + id, e => e.tagName === 'INPUT' ? e.value : e.textContent.trim());
    await check(t, `${id.split(' ')[0]} says «${text}»`, shown === text, `«${shown}»`);
  }
  const sizes =
      await page.$$eval('#window canvas', cs => cs.map(c => [c.id, c.width, c.height]));
  await check(t, 'Pic1 and Pic2 are 264 x 264 canvases',
              JSON.stringify(sizes) === '[["Pic1",264,264],["Pic2",264,264]]',
              JSON.stringify(sizes));
});

// Each screen pixel of the picture, inside its edges, has the colour of a picture pixel that it
// covers: the picture is enlarged without smoothing. Looks at the part of it in the viewport.
async function checkSharp(t, page, id, deviceScale) {
  await page.locator('#' + id).scrollIntoViewIfNeeded();
  const picture = await pixels(page, id);
  const box = await page.$eval('#' + id, e => e.getBoundingClientRect().toJSON());
  const screen = readPng(await page.screenshot());
  const left = box.left * deviceScale, top = box.top * deviceScale;
  const block = box.width * deviceScale / 264;  // screen pixels a picture pixel
  // Shrunk below one screen pixel a picture pixel (factor 0.75 at 100 %), a picture cannot be
  // shown whole: nothing to check.
  if (block < 1) return;
  const slack = 0.5 / block;  // the picture's layer may stand half a screen pixel off
  let blended = 0, first = '';
  const size = 264 * block;
  // The outermost screen pixels are left out: the browser snaps a canvas it zooms below 1 to
  // whole screen pixels, up to one off its box.
  const columns = [Math.max(0, Math.ceil(left) + 1),
                   Math.min(screen.width, Math.floor(left + size) - 1)];
  const rows = [Math.max(0, Math.ceil(top) + 1), Math.min(screen.height, Math.floor(top + size) - 1)];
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
  // Zoomed below factor 1, Chromium blends a row or a column here and there where a canvas
  // stands at a fraction of a screen pixel (its 1-pixel frame lines show it): at most 1 %.
  const zoomed = await scaleOf(page) < 1;
  await check(t, `${id} enlarged ${block.toFixed(4)} times without smoothing`,
              (zoomed ? blended <= seen / 100 : blended === 0) && seen > 100 * 100,
              `${blended} of ${seen} pixels blended, first ${first}`);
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

// Each viewport in a page of its own: the factor and the layout; every control scrolled into
// view and taking a click there; «Установка» and a white-light «Старт» clicked as a user does;
// the pictures enlarged without smoothing. Then it changes to the next viewport of the table,
// as a resize, a zoom or the browser's full screen changes it, and the window is fitted again.
// The picture at 1920 × 1080 is kept for the README.
viewports.forEach(([name, width, height, deviceScaleFactor], n) => {
  pageTest(name, {viewport: {width, height}, deviceScaleFactor}, async (t, page) => {
    await open(page);
    await t.test('fitted', t => checkFit(t, page));
    // What the viewport shows beside its scroll bars (Firefox's take room, Chromium's do not).
    const [shownWidth, shownHeight] = await page.evaluate(
        () => [document.documentElement.clientWidth, document.documentElement.clientHeight]);
    for (const [id] of layout) {
      const control = page.locator('#' + id);
      await control.scrollIntoViewIfNeeded();
      const box = await control.boundingBox();
      const fits = box.width <= shownWidth && box.height <= shownHeight;
      // (Zoomed below 1, a box may stand a fraction of a pixel over the edge it scrolled to.)
      const inside = box.x >= -0.5 && box.y >= -0.5 && box.x + box.width <= shownWidth + 0.5 &&
                     box.y + box.height <= shownHeight + 0.5;
      await check(t, `${id} scrolls into view`, !fits || inside, JSON.stringify(box));
    }
    for (const id of ['Command1', 'Text1', 'SliderY', 'Slider1', 'SliderL', 'Command6', 'Check1',
                      'Command4']) {
      const taken = await page.locator('#' + id).click({trial: true, timeout: 2000})
                        .then(() => '', error => error.message.split('\n')[0]);
      await check(t, `${id} takes a click`, taken === '', taken);
    }
    await page.click('#Command1', {timeout: 2000});
    await settle(page);
    await page.check('#Check1', {timeout: 2000});
    await page.click('#Command6', {timeout: 2000});
    await settle(page);
    const bar = await page.$eval('#ProgressBar1', bar => [bar.value, bar.max]);
    await check(t, '«Установка» and a white-light «Старт» clicked',
                await page.$eval('#Command1', b => b.disabled) && bar[0] === 291 &&
                    bar[1] === 291, `${bar}`);
    for (const id of ['Pic1', 'Pic2']) await checkSharp(t, page, id, deviceScaleFactor);
    if (width === 1920 && height === 1080) {
      await page.screenshot({path: path.join(path.dirname(pagePath), 'page-1920x1080.png')});
    }
    const [next, nextWidth, nextHeight] = viewports[(n + 1) % viewports.length];
    await page.setViewportSize({width: nextWidth, height: nextHeight});
    await page.evaluate(() => new Promise(resolve => requestAnimationFrame(resolve)));
    await t.test(`then ${next}, fitted again`, t => checkFit(t, page));
  });
});

// Tab walks the controls top to bottom; a slider's keys move it by its small and large change.
pageTest('the keyboard', {}, async (t, page) => {
  await open(page);
  const order = [];
  for (let i = 0; i < 8; ++i) {
    await page.keyboard.press('Tab');
    order.push(await page.evaluate(() => document.activeElement.id));
  }
  const want = ['Command1', 'Text1', 'SliderY', 'Slider1', 'SliderL', 'Command6', 'Check1',
                'Command4'];
  await check(t, 'Tab walks the controls top to bottom', order.join() === want.join(),
              order.join());
  const keys = [
    ['SliderY', 'ArrowRight', 51], ['SliderY', 'PageUp', 56], ['SliderY', 'ArrowDown', 55],
    ['SliderY', 'PageDown', 50], ['SliderY', 'End', 100], ['SliderY', 'Home', 0],
    ['SliderL', 'ArrowDown', 249], ['SliderL', 'PageDown', 244], ['SliderL', 'ArrowUp', 245],
    ['SliderL', 'PageUp', 250], ['SliderL', 'Home', 300], ['SliderL', 'End', 100],
    ['SliderL', 'PageUp', 105], ['Slider1', 'ArrowRight', 2], ['Slider1', 'PageUp', 7],
    ['Slider1', 'PageUp', 10], ['Slider1', 'ArrowRight', 10],
  ];
  for (const [id, key, value] of keys) {
    await page.focus('#' + id);
    await page.keyboard.press(key);
    await settle(page);
    const got = await page.$eval('#' + id, e => +e.value);
    await check(t, `${key} on ${id} gives ${value}`, got === value, `${got}`);
  }
  const label8 = await page.textContent('#Label8');
  await check(t, 'Label8 shows the step after a change of Slider1', label8 === '10', label8);
  const label4 = await page.textContent('#Label4');
  await check(t, 'Label4 shows the brightness after a change of SliderY', label4 === '0', label4);
});

// What the readout says after the user's steps, as the window's says (tests/ui/window_test.cpp):
// 'Text1 …' typed, 'Enter' in the field, a click, the box or the height slider.
const readouts = [
  ['100', ['Command6'], '500 ТГц · λ ≈ 600 нм', ''],
  ['90', ['Text1 90', 'Command6'], '450 ТГц · λ ≈ 666 нм', ''],
  ['148', ['Text1 148', 'Enter'], '740 ТГц · λ ≈ 405 нм', ''],
  ['1,5', ['Text1 1,5', 'Enter'], '7,5 ТГц · λ ≈ 39972 нм', ''],
  ['empty', ['Text1 ', 'Enter'], 'частота 0 — введите число', ''],
  ['-5', ['Text1 -5', 'Enter'], 'частота 0 — введите число', ''],
  ['1e400', ['Command6', 'Text1 1e400', 'Enter'], 'частота слишком велика', 'start'],
  ['white light', ['Check1 1', 'Command6'], 'белый свет, 450–740 ТГц', ''],
  ['a height change', ['Command6', 'SliderL 100'], '500 ТГц · λ ≈ 600 нм', '', 200],
  ['typed, not computed', ['Command6', 'Text1 90'], '450 ТГц · λ ≈ 666 нм', 'start'],
  ['ticked, not computed', ['Command6', 'Check1 1'], 'белый свет, 450–740 ТГц', 'start'],
];

pageTest('the readout', {}, async (t, page) => {
  await open(page);
  const before = await page.textContent('#Readout');
  await check(t, 'before «Установка»',
              before === '500 ТГц · λ ≈ 600 нм\nвысота 250\nсначала «Установка»', before);
  for (const [name, steps, first, start, height = 250] of readouts) {
    await open(page);
    await perform(page, {control: 'Command1'});
    const messages = await settle(page);
    for (const step of steps) {
      const [control, value] = [step.split(' ')[0], step.slice(step.indexOf(' ') + 1)];
      if (control === 'Enter') await page.press('#Text1', 'Enter');
      else await perform(page, {control, value});
      await settle(page, messages);
    }
    const want = `${first}\nвысота ${height} · источников 30` +
                 (start ? '\n— нажмите «Старт»' : '');
    const shown = await page.textContent('#Readout');
    await check(t, name, shown === want && messages.length === (name === '1e400' ? 1 : 0),
                `«${shown}», ${JSON.stringify(messages)}`);
  }
});

// The error box is modal: a click behind it reaches nothing, and Escape closes it as «ОК» does.
pageTest('the error box', {}, async (t, page) => {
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
  await check(t, 'Escape closes the error box', !stillOpen);
  const more = await settle(page);
  await check(t, 'a click behind the error box is not taken', first !== null && more.length === 0,
              `${first}, then ${JSON.stringify(more)}`);
});

// A laptop of 1366 × 768 at 125 %: the window shrinks below factor 1 and every control, the
// whole screen plane and its caption included, stands inside the viewport without scrolling.
pageTest('1366 × 768 at 125 %: every control in view', {viewport: {width: 1093, height: 546},
                                                        deviceScaleFactor: 1.25},
         async (t, page) => {
  await open(page);
  const scale = await scaleOf(page);
  await check(t, 'the window shrinks below factor 1', scale < 1 && scale >= 0.75, `${scale}`);
  for (const [id] of layout) {
    const box = await page.locator('#' + id).boundingBox();
    await check(t, `${id} in the viewport`, box.x >= 0 && box.y >= 0 &&
                box.x + box.width <= 1093 + 1 / 64 && box.y + box.height <= 546 + 1 / 64,
                JSON.stringify(box));
  }
  const meta = await page.$eval('meta[name=viewport]', m => m.content).catch(() => '');
  await check(t, 'a phone lays the page out at its own width',
              meta === 'width=device-width, initial-scale=1', meta);
});

// The shown pattern: its canvas stands where it says, is at least 90 % of the viewport's
// height, and every device pixel of it has the colour of pattern pixel (30 + ⌊x · 200 / side⌋,
// 30 + ⌊y · 200 / side⌋) of the plane's picture: blocks of ⌊side / 200⌋ or ⌈side / 200⌉.
async function checkShown(t, page, canvasId, planeId, name) {
  const box = await page.$eval('#' + canvasId, e => ({...e.getBoundingClientRect().toJSON(),
                                                      side: e.width, hidden: e.hidden}));
  const view = await page.evaluate(() => [innerWidth, innerHeight]);
  await check(t, `${name}: shown`, !box.hidden && box.side > 0, JSON.stringify(box));
  const picture = await pixels(page, planeId);
  const screen = readPng(await page.screenshot());
  let wrong = 0, first = '';
  for (let y = 0; y < box.side; ++y) {
    for (let x = 0; x < box.side; ++x) {
      const at = 3 * ((Math.round(box.top) + y) * screen.width + Math.round(box.left) + x);
      const i = 3 * ((30 + Math.floor(y * 200 / box.side)) * 264 + 30 + Math.floor(x * 200 / box.side));
      if (screen.rgb[at] !== picture[i] || screen.rgb[at + 1] !== picture[i + 1] ||
          screen.rgb[at + 2] !== picture[i + 2]) {
        if (wrong++ === 0) first = `(${x}, ${y})`;
      }
    }
  }
  await check(t, `${name}: every block exact`, wrong === 0, `${wrong} pixels differ, first ${first}`);
  return {box, view};
}

// Показ in browsers as large as the two projectors: F5 shows the screen plane's pattern alone,
// at least 90 % of the viewport's height, with the readout beneath; the keys of a lesson act
// and are seen at once; Shift+F5 shows both planes; Esc returns to the window as it was.
for (const [width, height] of [[1024, 768], [1920, 1080]]) {
  pageTest(`Показ at ${width} × ${height}`, {viewport: {width, height}}, async (t, page) => {
    await open(page);
    await perform(page, {control: 'Command1'});
    await perform(page, {control: 'Command6'});
    await settle(page);
    const before = await page.$eval('#window', e => e.getBoundingClientRect().toJSON());
    await page.focus('#Command6');
    await page.keyboard.press('F5');
    const {box, view} = await checkShown(t, page, 'ShowScreen', 'Pic2', 'F5');
    await check(t, 'F5: the pattern covers at least 90 % of the height',
                box.height >= 0.9 * view[1] && box.bottom <= view[1], JSON.stringify(box));
    const line = await page.$eval('#ShowReadout', e => [e.textContent, e.getBoundingClientRect().top,
                                                        parseFloat(getComputedStyle(e).fontSize)]);
    await check(t, 'F5: the readout beneath the pattern, in large letters',
                line[0] === '500 ТГц · λ ≈ 600 нм · высота 250 · источников 30' &&
                    line[1] >= box.bottom - 0.5 && line[2] >= 20, JSON.stringify(line));
    const keys = [
      // (The height slider's element holds the height.)
      ['ArrowUp', 'SliderL', 255, 'высота 255'], ['ArrowDown', 'SliderL', 250, 'высота 250'],
      ['ArrowRight', 'SliderY', 55, 'высота 250'], ['ArrowLeft', 'SliderY', 50, 'высота 250'],
    ];
    for (const [key, id, value, words] of keys) {
      const earlier = await pixels(page, 'Pic2');
      await page.keyboard.press(key);
      await settle(page);
      const got = await page.$eval('#' + id, e => +e.value);
      const text = await page.textContent('#ShowReadout');
      const changed = !(await pixels(page, 'Pic2')).equals(earlier);
      await check(t, `${key} moves ${id} to ${value}, seen at once`,
                  got === value && text.includes(words) && changed, `${got}, «${text}», ${changed}`);
    }
    await page.keyboard.press('Space');
    await settle(page);
    const white = await page.evaluate(() => [document.getElementById('Check1').checked,
                                             document.getElementById('ProgressBar1').value]);
    await check(t, 'Space ticks the box and computes white light', white[0] && white[1] === 291,
                JSON.stringify(white));
    await checkShown(t, page, 'ShowScreen', 'Pic2', 'after Space');
    await page.fill('#Text1', '90').catch(() => {});  // behind the show: takes no input
    await page.keyboard.press('Enter');
    await settle(page);
    await check(t, 'Enter is «Старт»', await page.textContent('#ShowReadout') ===
                'белый свет, 450–740 ТГц · высота 250 · источников 30',
                await page.textContent('#ShowReadout'));
    await page.keyboard.press('Shift+F5');
    const sources = await checkShown(t, page, 'ShowSources', 'Pic1', 'Shift+F5, the sources');
    const screenPlane = await checkShown(t, page, 'ShowScreen', 'Pic2', 'Shift+F5, the screen');
    await check(t, 'Shift+F5: the planes side by side, the same size',
                sources.box.width === screenPlane.box.width && sources.box.right <= screenPlane.box.left &&
                    sources.box.top === screenPlane.box.top, JSON.stringify([sources.box, screenPlane.box]));
    await page.keyboard.press('Escape');
    const after = await page.$eval('#window', e => e.getBoundingClientRect().toJSON());
    const state = await page.evaluate(() => [document.getElementById('ShowView').hidden,
                                             document.activeElement.id]);
    await check(t, 'Esc returns to the window as it was',
                state[0] && state[1] === 'Command6' && JSON.stringify(after) === JSON.stringify(before),
                JSON.stringify([state, before, after]));
    await page.dblclick('#Pic2');
    const reopened = await page.$eval('#ShowView', e => !e.hidden);
    await page.dblclick('#ShowScreen');
    const closed = await page.$eval('#ShowView', e => e.hidden);
    await check(t, 'a double click opens and ends the show', reopened && closed);
  });
}

// F1 and «Справка (F1)» open the teacher's guide, made from docs/guide.md; Esc closes it.
pageTest('the help', {}, async (t, page) => {
  await open(page);
  await page.focus('#Command1');
  await page.keyboard.press('F1');
  const opened = await page.$eval('#HelpBox', box => box.open);
  const html = await page.$eval('#HelpText', e => e.innerHTML.trim());
  const guide = path.join(__dirname, '..', '..', 'docs', 'guide.md');
  const made = execFileSync('cmark-gfm', ['--extension', 'table', guide], {encoding: 'utf8'}).trim();
  await check(t, 'F1 opens the guide, as docs/guide.md makes it', opened && html === made,
              `${opened}, ${html.length} against ${made.length} characters`);
  await page.keyboard.press('Escape');
  await check(t, 'Esc closes it', !(await page.$eval('#HelpBox', box => box.open)));
  await page.click('#Help');
  await check(t, '«Справка (F1)» opens it', await page.$eval('#HelpBox', box => box.open));
  const title = await page.textContent('#HelpTitle');
  await check(t, 'it is titled «Справка — дифракция»', title === 'Справка — дифракция', title);
});

// Opens from a file and asks the network for nothing; the picture for the README, in a viewport
// of the window's size, where it is shown at factor 1.
const asked = [];
const offline = {viewport: {width: 529, height: 617}, offline: asked, only: 'chromium'};
pageTest('offline', offline, async (t, page) => {
  await open(page);
  for (const action of ['Command1', 'Check1 1', 'Command6']) {
    const [control, value] = action.split(' ');
    await perform(page, {control, value});
    await settle(page);
  }
  await check(t, 'the page asks the network for nothing', asked.length === 0, asked.join(', '));
  await page.locator('#window').screenshot({path: path.join(path.dirname(pagePath), 'page.png')});
});
