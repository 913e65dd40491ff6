// The browser the page's tests drive, behind one small seam: launch() gives a browser whose
// newPage(options) opens a page in a context of its own and whose close() ends it. Everything
// else the tests do goes through the page they are given. Chromium is Debian's, found on PATH
// and driven by playwright-core; no browser is downloaded.
'use strict';
const fs = require('fs');
const path = require('path');

// The system's Chromium (Debian's chromium package), found on PATH.
function systemChromium() {
  for (const dir of (process.env.PATH || '').split(':')) {
    const candidate = path.join(dir, 'chromium');
    if (dir && fs.existsSync(candidate)) return candidate;
  }
  throw new Error('chromium не найден в PATH: установите пакет chromium');
}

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

const browsers = {chromium: launchChromium};

// DIFFRACTION_BROWSER names the browser (chromium when unset).
function launch(name = process.env.DIFFRACTION_BROWSER || 'chromium') {
  if (!(name in browsers)) {
    throw new Error(`неизвестный браузер «${name}»; есть: ${Object.keys(browsers).join(', ')}`);
  }
  return browsers[name]();
}

module.exports = {launch, systemChromium};
