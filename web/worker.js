// One worker of the page's pool (web/workers.js): instantiates the kernels' module it is sent
// and computes the pieces of white-light blocks it is given, one at a time, in the order they
// come. `contract` (web/contract.cpp) stands before this script: the header's slots.
'use strict';
const slot = contract.slots;
let kernel = null;

onmessage = event => {
  const m = event.data;
  if (m.kind === 'start') {
    // Of what the module imports, these paths call only two: the calls through its table that
    // C++ exceptions would unwind (none is thrown here: one would end the pool, as any error
    // does), and the notice that its memory grew, which needs nothing (the views are made after
    // each run). Whatever else it names fails loudly.
    const imports = {};
    for (const i of WebAssembly.Module.imports(m.module)) {
      imports[i.module] = imports[i.module] || {};
      imports[i.module][i.name] = () => {
        throw new Error(`${i.module}.${i.name}`);
      };
      if (i.name.startsWith('invoke_'))
        imports[i.module][i.name] = (index, ...args) =>
            kernel.__indirect_function_table.get(index)(...args);
      if (i.name === 'emscripten_notify_memory_growth') imports[i.module][i.name] = () => {};
    }
    WebAssembly.instantiate(m.module, imports).then(instance => {
      kernel = instance.exports;
      if (kernel._initialize) kernel._initialize();
      postMessage({kind: 'ready'});
    }, error => postMessage({kind: 'failed', message: String(error)}));
    return;
  }
  if (m.kind === 'piece') {
    const k = kernel, buffer = k.memory.buffer;
    const header = new Float64Array(buffer, k.worker_header(), m.header.length);
    header.set(m.header);
    new Float64Array(buffer, k.worker_px(), m.px.length).set(m.px);
    new Float64Array(buffer, k.worker_py(), m.py.length).set(m.py);
    new Float64Array(buffer, k.worker_sx(), m.sx.length).set(m.sx);
    new Float64Array(buffer, k.worker_sy(), m.sy.length).set(m.sy);
    const t0 = performance.now();
    const result = k.worker_run(m.g0);
    const ms = performance.now() - t0;
    // The rotations the pieces keep may have grown the memory, which detaches the views above.
    const after = k.memory.buffer;
    const back = new Float64Array(after, k.worker_header(), m.header.length);
    const length = 4 * back[slot.Groups] * back[slot.Steps];
    const intensity = m.out && m.out.byteLength >= 4 * length ? new Float32Array(m.out, 0, length)
                                                              : new Float32Array(length);
    if (result === contract.results.done)
      intensity.set(new Float32Array(after, k.worker_intensity(), length));
    postMessage({kind: 'done', id: m.id, g0: m.g0, g1: m.g1, result, ms,
                 recomputed: back[slot.Recomputed], libm: back[slot.Libm],
                 intensity: intensity.buffer}, [intensity.buffer]);
    return;
  }
  throw new Error(`unknown message ${m.kind}`);
};
