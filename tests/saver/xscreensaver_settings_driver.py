#!/usr/bin/python3
# Drives xscreensaver's settings program through its accessibility tree
# (AT-SPI) as a person would with the mouse: finds "Fire" in its list, opens
# its settings, checks "Show frame rate", moves the frame-rate slider, reads
# the command line each time, saves, and checks that the preview runs the
# saver with those options. Prints one line per failed check; exit status 0
# when all hold.
#   xscreensaver_settings_driver.py HOME
import os
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

warnings.filterwarnings("ignore", category=DeprecationWarning)

TIMEOUT = 20
home = sys.argv[1]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what, flush=True)
    return condition


def wait_for(condition, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(0.1)


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    try:
        count = node.get_child_count()
    except Exception:
        return
    for i in range(count):
        yield from walk(node.get_child_at_index(i), depth + 1)


def find(root, role, name=None):
    for node in walk(root):
        try:
            if node.get_role_name() == role and (name is None or node.get_name() == name):
                return node
        except Exception:
            pass
    return None


def application():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == "xscreensaver-settings":
            return app
    return None


def settings_dialog(app):
    for i in range(app.get_child_count()):
        window = app.get_child_at_index(i)
        if window is not None and window.get_role_name() == "dialog" and find(window, "check box", "Show frame rate"):
            return window
    return None


def command_line(dialog):
    # The "Command Line:" entry of the dialog's advanced page.
    entry = find(dialog, "text")
    return entry.get_text(0, -1) if entry is not None else None


def saver_processes(options):
    """The running fire-saver processes whose arguments include `options`."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                argv = f.read().decode(errors="replace").split("\0")[:-1]
            with open("/proc/%s/stat" % pid) as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            continue
        if argv and os.path.basename(argv[0]) == "fire-saver" and state != "Z":
            if all(option in argv for option in options):
                found.append(int(pid))
    return found


app = wait_for(application)
if not check(app is not None, "xscreensaver-settings does not show on the accessibility bus"):
    sys.exit(1)

# The list names it by the label on its programs: line.
check(wait_for(lambda: find(app, "table cell", "Fire")) is not None, 'the list has no "Fire"')

button = wait_for(lambda: find(app, "push button", "Settings..."))
if not check(button is not None, 'no "Settings..." button'):
    sys.exit(1)
button.do_action(0)
dialog = wait_for(lambda: settings_dialog(app))
if not check(dialog is not None, 'no settings dialog with "Show frame rate"'):
    sys.exit(1)

fps = find(dialog, "check box", "Show frame rate")
slider = find(dialog, "slider")
label = find(dialog, "label", "Frame rate")
check(label is not None, 'no "Frame rate" slider label')
check(not fps.get_state_set().contains(Atspi.StateType.CHECKED), '"Show frame rate" is checked at first')
if check(slider is not None, "no slider"):
    # The slider runs the other way from --delay: its default, 25000 us, is
    # three quarters of the way to "High".
    check(slider.get_minimum_value() == 0 and slider.get_maximum_value() == 100000,
          "the slider runs from %r to %r" % (slider.get_minimum_value(), slider.get_maximum_value()))
    check(slider.get_current_value() == 75000, "the slider stands at %r" % slider.get_current_value())
check(command_line(dialog) == "fire-saver --root", "the command line is %r at first" % command_line(dialog))

fps.do_action(0)
shown = wait_for(lambda: "--fps" in (command_line(dialog) or "").split() and command_line(dialog))
check(shown == "fire-saver --root --fps", "with the box checked the command line is %r" % command_line(dialog))

if slider is not None:
    slider.set_current_value(90000)
    shown = wait_for(lambda: "--delay" in (command_line(dialog) or "").split() and command_line(dialog))
    words = (shown or "").split()
    check(words[:2] == ["fire-saver", "--root"] and "--fps" in words and "--delay" in words
          and words[words.index("--delay") + 1:words.index("--delay") + 2] == ["10000"],
          "with the slider at 90000 the command line is %r" % command_line(dialog))

save = find(dialog, "push button", "Save")
if check(save is not None, 'no "Save" button'):
    save.do_action(0)


def saved_entry():
    """fire-saver's entry of the saved programs: list, once it has --fps."""
    try:
        with open(os.path.join(home, ".xscreensaver")) as f:
            lines = f.read().splitlines()
    except OSError:
        return None
    for line in lines:
        if "fire-saver" in line and "--fps" in line:
            return " ".join(line.replace("\\n\\", "").split())
    return None


saved = wait_for(saved_entry)
check(saved is not None and saved.startswith('"Fire" fire-saver --root') and "--delay 10000" in saved,
      "~/.xscreensaver's entry for fire-saver is %r" % saved)

# The preview runs the saver with the new options, and it stays running: one
# of its processes lives on for a second. (The settings program may start the
# preview again in a new window while it lays out its dialog; the saver whose
# window went ends, and the new one is watched instead.)
options = ["--root", "--fps", "--delay", "10000"]
first_seen = {}


def one_lived_a_second():
    now = time.monotonic()
    alive = saver_processes(options)
    for pid in alive:
        first_seen.setdefault(pid, now)
    return any(now - first_seen[pid] >= 1 for pid in alive)


if check(bool(wait_for(lambda: saver_processes(options))), "no fire-saver --root --fps --delay 10000 runs in the preview"):
    check(wait_for(one_lived_a_second), "the preview's fire-saver ended at once")

sys.exit(1 if failures else 0)
