// The page's script: lays the window out, turns the browser's input into the queue of events
// that the program's event point processes, and shows what the program writes.
Module.page = (() => {
  // The window's layout table (core/window_layout.txt, made into window_layout.js).
  const layout = Module.windowLayout;
  // Tick spacing, small and large change of each slider.
  const sliders = {Slider1: [1, 1, 5], SliderY: [25, 1, 5], SliderL: [10, 1, 5]};
  const $ = id => document.getElementById(id);

  const queue = [];
  let running = true;  // a handler of the program is on the stack, or the program has not started
  let stopped = false;  // the program failed: nothing calls it again
  const channel = new MessageChannel();
  const turns = [];
  channel.port1.onmessage = () => turns.shift()();

  // The height slider's element holds the height, 100 at the bottom to 300 at the top, which a
  // screen reader reads as its value; the program's SliderL is its position, 300 − the height,
  // 0 at the top, as in the window.
  const positionOf = id => id === 'SliderL' ? 300 - $(id).value : +$(id).value;
  function post(control, value, text) {
    if (control === 'SliderL') $('SliderL').setAttribute('aria-valuetext', $('SliderL').value);
    // The controls' codes, by their ids (core/control_events.h, by web/contract.cpp).
    if (!(control in contract.controls)) throw new Error(`no control ${control}`);
    queue.push({control: contract.controls[control], value, text});
    pump();
  }
  function pump() {
    if (stopped || running || queue.length === 0) return settle();
    running = true;
    // A call that throws at once fails as one that is rejected later.
    Promise.resolve()
        .then(() => ccall('web_process_events', null, [], [], {async: true}))
        .then(() => {
          running = false;
          pump();
        }, stop);
  }
  // The program cannot go on (a call into it failed, or it aborted): its state is whatever the
  // failure left. The error box says so and offers the reload; no control takes input any more.
  function stop(what) {
    if (stopped) return;
    stopped = true;
    queue.length = 0;
    console.log(`дифракция: внутренняя ошибка: ${what && what.stack || what}`);
    for (const control of document.querySelectorAll('#window button, #window input'))
      control.disabled = true;
    $('window').classList.add('started');
    $('ErrorOK').hidden = true;
    $('ErrorReload').hidden = false;
    const box = $('ErrorBox');
    $('ErrorMessage').textContent =
        'Внутренняя ошибка: программа страницы остановилась. Страницу нужно перезагрузить.';
    if (!box.open) box.showModal();
    $('ErrorReload').focus();
    settle($('ErrorMessage').textContent);
  }
  Module.onAbort = stop;
  // Those who wait for the program to finish what it was given, or to show an error.
  let waiting = [];
  function settle(error) {
    if (stopped && error === undefined) error = $('ErrorMessage').textContent;
    if (error === undefined && (running || queue.length > 0)) return;
    for (const resolve of waiting) resolve(error === undefined ? null : error);
    waiting = [];
  }

  // Each control at its place, 15 twips a pixel; the box's label stands where the window's box
  // does. (Emscripten's optimiser of this script takes no destructuring in loops.)
  const placed = name => $(name === 'Check1' ? 'Check1Box' : name);
  const pixels = twips => Math.floor(twips / 15) + 'px';
  $('window').style.width = pixels(layout.width);
  $('window').style.height = pixels(layout.height);
  for (const place of layout.places) {
    if (!place.page) continue;
    const style = placed(place.name).style;
    ['left', 'top', 'width', 'height'].forEach((side, i) => {
      style[side] = pixels(place.twips[i]);
    });
  }
  // The window scaled by the largest factor at which it fits the viewport, one factor for every
  // control, text and picture, again after each change of the viewport (a resize, the browser's
  // zoom or full screen). Below 1 it shrinks down to 0.75 (a laptop's browser at 125 % fits so);
  // below that it stays at 0.75, and the page scrolls to every control.
  // (The window is zoomed, not transformed: the browser then lays it out and rounds it to whole
  // screen pixels at that size, so texts are drawn at their size and the pictures end sharply.)
  function fit() {
    const width = Math.floor(layout.width / 15), height = Math.floor(layout.height / 15);
    const scale = Math.min(innerWidth / width, innerHeight / height);
    document.documentElement.style.setProperty('--scale', Math.max(0.75, scale));
  }
  addEventListener('resize', fit);
  fit();

  $('ErrorReload').addEventListener('click', () => location.reload());
  // The box that offers the reload stays until the reload.
  $('ErrorBox').addEventListener('cancel', event => {
    if (stopped) event.preventDefault();
  });

  for (const id of ['Command1', 'Command6', 'Command4'])
    $(id).addEventListener('click', () => post(id, 0));
  $('Text1').addEventListener('input', () => post('Text1', 0, $('Text1').value));
  // Enter in the field is «Старт».
  $('Text1').addEventListener('keydown', event => {
    if (event.key !== 'Enter' || event.isComposing) return;
    event.preventDefault();
    post('Command6', 0);
  });
  $('Check1').addEventListener('change', () => post('Check1', $('Check1').checked ? 1 : 0));
  for (const id in sliders) {
    const tick = sliders[id][0], small = sliders[id][1], large = sliders[id][2];
    const slider = $(id);
    const ticks = slider.list;
    for (let v = +slider.min; v <= +slider.max; v += tick) ticks.append(new Option('', v));
    slider.addEventListener('input', () => post(id, positionOf(id)));
    // Arrows by the small change, Page Up and Page Down by the large one, Home and End to the
    // ends: the handle moves the way the key points, as on the desktop. Home takes the height
    // to the top, where the window's position 0 is.
    const moves = {ArrowRight: small, ArrowLeft: -small, ArrowUp: small, ArrowDown: -small,
                   PageUp: large, PageDown: -large};
    const home = id === 'SliderL' ? +slider.max : +slider.min;
    const end = id === 'SliderL' ? +slider.min : +slider.max;
    slider.addEventListener('keydown', event => {
      let value;
      if (event.key in moves) value = +slider.value + moves[event.key];
      else if (event.key === 'Home') value = home;
      else if (event.key === 'End') value = end;
      else return;
      event.preventDefault();
      value = Math.min(+slider.max, Math.max(+slider.min, value));
      if (value === +slider.value) return;
      slider.value = value;
      post(id, positionOf(id));
    });
  }

  const contexts = {Pic1: $('Pic1').getContext('2d'), Pic2: $('Pic2').getContext('2d')};
  const images = {Pic1: new ImageData(264, 264), Pic2: new ImageData(264, 264)};
  const timing = new URLSearchParams(location.search).has('timing');
  const timings = [];

  return {
    timing,
    timings,
    // The oldest event: its control's code, with its value and its text (copied into the
    // program's memory, which the program frees) stored at the two addresses.
    takeEvent(value, text) {
      const event = queue.shift();
      if (!event) return contract.none;
      HEAP32[value >> 2] = event.value | 0;
      let copy = 0;
      if (event.text !== undefined) {
        const size = lengthBytesUTF8(event.text) + 1;
        copy = _malloc(size);
        stringToUTF8(event.text, copy, size);
      }
      HEAP32[text >> 2] = copy;
      return event.control;
    },
    setProgress(maximum, value) {
      const bar = $('ProgressBar1');
      bar.max = maximum;
      if (value >= 0) bar.value = value;
    },
    started(loaded) {
      if (loaded) $('window').classList.add('started');
      running = false;
      if (loaded) Module.planes.started();
      pump();
    },
    // An event for the program, from the planes' script (web/planes.js).
    post,
    // For tests and timings: resolves with null once every event has been handled, or with the
    // message when the error box opens.
    settled() {
      return new Promise(resolve => {
        waiting.push(resolve);
        if ($('ErrorBox').open) settle($('ErrorMessage').textContent);
        else settle();
      });
    },
    // A button disabled while it has the focus hands it to the next step, as «Установка» to
    // «Старт»; the browser would drop it to the page.
    setEnabled(id, enabled) {
      const element = $(id);
      if (!enabled && document.activeElement === element && id === 'Command1') $('Command6').focus();
      element.disabled = !enabled;
    },
    setText(id, text) {
      const element = $(id);
      if (id === 'SliderL') {
        element.value = 300 - text;
        element.setAttribute('aria-valuetext', element.value);
      } else if ('value' in element && element.tagName === 'INPUT') {
        element.value = text;
      } else {
        element.textContent = text;
      }
      if (id === 'Readout') Module.lesson.refresh();
    },
    // The picture's pixels are red, green, blue and a zero byte: opaque in the canvas.
    showPicture(id, pixels) {
      const data = images[id].data;
      data.set(pixels);
      for (let i = 3; i < data.length; i += 4) data[i] = 255;
      contexts[id].putImageData(images[id], 0, 0);
      Module.lesson.refresh();
    },
    // A message to the page's own port comes back as the next task, with none of the 4 ms
    // that browsers add to a chain of zero timeouts.
    nextTurn() {
      return new Promise(resolve => {
        turns.push(resolve);
        channel.port2.postMessage(0);
      });
    },
    showError(message) {
      const box = $('ErrorBox');
      $('ErrorMessage').textContent = message;
      return new Promise(resolve => {
        box.addEventListener('close', resolve, {once: true});
        box.showModal();
        $('ErrorOK').focus();
        settle(message);
      });
    },
    reportTiming(line) {
      timings.push(line);
      console.log(line);
      let shown = $('timing');
      if (!shown) {
        shown = document.createElement('pre');
        shown.id = 'timing';
        document.body.append(shown);
      }
      shown.textContent = timings.slice(-8).join('\n');
    },
  };
})();
