// The actions a user makes on the page, and what the tests read from it, for every script that
// drives the page (the tests through fixture.cjs, the timings). The page is opened from
// pagePath: the first argument of the command, or DIFFRACTION_PAGE.
'use strict';
const path = require('path');

const pagePath = path.resolve(process.argv[2] || process.env.DIFFRACTION_PAGE || '');

// Opens the page afresh; the program places the same sources at every start.
async function open(page, query = '') {
  await page.goto('file://' + pagePath + query);
  await page.waitForSelector('#window.started');
}

// The value the slider's element takes for a value of the program's control: the height
// slider's element holds the height, 300 − SliderL.
const elementValue = (control, value) => control === 'SliderL' ? String(300 - value) : value;

// One action as a user makes it. A click lands even on a disabled button (which takes none). A
// slider is moved by setting its value, as a drag that ends there does, with one input event.
async function perform(page, action) {
  const {control, value} = action;
  if (control.startsWith('Command')) return page.click('#' + control, {force: true});
  if (control === 'Pic1') {
    const [x, y] = value.split(' ').map(Number);
    const box = await page.locator('#Pic1').boundingBox();
    return page.mouse.click(box.x + (x + 0.5) * box.width / 264,
                            box.y + (y + 0.5) * box.height / 264);
  }
  if (control === 'Preset') {
    await page.dispatchEvent('#Pic1', 'contextmenu', {button: 2, clientX: 1, clientY: 1});
    return page.click(`#Pic1Menu [role=menuitem] >> nth=${value}`);
  }
  if (control === 'Experiment') return page.evaluate(text => { location.hash = text; }, value);
  if (control === 'Text1') return page.fill('#Text1', value);
  if (control === 'Check1') return page.setChecked('#Check1', value === '1');
  return page.$eval('#' + control, (slider, v) => {
    slider.value = v;
    slider.dispatchEvent(new Event('input', {bubbles: true}));
  }, elementValue(control, value));
}

// Actions that come while the one before them runs: delivered in the same turn of the browser,
// so the program meets them at its first event point. Clicks and changes are made in the page.
function performTogether(page, actions) {
  actions = actions.map(a => ({...a, value: a.control.startsWith('Slider') ?
                                               elementValue(a.control, a.value) : a.value}));
  return page.evaluate(actions => {
    for (const {control, value} of actions) {
      const element = document.getElementById(control);
      if (control.startsWith('Command')) {
        element.click();
      } else if (control === 'Pic1') {
        const [x, y] = value.split(' ').map(Number);
        const box = element.getBoundingClientRect();
        element.dispatchEvent(new MouseEvent('click', {
          bubbles: true, clientX: box.left + (x + 0.5) * box.width / 264,
          clientY: box.top + (y + 0.5) * box.height / 264}));
      } else if (control === 'Preset') {
        document.querySelectorAll('#Pic1Menu [role=menuitem]')[+value].click();
      } else if (control === 'Experiment') {
        location.hash = value;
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
async function settle(page, messages = []) {
  for (;;) {
    const message = await page.evaluate(() => Module.page.settled());
    if (message === null) return messages;
    messages.push(message);
    await page.click('#ErrorOK');
  }
}

// The canvas's pixels, red, green and blue, 264 x 264 x 3 bytes.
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

module.exports = {pagePath, open, perform, performTogether, settle, pixels, difference};
