// The page when its program fails: node tests/web/failures_test.cjs PAGE REFERENCE_DIR
//
// A call into the program that throws or is rejected, or the program's abort, opens the error
// box, which says that the page must be reloaded and offers it; every control is disabled, and
// the reload gives a page that works.
'use strict';
const {pageTest, check, open, perform} = require('./fixture.cjs');

// Each fault is made in the page once it has started; then the actions, which meet it.
const faults = [
  ['a call into the program throws at once',
   () => {
     Module.page.takeEvent = () => {
       throw new Error('проба: takeEvent');
     };
   },
   ['Command1']],
  ['a call is rejected in the middle of a white-light run',
   () => {
     Module.page.setProgress = () => {
       throw new Error('проба: setProgress');
     };
   },
   ['Command1', 'Check1 1', 'Command6']],
  ['the program aborts', () => Module.onAbort('проба'), []],
];

for (const [name, fault, actions] of faults) {
  pageTest(name, {}, async (t, page) => {
    await open(page);
    await page.evaluate(fault);
    for (const action of actions) {
      const [control, value] = action.split(' ');
      await perform(page, {control, value});
    }
    const message = await page.evaluate(() => Module.page.settled());
    await check(t, 'the error box says that the page must be reloaded',
                typeof message === 'string' && /перезагрузить/i.test(message), message);
    const box = await page.evaluate(() => ({
      open: document.getElementById('ErrorBox').open,
      reload: (b => b && !b.hidden && b.textContent.trim())(
          document.getElementById('ErrorReload')),
      enabled: [...document.querySelectorAll('#window button, #window input')]
                   .filter(e => !e.disabled).map(e => e.id),
    }));
    await check(t, 'the error box is open', box.open);
    await check(t, 'it offers «Перезагрузить»', box.reload === 'Перезагрузить', box.reload);
    await check(t, 'every control is disabled', box.enabled.length === 0, box.enabled.join());
    await Promise.all([page.waitForEvent('load'), page.click('#ErrorReload')]);
    await page.waitForSelector('#window.started');
    await perform(page, {control: 'Command1'});
    const after = await page.evaluate(() => Module.page.settled());
    await check(t, 'the page works again after the reload',
                after === null && await page.$eval('#Command1', b => b.disabled), `${after}`);
  }, 30000);
}
