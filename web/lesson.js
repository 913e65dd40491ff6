// Показ and the help on the page, as in the window: F5, «Показ (F5)» or a double click on the
// screen plane shows its pattern alone over the whole viewport (Shift+F5 both planes side by
// side) with the readout beneath; there the arrows move the height and the brightness, Space
// ticks or clears the box and computes, Enter is «Старт», and Esc, F5 or a double click end it.
// F1 and «Справка (F1)» open the teacher's guide, which Esc closes. The page takes F5 and F1
// only while it has the focus: the browser keeps its reload in its menu and on Ctrl+R.
Module.lesson = (() => {
  'use strict';
  const $ = id => document.getElementById(id);
  const view = $('ShowView');
  let both = false;
  let focused = null;  // what had the focus before the show
  const shown = () => !view.hidden;

  // The 200 x 200 pattern of the plane's 264 x 264 canvas, without its grey margin, enlarged to
  // side x side device pixels at (left, top): device pixel x shows pattern pixel x * 200 / side,
  // so every pattern pixel is a run of ⌊side / 200⌋ or ⌈side / 200⌉ pixels, never blended.
  function paint(canvas, plane, side, left, top, ratio) {
    canvas.hidden = false;
    canvas.width = side;
    canvas.height = side;
    Object.assign(canvas.style, {left: left / ratio + 'px', top: top / ratio + 'px',
                                 width: side / ratio + 'px', height: side / ratio + 'px'});
    if (side === 0) return;
    const from = $(plane).getContext('2d').getImageData(30, 30, 200, 200).data;
    const image = new ImageData(side, side);
    const to = image.data;
    const column = new Int32Array(side);
    for (let x = 0; x < side; ++x) column[x] = 4 * Math.floor(x * 200 / side);
    for (let y = 0, at = 0; y < side; ++y) {
      const row = 800 * Math.floor(y * 200 / side);
      for (let x = 0; x < side; ++x, at += 4) {
        const i = row + column[x];
        to[at] = from[i];
        to[at + 1] = from[i + 1];
        to[at + 2] = from[i + 2];
        to[at + 3] = 255;
      }
    }
    canvas.getContext('2d').putImageData(image, 0, 0);
  }

  // The readout's line takes 7 % of the height (at least 30 pixels), the pictures the rest.
  function layOut() {
    const ratio = devicePixelRatio || 1;
    const width = Math.round(innerWidth * ratio), height = Math.round(innerHeight * ratio);
    const band = Math.max(Math.round(30 * ratio), Math.ceil(height * 0.07));
    const room = Math.max(0, height - band);
    let side, left;
    if (both) {
      const gap = Math.floor(width / 50);
      side = Math.max(0, Math.min(Math.floor((width - gap) / 2), room));
      left = Math.floor((width - 2 * side - gap) / 2);
      paint($('ShowSources'), 'Pic1', side, left, Math.floor((room - side) / 2), ratio);
      left += side + gap;
    } else {
      side = Math.max(0, Math.min(width, room));
      left = Math.floor((width - side) / 2);
      $('ShowSources').hidden = true;
    }
    const top = Math.floor((room - side) / 2);
    paint($('ShowScreen'), 'Pic2', side, left, top, ratio);
    const line = $('ShowReadout');
    Object.assign(line.style, {top: (top + side) / ratio + 'px', height: band / ratio + 'px',
                               lineHeight: band / ratio + 'px'});
    // As large as the line allows: 60 % of its height, smaller if it would not fit across.
    for (let size = Math.floor(band * 0.6 / ratio); size >= 8; --size) {
      line.style.fontSize = size + 'px';
      if (line.getBoundingClientRect().width <= innerWidth * 0.96) break;
    }
  }

  function open(bothPlanes) {
    both = bothPlanes;
    if (!shown()) {
      focused = document.activeElement;
      view.hidden = false;
      $('window').inert = true;
      view.focus();
    }
    layOut();
  }

  function close() {
    view.hidden = true;
    $('window').inert = false;
    if (focused && focused.focus) focused.focus();
  }

  function openHelp() {
    const box = $('HelpBox');
    if (!box.open) box.showModal();
  }

  // A slider moved as its own keys move it: one input event.
  function move(id, by) {
    const slider = $(id);
    const value = Math.min(+slider.max, Math.max(+slider.min, +slider.value + by));
    if (value === +slider.value) return;
    slider.value = value;
    slider.dispatchEvent(new Event('input', {bubbles: true}));
  }

  // The keys of a lesson, each as the window's control would take it: ↑ higher (the height
  // slider's handle up; its element holds the height), ← and → the brightness, by the sliders'
  // large change of 5.
  const keys = {
    ArrowUp: () => move('SliderL', 5),
    ArrowDown: () => move('SliderL', -5),
    ArrowLeft: () => move('SliderY', -5),
    ArrowRight: () => move('SliderY', 5),
    ' ': () => {
      $('Check1').click();
      $('Command6').click();
    },
    Enter: () => $('Command6').click(),
    Escape: close,
  };

  addEventListener('keydown', event => {
    // A box that waits for an answer keeps its keys (Esc closes it), F5 and F1 doing nothing.
    if ($('ErrorBox').open) {
      if (event.key === 'F5' || event.key === 'F1') event.preventDefault();
      return;
    }
    if (event.key === 'F5') {
      event.preventDefault();
      if (event.shiftKey) open(!(shown() && both));
      else if (shown()) close();
      else open(false);
    } else if (event.key === 'F1') {
      event.preventDefault();
      openHelp();
    } else if (shown() && event.key in keys && !event.altKey && !event.ctrlKey && !event.metaKey) {
      event.preventDefault();
      keys[event.key]();
    }
  });
  $('Show').addEventListener('click', () => open(false));
  $('Help').addEventListener('click', openHelp);
  $('Pic2').addEventListener('dblclick', () => open(false));
  view.addEventListener('dblclick', close);
  addEventListener('resize', () => {
    if (shown()) layOut();
  });

  return {
    // What the planes or the readout show has changed.
    refresh() {
      if (shown()) layOut();
    },
  };
})();
