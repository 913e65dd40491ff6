// The page as assistive technology reads it: node tests/web/accessibility_test.cjs PAGE REFERENCE
//
// axe-core (from the lock file) finds no violation of WCAG 2.2's A and AA rules, target sizes
// included, at start, after a white-light run, in Показ and with the help open; the accessibility tree (Chromium's, as a
// screen reader gets it) names every control and picture in Russian, the height in its units;
// a run's end and a failure are said in a polite live region; the keyboard's focus goes from
// «Установка» to «Старт»; every control's focus mark is 2 px or more at 3 : 1 or more.
'use strict';
const fs = require('fs');
const path = require('path');
const {pagePath, browserName, pageTest, check, open, perform, settle} = require('./fixture.cjs');

const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

// The violations of WCAG 2.0, 2.1 and 2.2 at levels A and AA, each as «rule: the elements».
async function violations(page) {
  await page.evaluate(source => {
    if (!window.axe) (0, eval)(source);
  }, axeSource);
  const found = await page.evaluate(async () => {
    const result = await axe.run(document, {
      runOnly: {type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa']},
    });
    return result.violations.map(v => `${v.id}: ${v.nodes.map(n => n.target).join(', ')}`);
  });
  return found;
}

async function checkAxe(t, page, state) {
  const found = await violations(page);
  await check(t, `axe finds no violation ${state}`, found.length === 0, found.join('; '));
}

async function whiteLightRun(page) {
  for (const action of ['Command1', 'Check1 1', 'Command6']) {
    const [control, value] = action.split(' ');
    await perform(page, {control, value});
    await settle(page);
  }
}

pageTest('axe at start, after a white-light run, in Показ and with the help open', {},
         async (t, page) => {
  await open(page);
  await checkAxe(t, page, 'at start');
  await whiteLightRun(page);
  await checkAxe(t, page, 'after a white-light run');
  await page.click('#Show');
  await page.waitForSelector('#ShowView:not([hidden])');
  await checkAxe(t, page, 'in Показ');
  await page.keyboard.press('Escape');
  await page.click('#Pic1', {button: 'right'});
  await page.waitForSelector('#Pic1Menu:not([hidden])');
  await checkAxe(t, page, 'with the source plane\'s menu open');
  await page.keyboard.press('Escape');
  await page.click('#Help');
  await page.waitForSelector('#HelpBox[open]');
  await checkAxe(t, page, 'with the help open');
});

// Role, name, value and description of each element, from Chromium's accessibility tree.
async function accessible(page, ids) {
  const cdp = await page.context().newCDPSession(page);
  const read = {};
  for (const id of ids) {
    const {result} = await cdp.send('Runtime.evaluate',
                                    {expression: `document.getElementById('${id}')`});
    const {nodes} = await cdp.send('Accessibility.getPartialAXTree',
                                   {objectId: result.objectId, fetchRelatives: false});
    const node = nodes[0];
    const property = name => (node[name] && node[name].value !== undefined) ?
        String(node[name].value) : '';
    read[id] = [property('role'), property('name'), property('value'), property('description')];
  }
  await cdp.detach();
  return read;
}

const atStart = {
  window: ['main', '', '', ''],
  Command1: ['button', 'Установка', '', ''],
  Frame1: ['group', 'Настройки', '', ''],
  Text1: ['textbox', 'Частота излучения', '100', ''],
  SliderY: ['slider', 'Яркость', '50', ''],
  Slider1: ['slider', 'шаг рисования', '1', ''],
  SliderL: ['slider', 'Высота', '250', ''],
  Command6: ['button', 'Старт', '', ''],
  Check1: ['checkbox', 'белый цвет', '', ''],
  ProgressBar1: ['progressbar', 'ход расчёта белого света', '0', ''],
  Command4: ['button', 'Стоп', '', ''],
  Show: ['button', 'Показ (F5)', '', ''],
  Help: ['button', 'Справка (F1)', '', ''],
  // The source plane takes the arrows and Space for its cursor: an application, which says so.
  Pic1: ['application', 'Плоскость источников', '',
         'плоскость источников: пусто Щелчок ставит или убирает источник; стрелки двигают ' +
         'курсор, пробел ставит или убирает источник под ним; клавиша меню — заготовки опытов.'],
  Pic2: ['image', 'Плоскость экрана', '', 'плоскость экрана: пусто'],
};

pageTest('the accessibility tree', {only: 'chromium'}, async (t, page) => {
  await open(page);
  const compare = async (state, want) => {
    const read = await accessible(page, Object.keys(want));
    for (const [id, expected] of Object.entries(want)) {
      await check(t, `${state}: ${id} reads ${JSON.stringify(expected)}`,
                  JSON.stringify(read[id]) === JSON.stringify(expected), JSON.stringify(read[id]));
    }
  };
  await compare('at start', atStart);
  await whiteLightRun(page);
  await perform(page, {control: 'SliderL', value: '100'});
  await settle(page);
  const pic1 = (await accessible(page, ['Pic1'])).Pic1;
  await check(t, 'the source plane says how many sources it shows',
              /^плоскость источников: \d+ источник/.test(pic1[3]), pic1[3]);
  await compare('after a white-light run and a new height', {
    SliderL: ['slider', 'Высота', '200', ''],
    ProgressBar1: ['progressbar', 'ход расчёта белого света', '291', ''],
    Pic2: ['image', 'Плоскость экрана', '',
           'плоскость экрана: белый свет, 450–740 ТГц, высота 200, шаг 1'],
  });
  await page.click('#Show');
  await page.waitForSelector('#ShowView:not([hidden])');
  await compare('in Показ', {
    ShowView: ['dialog', 'Показ', '', ''],
    ShowScreen: ['image', 'Плоскость экрана', '',
                 'плоскость экрана: белый свет, 450–740 ТГц, высота 200, шаг 1'],
  });
  await page.keyboard.press('Escape');
  await page.click('#Help');
  await page.waitForSelector('#HelpBox[open]');
  await compare('with the help open', {
    HelpBox: ['dialog', 'Справка — дифракция', '', ''],
    HelpClose: ['button', 'Закрыть (Esc)', '', ''],
  });
  const applications = await page.$$eval('[role=application]', es => es.map(e => e.id));
  await check(t, 'no role «application» outside the source plane',
              applications.every(id => id === 'Pic1'), applications.join());
});

// The live region says how each run ended, and what went wrong.
pageTest('a run\'s end and a failure are said', {}, async (t, page) => {
  await open(page);
  const status = () => page.$eval('#RunStatus', e => [e.getAttribute('aria-live'), e.textContent]);
  await check(t, 'a polite live region, silent at start',
              JSON.stringify(await status()) === '["polite",""]', JSON.stringify(await status()));
  await whiteLightRun(page);
  const ended = 'Расчёт окончен, плоскость экрана: белый свет, 450–740 ТГц, высота 250, шаг 1.';
  await check(t, 'the end of a run', (await status())[1] === ended, (await status())[1]);
  await perform(page, {control: 'Check1', value: '0'});
  await perform(page, {control: 'Text1', value: '1e400'});
  await perform(page, {control: 'Command6'});
  const messages = await settle(page);
  const failed = (await status())[1];
  await check(t, 'a failure', messages.length === 1 && failed === 'Ошибка: ' + messages[0],
              `${failed}, ${messages}`);
});

// Space or Enter on «Установка» sets the sources up and hands the focus to «Старт», where Enter
// starts a run.
for (const key of ['Space', 'Enter']) {
  pageTest(`${key} on «Установка», then Enter`, {}, async (t, page) => {
    await open(page);
    await page.keyboard.press('Tab');
    await page.keyboard.press(key === 'Space' ? ' ' : 'Enter');
    await settle(page);
    const focused = await page.evaluate(() => document.activeElement.id);
    await check(t, 'the focus is on «Старт»', focused === 'Command6', focused);
    await page.keyboard.press('Enter');
    await settle(page);
    const described = await page.textContent('#Pic2Description');
    await check(t, 'Enter on «Старт» computed',
                described.startsWith('плоскость экрана: 500 ТГц'), described);
  });
}

// WCAG's relative luminance and contrast ratio, of colours as the browser computes them.
function rgbOf(text) {
  return text.match(/[\d.]+/g).slice(0, 3).map(Number);
}
function luminance(rgb) {
  const c = rgb.map(v => v / 255)
                .map(v => v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
  return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
}
function contrast(a, b) {
  const [la, lb] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (la + 0.05) / (lb + 0.05);
}

// Tab reaches each control with its focus mark: the outline the browser draws for a keyboard's
// focus, at least 2 px, against the window's background at least 3 : 1. The picture of the
// window with the mark on «Старт» is kept beside the page.
const windowSized = {viewport: {width: 529, height: 617}};
pageTest('a focus mark on every control', windowSized, async (t, page) => {
  await open(page);
  const background = rgbOf(await page.$eval('#window', e => getComputedStyle(e).backgroundColor));
  for (let i = 0; i < 10; ++i) {
    await page.keyboard.press('Tab');
    const [id, width, style, colour] = await page.evaluate(() => {
      const e = document.activeElement, s = getComputedStyle(e);
      return [e.id, parseFloat(s.outlineWidth), s.outlineStyle, s.outlineColor];
    });
    const ratio = contrast(rgbOf(colour), background);
    await check(t, `${id}: a mark of ${width} px, ${ratio.toFixed(1)} : 1`,
                style !== 'none' && width >= 2 && ratio >= 3, `${style} ${width} ${colour}`);
    if (id === 'Command6') {
      await page.screenshot({path: path.join(path.dirname(pagePath), `focus-${browserName}.png`)});
    }
  }
});
