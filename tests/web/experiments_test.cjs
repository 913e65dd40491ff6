// What only the page does with experiments: node tests/web/experiments_test.cjs PAGE REFERENCE_DIR
//
// The experiment kept in the address's fragment (replaced as the settings change, opened from
// it, a bad one reported), the keyboard's cursor drawn over the source plane, the planes' menus
// by the menu key and a long press, the experiment copied, and the picture downloaded: its size,
// pixels and chunks read back apart from the writer (tests/web/png.cjs, node's zlib). The edits'
// pictures against the native program's are scenarios (scenarios.txt).
'use strict';
const fs = require('fs');
const {pageTest, check, open, settle, pixels, perform} = require('./fixture.cjs');
const {readPng} = require('./png.cjs');

const hash = page => page.evaluate(() => decodeURIComponent(location.hash.slice(1)));
const pic1Entries = page =>
  page.$$eval('#Pic1Menu [role=menuitem]', items => items.map(i => i.textContent));

// The text chunks of a PNG file: {keyword: the rest of the chunk}.
function textChunks(buffer) {
  const texts = {};
  for (let at = 8; at < buffer.length;) {
    const length = buffer.readUInt32BE(at);
    const kind = buffer.toString('latin1', at + 4, at + 8);
    const data = buffer.subarray(at + 8, at + 8 + length);
    if (kind === 'tEXt' || kind === 'iTXt') {
      const zero = data.indexOf(0);
      texts[kind + ':' + data.toString('latin1', 0, zero)] = data.subarray(zero + 1);
    }
    at += 12 + length;
  }
  return texts;
}

pageTest('the address keeps the experiment', {}, async (t, page) => {
  await open(page);
  await check(t, 'no fragment before setup', (await hash(page)) === '', await hash(page));
  await perform(page, {control: 'Command1', value: ''});
  await settle(page);
  const entries = await page.evaluate(() => history.length);
  await perform(page, {control: 'Preset', value: '1'});
  await settle(page);
  const two = 'v1_f=100_h=250_st=1_b=50_w=0_s=90.100,110.100';
  await check(t, 'a preset is kept', (await hash(page)) === two, await hash(page));
  await perform(page, {control: 'SliderL', value: '100'});
  await perform(page, {control: 'Text1', value: '90'});
  await perform(page, {control: 'Check1', value: '1'});
  await settle(page);
  const changed = 'v1_f=90_h=200_st=1_b=50_w=1_s=90.100,110.100';
  await check(t, 'the settings are kept as they change', (await hash(page)) === changed,
              await hash(page));
  const now = await page.evaluate(() => history.length);
  await check(t, 'in place of the page\'s entry in the history', now === entries, now);

  // A bookmark of it opens the same experiment: the same pictures as an experiment opened
  // into a running page.
  await page.evaluate(() => { location.hash = 'v1_f=90_h=200_st=1_b=50_w=0_s=90.100,110.100'; });
  await settle(page);
  const want = {Pic1: await pixels(page, 'Pic1'), Pic2: await pixels(page, 'Pic2')};
  await open(page, '#v1_f=90_h=200_st=1_b=50_w=0_s=90.100,110.100');
  await settle(page);
  for (const id of ['Pic1', 'Pic2'])
    await check(t, `${id} as opened into a running page`,
                (await pixels(page, id)).equals(want[id]));
  const controls = await page.evaluate(() =>
    ['Text1', 'SliderL', 'Slider1', 'SliderY'].map(id => document.getElementById(id).value)
        .concat(document.getElementById('Check1').checked));
  // (The height slider's element holds the height, 300 − SliderL.)
  await check(t, 'the controls set', JSON.stringify(controls) === '["90","200","1","50",false]',
              JSON.stringify(controls));
  const disabled = await page.$eval('#Command1', b => b.disabled);
  await check(t, 'set up: «Установка» disabled', disabled);
});

pageTest('an address that cannot be read', {}, async (t, page) => {
  await open(page, '#v1_s=100.101');
  const messages = await settle(page);
  await check(t, 'the error box says what and where',
              messages.length === 1 && messages[0].includes('«100.101» не на сетке'),
              JSON.stringify(messages));
  const enabled = await page.$eval('#Command1', b => !b.disabled);
  await check(t, 'the page as it starts', enabled);
});

pageTest('the keyboard on the source plane', {}, async (t, page) => {
  await open(page, '#v1_st=10_s=');
  await settle(page);
  const before = await pixels(page, 'Pic1');
  await page.focus('#Pic1');
  for (const key of ['ArrowRight', 'Shift+ArrowDown', 'Space']) await page.keyboard.press(key);
  await settle(page);
  await check(t, 'Space adds under the cursor', (await hash(page)).endsWith('_s=102.120'),
              await hash(page));
  const said = await page.textContent('#Pic1Say');
  await check(t, 'a screen reader hears where', said === 'курсор: 102, 120, источник', said);
  const square = await page.evaluate(() => {
    const c = document.getElementById('Pic1Cursor'), p = document.getElementById('Pic1');
    return {shown: getComputedStyle(c).display !== 'none', left: c.offsetLeft - p.offsetLeft,
            top: c.offsetTop - p.offsetTop, side: c.offsetWidth};
  });
  await check(t, 'the cursor drawn over the plane around its point',
              square.shown && square.left === 30 + 102 - 5 && square.top === 30 + 120 - 5 &&
                  square.side === 11, JSON.stringify(square));
  await page.keyboard.press('Space');
  await settle(page);
  await check(t, 'the cursor is not in the picture: Space again gives the picture before',
              (await pixels(page, 'Pic1')).equals(before));
  await page.focus('#Pic2');
  const hidden = await page.$eval('#Pic1Cursor', c => getComputedStyle(c).display === 'none');
  await check(t, 'the cursor shows only while the plane has the focus', hidden);
});

// (Puppeteer presses no menu key, and Firefox over WebDriver BiDi reports no download.)
pageTest('the planes\' menus', {only: 'chromium'}, async (t, page) => {
  await open(page);
  const names = await pic1Entries(page);
  const want = ['Один источник', 'Два источника, 20', 'Два источника, 40', 'Два источника, 80',
                'Решётка: 3 через 20', 'Решётка: 5 через 20', 'Решётка: 9 через 20', 'Щель',
                'Две щели', 'Кольцо', 'Случайно', 'Убрать все', 'Копировать опыт',
                'Сохранить картинку…'];
  await check(t, 'the entries, in Russian', names.join() === want.join(), names.join());
  await page.focus('#Pic1');
  await page.keyboard.press('ContextMenu');
  const focused = await page.evaluate(() => document.activeElement.textContent);
  await check(t, 'the menu key opens it at its first entry', focused === 'Один источник', focused);
  for (let k = 0; k < 3; ++k) await page.keyboard.press('ArrowUp');  // round to «Убрать все»
  await page.keyboard.press('Enter');
  await settle(page);
  await check(t, 'the arrows walk it and Enter takes an entry: before setup, the setup with it',
              (await hash(page)).endsWith('_s=') &&
                  await page.$eval('#Command1', b => b.disabled), await hash(page));
  const closed = await page.$eval('#Pic1Menu', m => m.hidden);
  await check(t, 'and closes it, the focus back on the plane',
              closed && await page.evaluate(() => document.activeElement.id === 'Pic1'));
  await page.keyboard.press('Shift+F10');
  await page.keyboard.press('Escape');
  await check(t, 'Escape closes it', await page.$eval('#Pic1Menu', m => m.hidden));

  // A long press of a finger opens it; the tap that ends it edits nothing.
  const box = await page.locator('#Pic1').boundingBox();
  await page.evaluate(([x, y]) => {
    const canvas = document.getElementById('Pic1');
    canvas.dispatchEvent(new PointerEvent('pointerdown',
        {bubbles: true, pointerType: 'touch', clientX: x, clientY: y}));
  }, [box.x + box.width / 2, box.y + box.height / 2]);
  await page.waitForTimeout(800);
  await check(t, 'a long press opens the menu', !(await page.$eval('#Pic1Menu', m => m.hidden)));
  await page.evaluate(() => {
    const canvas = document.getElementById('Pic1');
    canvas.dispatchEvent(new PointerEvent('pointerup', {bubbles: true, pointerType: 'touch'}));
    canvas.dispatchEvent(new MouseEvent('click', {bubbles: true}));
  });
  await settle(page);
  await check(t, 'and its tap edits nothing', (await hash(page)).endsWith('_s='), await hash(page));
  await page.keyboard.press('Escape');
  await page.click('#Pic2', {button: 'right'});
  const entries = await page.$$eval('#Pic2Menu [role=menuitem]', i => i.map(e => e.textContent));
  await check(t, 'the screen plane\'s menu', entries.join() === 'Сохранить картинку…',
              entries.join());
});

pageTest('the experiment copied', {init: () => {
  window.copied = [];
  Object.defineProperty(navigator, 'clipboard', {value: {writeText: text => {
    window.copied.push(text);
    return Promise.resolve();
  }}});
}}, async (t, page) => {
  await open(page, '#v1_st=5_s=80.100,100.100,120.100');
  await settle(page);
  await page.click('#Pic1', {button: 'right'});
  await page.click('#Pic1Menu >> text=Копировать опыт');
  await settle(page);
  const copied = await page.evaluate(() => window.copied);
  await check(t, 'onto the clipboard',
              copied.join() === 'v1_f=100_h=250_st=5_b=50_w=0_s=80.100,100.100,120.100',
              copied.join());
});

pageTest('the picture downloaded', {only: 'chromium'}, async (t, page) => {
  await open(page, '#v1_st=3_s=90.100,110.100');
  await settle(page);
  for (const [plane, how, name] of [
    ['Pic2', () => page.keyboard.press('Control+s'), 'дифракция-500ТГц-высота250.png'],
    ['Pic1', async () => {
      await page.click('#Pic1', {button: 'right'});
      await page.click('#Pic1Menu >> text=Сохранить картинку…');
    }, 'дифракция-источники-2.png'],
  ]) {
    const [download] = await Promise.all([page.waitForEvent('download'), how()]);
    await check(t, `${plane}: named from the settings`, download.suggestedFilename() === name,
                download.suggestedFilename());
    const file = fs.readFileSync(await download.path());
    const png = readPng(file);
    await check(t, `${plane}: 800 x 800`, png.width === 800 && png.height === 800,
                `${png.width} x ${png.height}`);
    const shown = await pixels(page, plane);
    let wrong = 0;
    for (let y = 0; y < 800; ++y)
      for (let x = 0; x < 800; ++x) {
        const from = 3 * ((30 + (y >> 2)) * 264 + 30 + (x >> 2)), to = 3 * (y * 800 + x);
        for (let c = 0; c < 3; ++c) wrong += png.rgb[to + c] !== shown[from + c];
      }
    await check(t, `${plane}: each pixel of the plane a 4 x 4 block`, wrong === 0, wrong);
    const texts = textChunks(file);
    const experiment = texts['tEXt:Experiment'];
    const want = 'v1_f=100_h=250_st=3_b=50_w=0_s=90.100,110.100';
    await check(t, `${plane}: the experiment inside`,
                experiment && experiment.toString('latin1') === want, String(experiment));
    const words = texts['iTXt:Description'];
    const text = words ? words.subarray(2).toString('utf8') : '';
    await check(t, `${plane}: the settings in Russian words`,
                text.startsWith('ru\0Описание\0') &&
                    text.includes('Источников 2: (90, 100), (110, 100)'),
                text);
  }
});

pageTest('the 61st source refused in the readout', {}, async (t, page) => {
  const points = Array.from({length: 60}, (_, k) => `${20 + 2 * k}.100`).join(',');
  await open(page, `#v1_st=10_s=${points}`);
  await settle(page);
  await perform(page, {control: 'Pic1', value: '130 180'});
  await settle(page);
  const readout = await page.textContent('#Readout');
  await check(t, 'says so', readout.includes('60'), readout);
  await check(t, 'and adds nothing', (await hash(page)).endsWith(points), await hash(page));
});
