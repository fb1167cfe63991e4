#pragma once

// When presses and releases of the left button make a form's Click and
// DblClick, the same for every backend: the second press of a double-click
// raises DblClick at once and its release is no click; a click is a press
// that began over the client area and is released over it. A third press
// starts over as a single click.

namespace platform {

class ClickRule {
 public:
  // A press over the client area; `secondOfDouble` when the system counts it
  // as the second press of a double-click. Returns true when it raises
  // DblClick.
  bool Press(bool secondOfDouble) {
    pressed_ = true;
    secondOfDouble_ = secondOfDouble;
    return secondOfDouble;
  }

  // A release, wherever the pointer is. Returns true when it raises Click.
  bool Release(bool overClientArea) {
    const bool click = pressed_ && !secondOfDouble_ && overClientArea;
    pressed_ = false;
    secondOfDouble_ = false;
    return click;
  }

 private:
  bool pressed_ = false;
  bool secondOfDouble_ = false;
};

}  // namespace platform
