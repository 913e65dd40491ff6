// The browser the page's tests drive, behind one small seam: launch() gives a browser whose
// newPage(options) opens a page in a context of its own and whose close() ends it. Everything
// else the tests do goes through the page they are given, in Playwright's terms. Chromium is
// Debian's, found on PATH and driven by playwright-core; Firefox is Debian's firefox-esr, driven
// by puppeteer-core over WebDriver BiDi (Playwright drives only its own builds of Firefox), its
// page given the part of Playwright's page that the tests use. No browser is downloaded.
'use strict';
const fs = require('fs');
const path = require('path');

// The system's browser (Debian's package of that name), found on PATH.
function onPath(program) {
  for (const dir of (process.env.PATH || '').split(':')) {
    const candidate = path.join(dir, program);
    if (dir && fs.existsSync(candidate)) return candidate;
  }
  throw new Error(`${program} не найден в PATH: установите пакет ${program}`);
}
const systemChromium = () => onPath('chromium');

// options: viewport {width, height}, deviceScaleFactor, init (a function run in the page before
// its own script), offline (a list that collects every address outside file: and data: the
// page asks for, each refused).
async function launchChromium() {
  const {chromium} = require('playwright-core');
  const browser = await chromium.launch({executablePath: systemChromium()});
  return {
    name: 'chromium',
    version: () => browser.version(),
    async newPage(options = {}) {
      const settings = {};
      if (options.viewport) settings.viewport = options.viewport;
      if (options.deviceScaleFactor) settings.deviceScaleFactor = options.deviceScaleFactor;
      const context = await browser.newContext(settings);
      if (options.init) await context.addInitScript(options.init);
      if (options.offline) {
        await context.route('**/*', route => {
          const url = route.request().url();
          if (url.startsWith('file:') || url.startsWith('data:')) return route.continue();
          options.offline.push(url);
          return route.abort();
        });
      }
      const page = await context.newPage();
      return {page, close: () => context.close()};
    },
    close: () => browser.close(),
  };
}

// A Puppeteer page with the methods of Playwright's page that the tests call, as they call them.
function playwrightLike(page) {
  // An element by Playwright's selector: CSS, then « >> text=TEXT» (the element inside whose
  // text is TEXT) or « >> nth=N» (the Nth found), as the tests write them.
  const find = selector => page.evaluateHandle(selector => {
    const [css, ...steps] = selector.split(' >> ');
    let found = [...document.querySelectorAll(css)];
    for (const step of steps) {
      const [kind, value] = [step.slice(0, step.indexOf('=')), step.slice(step.indexOf('=') + 1)];
      if (kind === 'nth') found = found.slice(+value, +value + 1);
      else found = found.flatMap(e => [e, ...e.querySelectorAll('*')])
                       .filter(e => e.textContent.trim() === value).slice(-1);
    }
    return found[0] || null;
  }, selector);
  const element = async selector => {
    const handle = await find(selector);
    if (!(await handle.evaluate(e => e !== null))) throw new Error(`нет элемента ${selector}`);
    return handle;
  };
  const centre = async selector => (await element(selector)).evaluate(e => {
    const r = e.getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2];
  });
  const locator = selector => ({
    scrollIntoViewIfNeeded: async () => (await element(selector))
        .evaluate(e => e.scrollIntoView({block: 'center', inline: 'center'})),
    boundingBox: async () => (await element(selector)).boundingBox(),
    // A trial click only asks whether the control itself would take a click at its centre.
    async click(options = {}) {
      await locator(selector).scrollIntoViewIfNeeded();
      const [x, y] = await centre(selector);
      if (options.trial) {
        const hit = await (await element(selector)).evaluate((e, x, y) => {
          const target = document.elementFromPoint(x, y);
          return !!target && e.contains(target);
        }, x, y);
        if (!hit) throw new Error(`${selector} не принимает щелчок в (${x}, ${y})`);
        return;
      }
      await page.mouse.click(x, y, {button: options.button || 'left'});
    },
    screenshot: async options => (await element(selector)).screenshot(options),
  });
  return {
    goto: url => page.goto(url),
    waitForSelector: selector => page.waitForSelector(selector),
    title: () => page.title(),
    on: (event, listener) => page.on(event, listener),
    waitForEvent: event => new Promise(resolve => page.once(event, resolve)),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    $eval: (selector, fn, ...args) => page.$eval(selector, fn, ...args),
    $$eval: (selector, fn, arg) => page.$$eval(selector, fn, arg),
    textContent: selector => page.$eval(selector, e => e.textContent),
    focus: selector => page.focus(selector),
    async press(selector, key) {
      await page.focus(selector);
      await page.keyboard.press(key);
    },
    click: (selector, options) => locator(selector).click(options),
    async dblclick(selector) {
      const [x, y] = await centre(selector);
      await page.mouse.click(x, y, {count: 2});
    },
    dispatchEvent: (selector, type, init) => page.$eval(selector, (e, type, init) => {
      const kind = /click|mouse|contextmenu/.test(type) ? MouseEvent : Event;
      e.dispatchEvent(new kind(type, {bubbles: true, cancelable: true, ...init}));
    }, type, init),
    waitForTimeout: ms => new Promise(resolve => setTimeout(resolve, ms)),
    check: selector => playwrightLike(page).setChecked(selector, true),
    async setChecked(selector, checked) {
      if (await page.$eval(selector, e => e.checked) !== checked) await locator(selector).click();
    },
    // As Playwright fills a field: focused, its text replaced, one input event.
    fill: (selector, text) => page.$eval(selector, (e, text) => {
      e.focus();
      e.value = text;
      e.dispatchEvent(new Event('input', {bubbles: true}));
    }, text),
    // «Shift+F10»: the modifiers held down around the key.
    keyboard: {
      async press(keys) {
        const [key, ...held] = keys.split('+').reverse();
        for (const k of held) await page.keyboard.down(k);
        await page.keyboard.press(key === 'Space' ? ' ' : key);
        for (const k of held) await page.keyboard.up(k);
      },
    },
    mouse: {click: (x, y) => page.mouse.click(x, y)},
    setViewportSize: async size => page.setViewport({...page.viewport(), ...size}),
    screenshot: async options => Buffer.from(await page.screenshot(options)),
    locator,
  };
}

async function launchFirefox() {
  const puppeteer = require('puppeteer-core');
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: onPath('firefox-esr'), headless: true,
    protocol: 'webDriverBiDi',
  });
  return {
    name: 'firefox',
    version: () => browser.version(),
    async newPage(options = {}) {
      if (options.offline) throw new Error('страница без сети проверяется только в Chromium');
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({...(options.viewport || {width: 1280, height: 720}),
                              deviceScaleFactor: options.deviceScaleFactor || 1});
      if (options.init) await page.evaluateOnNewDocument(options.init);
      return {page: playwrightLike(page), close: () => context.close()};
    },
    close: () => browser.close(),
  };
}

const browsers = {chromium: launchChromium, firefox: launchFirefox};

// DIFFRACTION_BROWSER names the browser (chromium when unset).
function launch(name = process.env.DIFFRACTION_BROWSER || 'chromium') {
  if (!(name in browsers)) {
    throw new Error(`неизвестный браузер «${name}»; есть: ${Object.keys(browsers).join(', ')}`);
  }
  return browsers[name]();
}

module.exports = {launch, systemChromium};
