"""The window's AT-SPI tree, read as a screen reader reads it, from another process.

Every control shown has its role and its Russian name, the sliders their values in the user's
units (the height 250 at start); the keyboard presses the buttons and «Установка» hands the focus
to «Старт»; the pictures' descriptions and the height's value change with what they show, each
change an event. Prints 'N passed, N failed'."""
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

passed = failed = 0


def check(name, ok, detail=''):
    global passed, failed
    if ok:
        passed += 1
    else:
        failed += 1
        print(f'FAIL {name}' + (f': {detail}' if detail else ''))


def pump(seconds):
    """Lets the events that the program sent arrive."""
    context = GLib.MainContext.default()
    end = time.time() + seconds
    while time.time() < end:
        context.iteration(False)
        time.sleep(0.01)


def wait_until(condition, seconds=10):
    end = time.time() + seconds
    while time.time() < end:
        pump(0.05)
        if condition():
            return True
    return False


def application(name):
    end = time.time() + 30
    while time.time() < end:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    sys.exit(f'FAIL: no application «{name}» on the accessibility bus')


def showing(node):
    """The objects a screen reader meets: those shown, depth first."""
    for child in node:
        if child is None:
            continue
        if child.getState().contains(pyatspi.STATE_SHOWING):
            yield child
            yield from showing(child)


def value(node):
    try:
        v = node.queryValue()
        return (v.currentValue, v.minimumValue, v.maximumValue)
    except NotImplementedError:
        return None


def focused(node):
    return node.getState().contains(pyatspi.STATE_FOCUSED)


window = application('diffraction')[0]
check('the window is named', window.name == 'дифракция', window.name)
shown = list(showing(window))
by_name = {(n.getRoleName(), n.name): n for n in shown}

# Every control: role, name, value (current, minimum, maximum), description.
controls = [
    ('push button', 'Установка', None, ''),
    ('panel', 'Настройки', None, ''),
    ('text', 'Частота излучения', None, ''),
    ('slider', 'Яркость', (50, 0, 100), ''),
    ('slider', 'шаг рисования', (1, 1, 10), ''),
    ('slider', 'Высота', (250, 100, 300), ''),
    ('push button', 'Старт', None, ''),
    ('check box', 'белый цвет', None, ''),
    ('progress bar', 'ход расчёта белого света', (0, 0, 100), ''),
    ('push button', 'Стоп', None, ''),
    ('image', 'Плоскость источников', None,
     'плоскость источников: пусто. Щелчок ставит или убирает источник; стрелки двигают курсор, '
     'пробел ставит или убирает источник под ним; клавиша меню — заготовки опытов.'),
    ('image', 'Плоскость экрана', None, 'плоскость экрана: пусто'),
    ('push button', 'Показ (F5)', None, ''),
    ('push button', 'Справка (F1)', None, ''),
    ('label', '500 ТГц · λ ≈ 600 нм\nвысота 250\nсначала «Установка»', None, ''),
]
for role, name, want, description in controls:
    node = by_name.get((role, name))
    check(f'{role} «{name}» is shown', node is not None,
          ', '.join(f'{n.getRoleName()} «{n.name}»' for n in shown))
    if node is None:
        continue
    check(f'«{name}» reads {want}', value(node) == want, f'{value(node)}')
    check(f'«{name}» is described «{description}»', node.description == description,
          node.description)
# Nothing a user can reach is left without a name.
for node in shown:
    if node.getState().contains(pyatspi.STATE_FOCUSABLE):
        check(f'the {node.getRoleName()} is named', node.name != '', f'{node}')

events = []


def record(event):
    events.append((event.type, event.source.name))


pyatspi.Registry.registerEventListener(
    record, 'object:property-change:accessible-value', 'object:property-change:accessible-name',
    'object:property-change:accessible-description', 'object:state-changed:focused')

setup, start = by_name[('push button', 'Установка')], by_name[('push button', 'Старт')]
pic1, pic2 = by_name[('image', 'Плоскость источников')], by_name[('image', 'Плоскость экрана')]
height = by_name[('slider', 'Высота')]
readout = next(n for n in shown if n.getRoleName() == 'label' and n.name.startswith('500 ТГц'))
check('«Установка» has the focus at start', wait_until(lambda: focused(setup)))
subprocess.run(['xdotool', 'key', 'space'], check=True)
check('Space on «Установка» hands the focus to «Старт»', wait_until(lambda: focused(start)))
check('«Установка» is disabled',
      not setup.getState().contains(pyatspi.STATE_ENABLED))
check('the source plane says how many sources it shows',
      wait_until(lambda: re.match(r'плоскость источников: \d+ источник', pic1.description)),
      pic1.description)
subprocess.run(['xdotool', 'key', 'Return'], check=True)
want = 'плоскость экрана: 500 ТГц, высота 250, шаг 1'
check('Enter on «Старт» computes the picture the screen plane describes',
      wait_until(lambda: pic2.description == want), pic2.description)
want = 'Расчёт окончен, плоскость экрана: 500 ТГц, высота 250, шаг 1.'
check('the readout tells that the run has ended', wait_until(lambda: readout.description == want),
      readout.description)
check('the readout names the settings', 'высота 250' in readout.name and 'Установка' not in
      readout.name, readout.name)

# The height set through its value interface, as a screen reader's slider keys do.
height.queryValue().currentValue = 200
check('the height reads 200 once set so', wait_until(lambda: value(height)[0] == 200),
      f'{value(height)}')
want = 'плоскость экрана: 500 ТГц, высота 200, шаг 1'
check('the new height recomputes the picture', wait_until(lambda: pic2.description == want),
      pic2.description)
pump(0.5)
for kind, name in [('object:state-changed:focused', 'Старт'),
                   ('object:property-change:accessible-name', readout.name),
                   ('object:property-change:accessible-description', 'Плоскость источников'),
                   ('object:property-change:accessible-description', 'Плоскость экрана'),
                   ('object:property-change:accessible-value', 'Высота')]:
    check(f'an event {kind} from «{name}»', (kind, name) in events, f'{events}')



def window_named(name):
    app = application('diffraction')
    return next((w for w in app if w is not None and w.name == name and
                 w.getState().contains(pyatspi.STATE_SHOWING)), None)


def windows():
    return [(w.getRoleName(), w.name) for w in application('diffraction') if w is not None]


# The help and Показ: windows of their own, named, that Esc closes; the focus back where it was.
subprocess.run(['xdotool', 'key', 'F1'], check=True)
check('F1 opens the help, «Справка»', wait_until(lambda: window_named('Справка')), windows())
helpwin = window_named('Справка')
if helpwin is not None:
    texts = [helpwin] + list(showing(helpwin))
    check('the help reads its guide', any('Экранный диктор' in n.queryText().getText(0, -1)
                                            for n in texts if 'Text' in pyatspi.listInterfaces(n)),
          f'{[(n.getRoleName(), n.name) for n in texts]}')
    subprocess.run(['xdotool', 'key', 'Escape'], check=True)
    check('Esc closes the help', wait_until(lambda: window_named('Справка') is None), windows())
subprocess.run(['xdotool', 'key', 'F5'], check=True)
check('F5 opens «Показ»', wait_until(lambda: window_named('Показ')), windows())
show = window_named('Показ')
if show is not None:
    named = [show] + list(showing(show))
    check('Показ is named and says the settings',
          any(n.name == 'Показ' and 'высота 200' in n.description for n in named),
          f'{[(n.getRoleName(), n.name, n.description) for n in named]}')
    subprocess.run(['xdotool', 'key', 'Escape'], check=True)
    check('Esc ends Показ', wait_until(lambda: window_named('Показ') is None), windows())

# The source plane's menu, by the keyboard: a popup, which a screen reader meets through the
# focus events of its entries as the arrows walk them.
pic1.queryComponent().grabFocus()
check('the source plane takes the focus', wait_until(lambda: focused(pic1)))
events.clear()
subprocess.run(['xdotool', 'key', 'Menu'], check=True)
pump(0.5)
for _ in range(3):
    subprocess.run(['xdotool', 'key', 'Down'], check=True)
entries = {'Один источник', 'Два источника, 20', 'Два источника, 40', 'Два источника, 80'}
check('the menu key opens its menu, the entries named as the arrows reach them',
      wait_until(lambda: len(entries & {n for k, n in events if k.endswith('focused')}) >= 2),
      f'{events}')
subprocess.run(['xdotool', 'key', 'Escape'], check=True)
check('the focus back on the plane', wait_until(lambda: focused(pic1)))

print(f'{passed} passed, {failed} failed')
sys.exit(1 if failed else 0)
