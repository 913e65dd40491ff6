// The page's workers: node tests/web/workers_test.cjs PAGE REFERENCE_DIR
//
// White light on 0, 1, 2 and 4 workers gives the native program's pixels; where workers cannot
// start, or one fails in the middle of a block, or one does not answer in time, the pool is
// closed and the page computes on its own thread with the same pixels.
'use strict';
const {pageTest, check, open, perform, settle, playScenario, whiteLight} =
    require('./fixture.cjs');

const stats = page => page.evaluate(() => Module.workers.stats);

for (const workers of [0, 1, 2, 4]) {
  for (const scenario of whiteLight) {
    pageTest(`${scenario.name} (${workers} workers)`, {}, async (t, page) => {
      await playScenario(t, page, scenario, `?workers=${workers}`);
      const s = await stats(page);
      await check(t, 'the workers computed',
                  workers === 0 ? s.blocks === 0 : s.blocks > 0 && s.failure === '',
                  JSON.stringify(s));
    });
  }
}

// `init` runs in the page before its script.
const fallbacks = {
  'no Worker': () => {
    delete window.Worker;
  },
  // The first piece sent to a worker, of a white-light block, becomes a message it does not
  // know, on which it throws.
  'a worker dies': () => {
    const post = Worker.prototype.postMessage;
    let sent = false;
    Worker.prototype.postMessage = function(message, transfer) {
      if (!sent && message.kind === 'piece') {
        sent = true;
        return post.call(this, {kind: 'die'});
      }
      return post.call(this, message, transfer);
    };
  },
  // The first worker made is sent nothing, so it never answers, not even to its start.
  'a worker never starts': () => {
    const post = Worker.prototype.postMessage;
    let silent = null;
    Worker.prototype.postMessage = function(message, transfer) {
      if (silent === null) silent = this;
      if (this !== silent) return post.call(this, message, transfer);
    };
  },
  // The first piece of a white-light block is never sent, so its worker never answers it.
  'a worker never answers a piece': () => {
    const post = Worker.prototype.postMessage;
    let dropped = false;
    Worker.prototype.postMessage = function(message, transfer) {
      if (!dropped && message.kind === 'piece') {
        dropped = true;
        return;
      }
      return post.call(this, message, transfer);
    };
  },
};

for (const [name, init] of Object.entries(fallbacks)) {
  pageTest(`${name}: the page computes alone`, {init}, async (t, page) => {
    await playScenario(t, page, whiteLight[0], '?workers=2');
    const s = await stats(page);
    await check(t, 'the page computed alone', s.blocks === 0 && s.failure !== '',
                JSON.stringify(s));
  });
}

// Each block's first pieces go out before the program awaits the block, so that the workers
// compute while the page's thread brings COL up to date, or computes the run's first step.
const countPieces = () => {
  window.posts = [];
  const post = Worker.prototype.postMessage;
  Worker.prototype.postMessage = function(message, transfer) {
    if (message.kind === 'piece') posts.push({id: message.id, awaited: window.awaited || 0});
    return post.call(this, message, transfer);
  };
};
pageTest('a block goes out before the program awaits it', {init: countPieces}, async (t, page) => {
  await open(page, '?workers=2');
  await page.evaluate(async () => {
    await Module.workers.ready;
    const end = Module.workers.end;
    Module.workers.end = function() {
      window.awaited = (window.awaited || 0) + 1;
      return end.call(this);
    };
  });
  for (const [control, value] of [['Command1'], ['Check1', '1'], ['Command6']]) {
    await perform(page, {control, value});
    await settle(page);
  }
  const posts = await page.evaluate(() => posts);
  const late = [];
  for (const id of new Set(posts.map(p => p.id))) {
    const first = Math.min(...posts.filter(p => p.id === id).map(p => p.awaited));
    if (first !== id - 1) late.push(`block ${id} after ${first} awaits`);
  }
  await check(t, 'blocks on the workers', posts.length > 0, JSON.stringify(await stats(page)));
  await check(t, 'each block\'s first pieces before its await', late.length === 0, late.join(', '));
});
