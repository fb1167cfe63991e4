#pragma once

// When presses and releases of the left button make a form's Click and
// DblClick, the same for every backend: the second press of a double-click
// raises DblClick at once and its release is no click; a click is a press
// and a release over the client area with the button held in between. A
// third press starts over as a single click.
//
// A window is not always told of every release: one outside it may never
// arrive, and the next release over it may end a press made elsewhere. So a
// press is forgotten as soon as anything shows that the button was let go
// or pressed again unseen: the pointer leaving with the button up, the
// window losing the focus, or a release whose button state shows a press
// the window did not see.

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

  // A release, wherever the pointer is. `pressSeen` is false when the
  // system's button state shows that the press it ends was not the one
  // this window saw (a press elsewhere, the one before having been released
  // unseen). Returns true when it raises Click.
  bool Release(bool overClientArea, bool pressSeen = true) {
    const bool click = pressed_ && !secondOfDouble_ && overClientArea && pressSeen;
    Forget();
    return click;
  }

  // The pointer left the client area, with the button held or not.
  void PointerLeft(bool buttonHeld) {
    if (!buttonHeld) Forget();
  }

  // The window lost the keyboard focus.
  void FocusLost() { Forget(); }

 private:
  void Forget() {
    pressed_ = false;
    secondOfDouble_ = false;
  }

  bool pressed_ = false;
  bool secondOfDouble_ = false;
};

}  // namespace platform
