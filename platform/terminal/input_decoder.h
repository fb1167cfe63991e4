#pragma once

// What a terminal sends as input, read as the form's events: keys as
// Windows virtual-key codes, mouse reports in SGR mode 1006 (CSI < b ; x ; y
// M for a press, m for a release), Ctrl+C as the request to close.

#include <string>
#include <string_view>
#include <vector>

namespace platform::terminal {

struct InputEvent {
  enum class Kind {
    Key,           // `key`: the virtual-key code (0: a key without one)
    MousePress,    // `button` pressed at cell (`column`, `row`), from 0
    MouseRelease,  // `button` released there
    Wheel,         // the wheel turned at the cell
    Close,         // Ctrl+C
  };
  Kind kind = Kind::Key;
  int key = 0;
  int button = 0;  // 0 left, 1 middle, 2 right
  int column = 0;
  int row = 0;

  bool operator==(const InputEvent&) const = default;
};

class InputDecoder {
 public:
  // Decodes `bytes`, appending the events they complete to `events`. A
  // sequence cut off at the end is kept for the next call.
  void Feed(std::string_view bytes, std::vector<InputEvent>& events);
  // An Escape kept because it may start a sequence, once nothing has followed
  // it for a while: it is the Escape key.
  void Timeout(std::vector<InputEvent>& events);
  bool Pending() const { return !pending_.empty(); }

 private:
  // Decodes one event at the start of `bytes`: the bytes it took, or 0 when
  // the sequence is not complete yet.
  std::size_t DecodeOne(std::string_view bytes, std::vector<InputEvent>& events) const;

  std::string pending_;
};

}  // namespace platform::terminal
