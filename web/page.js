// The page's script: lays the window out, turns the browser's input into the queue of events
// that the program's event point processes, and shows what the program writes.
Module.page = (() => {
  // Left, top, width and height in twips, as the window's layout gives them; 15 twips make one
  // pixel. The controls of Frame1 are placed relative to the frame.
  const layout = {
    Command1: [510, 450, 1335, 420],
    Frame1: [150, 1080, 2295, 3030],
    Text1: [330, 525, 840, 285],
    Label1: [1230, 405, 900, 465],
    SliderY: [210, 1695, 1680, 270],
    Label4: [255, 1275, 675, 315],
    Label2: [1095, 1275, 735, 300],
    Slider1: [435, 2565, 1155, 255],
    Label8: [330, 2160, 450, 330],
    Label3: [900, 2190, 1170, 300],
    SliderL: [2970, 210, 630, 3585],
    Label5: [2970, 3795, 630, 285],
    Command6: [375, 4260, 1665, 375],
    Check1Box: [2145, 4350, 1395, 255],
    ProgressBar1: [405, 4845, 2400, 255],
    Command4: [360, 5490, 1710, 300],
    Pic1: [3720, 135, 3960, 3960],
    Label7: [4620, 4125, 1980, 225],
    Pic2: [3720, 4740, 3960, 3960],
    Label6: [4560, 8745, 2280, 240],
  };
  // Tick spacing, small and large change of each slider.
  const sliders = {Slider1: [1, 1, 5], SliderY: [25, 1, 5], SliderL: [10, 1, 5]};
  // The codes of web/browser.h.
  const codes = {Command1: 1, Command6: 2, Command4: 3, Slider1: 4, SliderY: 5, SliderL: 6,
                 Check1: 7, Text1: 8};
  const $ = id => document.getElementById(id);

  const queue = [];
  let running = true;  // a handler of the program is on the stack, or the program has not started
  let stopped = false;  // the program failed: nothing calls it again
  const channel = new MessageChannel();
  const turns = [];
  channel.port1.onmessage = () => turns.shift()();

  function post(control, value, text) {
    queue.push({control: codes[control], value, text});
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

  // (Emscripten's optimiser of this script takes no destructuring in loops.)
  for (const id in layout) {
    const style = $(id).style;
    const twips = layout[id];
    ['left', 'top', 'width', 'height'].forEach((side, i) => {
      style[side] = Math.floor(twips[i] / 15) + 'px';
    });
  }
  // The window scaled by the largest factor at which it fits the viewport, one factor for every
  // control, text and picture, again after each change of the viewport (a resize, the browser's
  // zoom or full screen). Below 1 it stays at 1, and the page scrolls to every control.
  // (The window is zoomed, not transformed: the browser then lays it out and rounds it to whole
  // screen pixels at that size, so texts are drawn at their size and the pictures end sharply.)
  function fit() {
    // The window's client area, 7935 x 9255 twips.
    const width = Math.floor(7935 / 15), height = Math.floor(9255 / 15);
    const scale = Math.min(innerWidth / width, innerHeight / height);
    document.documentElement.style.setProperty('--scale', Math.max(1, scale));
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
  $('Check1').addEventListener('change', () => post('Check1', $('Check1').checked ? 1 : 0));
  for (const id in sliders) {
    const tick = sliders[id][0], small = sliders[id][1], large = sliders[id][2];
    const slider = $(id);
    const ticks = slider.list;
    for (let v = +slider.min; v <= +slider.max; v += tick) ticks.append(new Option('', v));
    slider.addEventListener('input', () => post(id, +slider.value));
    // Arrows by the small change, Page Up and Page Down by the large one, Home and End to the
    // ends. The height slider has its minimum at the top: its keys move the handle the way they
    // point, as on the desktop.
    const down = id === 'SliderL' ? -1 : 1;
    const moves = {ArrowRight: small, ArrowLeft: -small, ArrowUp: small * down,
                   ArrowDown: -small * down, PageUp: large * down, PageDown: -large * down};
    slider.addEventListener('keydown', event => {
      let value;
      if (event.key in moves) value = +slider.value + moves[event.key];
      else if (event.key === 'Home') value = +slider.min;
      else if (event.key === 'End') value = +slider.max;
      else return;
      event.preventDefault();
      value = Math.min(+slider.max, Math.max(+slider.min, value));
      if (value === +slider.value) return;
      slider.value = value;
      post(id, value);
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
      if (!event) return 0;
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
      pump();
    },
    // For tests and timings: resolves with null once every event has been handled, or with the
    // message when the error box opens.
    settled() {
      return new Promise(resolve => {
        waiting.push(resolve);
        if ($('ErrorBox').open) settle($('ErrorMessage').textContent);
        else settle();
      });
    },
    setText(id, text) {
      const element = $(id);
      if ('value' in element && element.tagName === 'INPUT') element.value = text;
      else element.textContent = text;
    },
    // The picture's pixels are red, green, blue and a zero byte: opaque in the canvas.
    showPicture(id, pixels) {
      const data = images[id].data;
      data.set(pixels);
      for (let i = 3; i < data.length; i += 4) data[i] = 255;
      contexts[id].putImageData(images[id], 0, 0);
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
