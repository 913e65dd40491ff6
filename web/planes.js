// The planes' own input on the page: the source plane edited by a click or a tap, by the arrows
// and Space under a cursor drawn over it, the planes' menus (right click, long press, the menu
// key), Ctrl+S; and what the program hands back: the address's fragment, a download, the
// clipboard. What each does is the program's (web/page.cpp); this only turns input into events.
'use strict';
Module.planes = (() => {
  const $ = id => document.getElementById(id);
  const post = (control, value, text) => Module.page.post(control, value, text);
  const pic1 = $('Pic1'), pic2 = $('Pic2'), cursor = $('Pic1Cursor');

  // The picture's pixel (264 to the canvas's side) under a point of the viewport.
  function picturePixel(canvas, clientX, clientY) {
    const r = canvas.getBoundingClientRect();
    const at = (v, from, length) =>
      Math.min(263, Math.max(0, Math.floor((v - from) * 264 / length)));
    return [at(clientX, r.left, r.width), at(clientY, r.top, r.height)];
  }

  // The menus: a list of buttons that opens beside the pointer, or at the picture's corner from
  // the keyboard; the arrows walk it, Escape or a click elsewhere closes it.
  let openMenu = null;
  function showMenu(menu, canvas, clientX, clientY) {
    closeMenu();
    menu.hidden = false;
    const r = canvas.getBoundingClientRect();
    const x = clientX === undefined ? r.left + 8 : clientX;
    const y = clientY === undefined ? r.top + 8 : clientY;
    menu.style.left = Math.max(0, Math.min(x, innerWidth - menu.offsetWidth)) + 'px';
    menu.style.top = Math.max(0, Math.min(y, innerHeight - menu.offsetHeight)) + 'px';
    openMenu = {menu, canvas};
    menu.querySelector('[role=menuitem]').focus();
  }
  function closeMenu(refocus) {
    if (!openMenu) return;
    openMenu.menu.hidden = true;
    if (refocus) openMenu.canvas.focus();
    openMenu = null;
  }
  function menuKeys(event) {
    const items = [...event.currentTarget.querySelectorAll('[role=menuitem]')];
    const at = items.indexOf(document.activeElement);
    const go = {ArrowDown: 1, ArrowUp: -1}[event.key];
    if (go) items[(at + go + items.length) % items.length].focus();
    else if (event.key === 'Home') items[0].focus();
    else if (event.key === 'End') items[items.length - 1].focus();
    else if (event.key === 'Escape' || event.key === 'Tab') closeMenu(true);
    else return;
    event.preventDefault();
  }
  function entry(menu, text, onChoose) {
    const item = document.createElement('button');
    item.setAttribute('role', 'menuitem');
    item.tabIndex = -1;
    item.textContent = text;
    item.addEventListener('click', () => {
      closeMenu(true);
      onChoose();
    });
    menu.append(item);
  }
  addEventListener('pointerdown', event => {
    if (openMenu && !openMenu.menu.contains(event.target)) closeMenu(false);
  }, true);

  // A canvas with a menu: the right button or the menu key (both a contextmenu event), and a
  // long press of a finger or a pen, which some browsers do not turn into one.
  function withMenu(canvas, menu) {
    menu.addEventListener('keydown', menuKeys);
    canvas.addEventListener('contextmenu', event => {
      event.preventDefault();
      // From the keyboard the event comes with no pointer position to open at.
      const fromKeys = event.button !== 2 && event.clientX === 0 && event.clientY === 0;
      showMenu(menu, canvas, fromKeys ? undefined : event.clientX,
               fromKeys ? undefined : event.clientY);
    });
    let press = null;
    canvas.addEventListener('pointerdown', event => {
      if (event.pointerType === 'mouse') return;
      const x = event.clientX, y = event.clientY;
      press = {x, y, long: false,
               timer: setTimeout(() => {
                 press.long = true;
                 showMenu(menu, canvas, x, y);
               }, 600)};
    });
    const cancel = () => press && clearTimeout(press.timer);
    canvas.addEventListener('pointermove', event => {
      if (press && Math.hypot(event.clientX - press.x, event.clientY - press.y) > 10) cancel();
    });
    canvas.addEventListener('pointerup', cancel);
    canvas.addEventListener('pointercancel', cancel);
    // A long press opened the menu: the click that follows it edits nothing.
    return () => {
      const long = press && press.long;
      press = null;
      return long;
    };
  }

  const wasLongPress = withMenu(pic1, $('Pic1Menu'));
  withMenu(pic2, $('Pic2Menu'));
  entry($('Pic2Menu'), 'Сохранить картинку…', () => post('SavePicture', 2));

  pic1.addEventListener('click', event => {
    if (wasLongPress()) return;
    const [px, py] = picturePixel(pic1, event.clientX, event.clientY);
    post('Pic1Click', py * 1000 + px);
  });
  const moves = {ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1]};
  pic1.addEventListener('keydown', event => {
    if (event.key in moves) {
      const by = event.shiftKey ? 10 : 1;
      const [dx, dy] = moves[event.key];
      post('Pic1Key', (dx * by + 50) + 100 * (dy * by + 50));
    } else if (event.key === ' ') {
      post('Pic1Toggle', 0);
    } else {
      return;
    }
    event.preventDefault();
  });
  // Shown while the plane has the focus, as the window's.
  pic1.addEventListener('focus', () => cursor.classList.add('shown'));
  pic1.addEventListener('blur', () => cursor.classList.remove('shown'));
  addEventListener('keydown', event => {
    if ((event.ctrlKey || event.metaKey) && !event.altKey && event.key.toLowerCase() === 's') {
      event.preventDefault();
      post('SavePicture', 2);
    }
  });
  addEventListener('hashchange', () => openFragment());

  function openFragment() {
    const text = decodeURIComponent(location.hash.slice(1));
    if (text) post('Experiment', 0, text);
  }

  return {
    // When the program has started: the experiment of the address, if it has one.
    started: openFragment,
    setMenuEntries(id, lines) {
      const menu = $(id);
      lines.split('\n').filter(Boolean).forEach((name, k) =>
        entry(menu, name, () => post('Preset', k)));
      menu.append(Object.assign(document.createElement('hr'), {role: 'separator'}));
      entry(menu, 'Копировать опыт', () => post('CopyExperiment', 0));
      entry(menu, 'Сохранить картинку…', () => post('SavePicture', 1));
    },
    // The square in the picture's pixels; the canvas is 264 pixels at the page's factor 1.
    showCursor(left, top, side) {
      cursor.style.left = pic1.offsetLeft + left + 'px';
      cursor.style.top = pic1.offsetTop + top + 'px';
      cursor.style.width = cursor.style.height = side + 'px';
    },
    setFragment(text) {
      history.replaceState(history.state, '', '#' + text);
    },
    download(name, bytes) {
      const url = URL.createObjectURL(new Blob([bytes], {type: 'image/png'}));
      const link = Object.assign(document.createElement('a'), {href: url, download: name});
      document.body.append(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(url), 60000);
    },
    copyText(text) {
      const fallback = () => {
        const area = Object.assign(document.createElement('textarea'), {value: text});
        document.body.append(area);
        area.select();
        document.execCommand('copy');
        area.remove();
      };
      if (navigator.clipboard && navigator.clipboard.writeText)
        navigator.clipboard.writeText(text).catch(fallback);
      else
        fallback();
    },
  };
})();
