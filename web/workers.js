// The page's pool of workers for the white-light blocks (web/workers.cpp is the program's side).
// Started at load from a Blob URL, which a page opened from a file may use, each worker gets
// the kernels' module (web/worker_kernel.cpp, compiled here once); a block's groups go out in
// pieces, a few per worker and four in flight for each, and come back as transferred buffers that
// are copied into the program's memory. Where workers cannot start, one fails, or one does not
// answer in time, the pool is closed and the program computes on its own thread from then on.
// ?workers=N sets the count (0: none); otherwise one per core the browser reports, at most 8,
// and none on one core.
Module.workers = (() => {
  // The header's slots and the answers (kernels/steps_job_header.h, by web/contract.cpp).
  const slot = contract.slots, answer = contract.results;
  const query = new URLSearchParams(location.search);
  const cores = navigator.hardwareConcurrency || 1;
  let wanted = query.has('workers') ? Math.floor(Number(query.get('workers')))
                                    : cores > 1 ? Math.min(cores, 8) : 0;
  if (!(wanted >= 0 && wanted <= 64)) wanted = 0;
  const pool = [];
  let live = false, failed = false;
  // The block in flight, whose pieces' answers it takes (null: none, or it was dropped).
  let inFlight = null;
  let blockId = 0;
  const spare = [];  // buffers for the intensities of pieces
  const kMaxSpare = 16;
  // For tests and timings: blocks the workers computed, and why the pool failed, if it did.
  const stats = {cores, wanted, blocks: 0, pieces: 0, ms: 0, workMs: 0, failure: ''};

  // How long a worker may keep the pool waiting before the pool is closed: for its start, and
  // for each piece from the moment the worker takes it up (its answer to the piece before), the
  // larger of 2 s and ten times what the piece is expected to take. That is its points × sources
  // × (steps + 4) terms (a block's start costs about four steps) at the slowest rate a piece has
  // shown, and at least kLeastNs a term, several times this kernel's rate in today's browsers.
  const kStartMs = 5000, kLeastMs = 2000, kLeastNs = 5;
  let nsPerTerm = kLeastNs;
  const bound = terms => Math.max(kLeastMs, 10 * terms * nsPerTerm * 1e-6);

  function fail(why) {
    if (failed) return;
    failed = true;
    live = false;
    stats.failure = String(why);
    console.log(`дифракция: рабочие потоки закрыты (${stats.failure}); ` +
                'блоки белого света считает сама страница');
    for (const worker of pool) {
      clearTimeout(worker.timer);
      worker.terminate();
    }
    pool.length = 0;
    if (inFlight) inFlight.fail();
  }

  // The worker's oldest piece, if any, is due within its bound from now.
  function awaitNext(worker) {
    clearTimeout(worker.timer);
    if (worker.pending.length === 0) return;
    const ms = bound(worker.pending[0]);
    worker.timer = setTimeout(
        () => fail(`рабочий поток не вернул часть блока за ${(ms / 1000).toFixed(1)} с`), ms);
  }

  // A worker's answer to a piece: its clock goes on to its next piece, and the answer goes to
  // its block unless that block was dropped.
  function answered(worker, m) {
    if (failed) return;
    const terms = worker.pending.shift();
    awaitNext(worker);
    // (A piece of a few milliseconds says nothing of the rate: a page's clock is coarse.)
    if (m.ms >= 10) nsPerTerm = Math.max(nsPerTerm, m.ms * 1e6 / terms);
    ++stats.pieces;
    stats.workMs += m.ms;
    if (m.result === answer.doesNotFit) return fail('часть блока не поместилась в рабочий поток');
    if (inFlight && inFlight.id === m.id) inFlight.take(worker, m);
    else if (spare.length < kMaxSpare) spare.push(m.intensity);
  }

  function startOne(url, module) {
    return new Promise((resolve, reject) => {
      const worker = new Worker(url);
      worker.pending = [];  // the terms of the pieces it has been given and not yet answered
      worker.timer = 0;
      pool.push(worker);
      worker.onerror = event => {
        event.preventDefault();
        fail(event.message || 'ошибка в рабочем потоке');
        reject(new Error(stats.failure));
      };
      worker.onmessageerror = () => fail('сообщение рабочему потоку не прочитано');
      worker.onmessage = event => {
        if (event.data.kind !== 'ready') return reject(new Error(event.data.message));
        worker.onmessage = event => answered(worker, event.data);
        resolve(worker);
      };
      worker.postMessage({kind: 'start', module});
    });
  }

  const ready = (() => {
    if (wanted === 0) return Promise.resolve(false);
    try {
      if (typeof Worker === 'undefined' || typeof WebAssembly === 'undefined')
        throw new Error('в этом браузере нет Worker');
      const decode = text => Uint8Array.from(atob(text), c => c.charCodeAt(0));
      const script = new Blob([decode(Module.workerParts.script)], {type: 'text/javascript'});
      const url = URL.createObjectURL(script);
      return WebAssembly.compile(decode(Module.workerParts.wasm))
          .then(module => new Promise((resolve, reject) => {
            const starts = [];
            for (let i = 0; i < wanted; ++i) starts.push(startOne(url, module));
            const timer = setTimeout(() => reject(new Error(
                `рабочие потоки не начали работу за ${kStartMs / 1000} с`)), kStartMs);
            Promise.all(starts).then(resolve, reject).finally(() => clearTimeout(timer));
          }))
          .then(() => {
            live = !failed;
            return live;
          }, error => {
            fail(error.message || error);
            return false;
          });
    } catch (error) {
      fail(error.message || error);
      return Promise.resolve(false);
    }
  })();

  // The block's groups [0, groups) over the pool: answer.done, answer.notFinite when some
  // phase was not finite, answer.unavailable when the pool failed (nothing is then taken from
  // it); the tally into the header's slots. Arguments are addresses in the program's memory,
  // which the program leaves as they are until the block ends or is dropped.
  function runPieces(headerAt, pxAt, pyAt, sxAt, syAt, intensityAt, stride) {
    const header = HEAPF64.slice(headerAt >> 3, (headerAt >> 3) + slot.size);
    const groups = header[slot.Groups], points = header[slot.Points];
    const steps = header[slot.Steps], count = header[slot.Count];
    const sx = HEAPF64.slice(sxAt >> 3, (sxAt >> 3) + count);
    const sy = HEAPF64.slice(syAt >> 3, (syAt >> 3) + count);
    // Pieces shrink as the block goes on (each a share of what is left), so that the workers
    // end it close together; none below a sixteenth of an even share.
    const least = Math.max(1, Math.floor(groups / (16 * pool.length)));
    const id = ++blockId;
    let next = 0, outstanding = 0, result = answer.done, recomputed = 0, libm = 0;
    // A block that goes on from the one before gets that block's pieces again, each first to the
    // worker that kept its rotation; a worker with none of its own left takes one from the
    // worker with the most, which then starts it accurately.
    const block = header[slot.Block], from = header[slot.GoesOnFrom];
    const own = new Map(pool.map(worker => [worker, []]));
    let left = 0;
    if (from !== 0 && last.block === from && last.groups === groups) {
      for (const p of last.pieces)
        if (own.has(p.worker)) own.get(p.worker).push([p.g0, p.g1]);
      for (const pieces of own.values()) left += pieces.length;
      if (left > 0) next = groups;
    }
    const computed = [];
    const start = performance.now();
    return new Promise(resolve => {
      const nextPiece = worker => {
        if (left > 0) {
          let pieces = own.get(worker);
          if (pieces.length === 0)
            for (const other of own.values()) if (other.length > pieces.length) pieces = other;
          --left;
          return pieces === own.get(worker) ? pieces.shift() : pieces.pop();
        }
        if (next === groups) return null;
        const g0 = next;
        const share = Math.ceil((groups - g0) / (3 * pool.length));
        next = Math.min(groups, g0 + Math.max(least, share));
        return [g0, next];
      };
      const give = worker => {
        const range = nextPiece(worker);
        if (!range) return;
        const g0 = range[0], g1 = range[1];
        const piece = header.slice();
        piece[slot.Points] = Math.min(4 * (g1 - g0), points - 4 * g0);
        piece[slot.Groups] = g1 - g0;
        const px = HEAPF64.slice((pxAt >> 3) + 4 * g0, (pxAt >> 3) + 4 * g1);
        const py = HEAPF64.slice((pyAt >> 3) + 4 * g0, (pyAt >> 3) + 4 * g1);
        // The intensities come back in a buffer that went out with the piece, taken from those
        // that came back before: no new memory to clear and fault in each time. Each holds the
        // most steps of a block.
        const bytes = 16 * (g1 - g0) * contract.maxSteps;
        let out = spare.findIndex(b => b.byteLength >= bytes);
        out = out < 0 ? new ArrayBuffer(bytes) : spare.splice(out, 1)[0];
        worker.postMessage({kind: 'piece', id, g0, g1, header: piece, px, py, sx, sy, out},
                           [px.buffer, py.buffer, out]);
        ++outstanding;
        worker.pending.push(piece[slot.Points] * count * (steps + 4));
        if (worker.pending.length === 1) awaitNext(worker);
      };
      const take = (worker, m) => {
        --outstanding;
        if (m.result === answer.notFinite) result = answer.notFinite;
        if (result === answer.done) {
          computed.push({g0: m.g0, g1: m.g1, worker});
          const width = 4 * (m.g1 - m.g0);
          for (let k = 0; k < steps; ++k)
            HEAPF32.set(new Float32Array(m.intensity, 4 * k * width, width),
                        (intensityAt >> 2) + k * stride + 4 * m.g0);
          recomputed += m.recomputed;
          libm += m.libm;
        }
        if (spare.length < kMaxSpare) spare.push(m.intensity);
        give(worker);
        if (outstanding > 0 || next < groups || left > 0) return;
        inFlight = null;
        last = result === answer.done ? {block, groups, pieces: computed}
                                      : {block: 0, groups: 0, pieces: []};
        HEAPF64[(headerAt >> 3) + slot.Recomputed] = recomputed;
        HEAPF64[(headerAt >> 3) + slot.Libm] = libm;
        if (result === answer.done) ++stats.blocks;
        stats.ms += performance.now() - start;
        resolve(result);
      };
      inFlight = {id, take, fail: () => resolve(answer.unavailable)};
      // Four in flight for each, so that a worker computes on while the page's thread takes no
      // answers: while it brings COL up to date, and after a click, when the browser holds the
      // workers' messages until it has drawn its next frame (up to 16 ms). With two, four
      // workers waited for that frame in every run's first block: 72–79 ms a run against 66–72.
      for (let i = 0; i < 4; ++i) for (const worker of pool) give(worker);
    });
  }

  // The last block the pool computed whole: its number in the chain, its groups, and which
  // worker computed which piece (each keeps the rotation its pieces left).
  let last = {block: 0, groups: 0, pieces: []};

  // The block started last: its promise, and a number that dropping it changes.
  let current = null, generation = 0;

  return {
    stats,
    ready,
    usable() {
      return wanted > 0 && !failed;
    },
    // Starts the block's pieces (once the pool is ready) and returns at once; end() then
    // resolves with its answer, as runPieces's.
    begin(header, px, py, sx, sy, intensity, stride) {
      const mine = ++generation;
      const run = () => runPieces(header, px, py, sx, sy, intensity, stride);
      // Started, the pool posts the pieces now, so that they are computed while the program
      // goes on (a promise's callback would wait until the program awaits the block).
      if (live) return current = run();
      current = ready.then(ok => ok && live && mine === generation ? run() : answer.unavailable);
    },
    end() {
      const block = current;
      current = null;
      return block;
    },
    // Drops the block started: nothing more of it is sent or written; what its workers still
    // compute is thrown away when it comes back.
    drop() {
      ++generation;
      current = null;
      inFlight = null;
    },
  };
})();
