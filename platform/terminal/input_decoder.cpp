#include "platform/terminal/input_decoder.h"

#include <string>

namespace platform::terminal {

namespace {

constexpr int kBackspace = 0x08;
constexpr int kTab = 0x09;
constexpr int kReturn = 0x0D;
constexpr int kEscape = 0x1B;
constexpr int kSpace = 0x20;

InputEvent Key(int key) {
  InputEvent event;
  event.kind = InputEvent::Kind::Key;
  event.key = key;
  return event;
}

// The virtual key of a printable ASCII character: letters as their capital,
// digits as themselves, the rest 0 (Windows gives them keyboard-dependent
// codes).
int PrintableKey(char c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
  if (c == ' ') return kSpace;
  return 0;
}

// CSI sequences ending in a letter: arrows, Home, End, F1-F4.
int CsiLetterKey(char final) {
  switch (final) {
    case 'A': return 0x26;  // up
    case 'B': return 0x28;  // down
    case 'C': return 0x27;  // right
    case 'D': return 0x25;  // left
    case 'H': return 0x24;  // home
    case 'F': return 0x23;  // end
    case 'P': return 0x70;  // F1
    case 'Q': return 0x71;
    case 'R': return 0x72;
    case 'S': return 0x73;
    case 'Z': return kTab;  // shift+tab
    default: return 0;
  }
}

// CSI n ~ sequences: Insert, Delete, Page Up/Down, Home, End, F5-F12.
int CsiTildeKey(int n) {
  switch (n) {
    case 1: case 7: return 0x24;
    case 2: return 0x2D;
    case 3: return 0x2E;
    case 4: case 8: return 0x23;
    case 5: return 0x21;
    case 6: return 0x22;
    case 15: return 0x74;
    case 17: return 0x75;
    case 18: return 0x76;
    case 19: return 0x77;
    case 20: return 0x78;
    case 21: return 0x79;
    case 23: return 0x7A;
    case 24: return 0x7B;
    default: return 0;
  }
}

}  // namespace

std::size_t InputDecoder::DecodeOne(std::string_view bytes, std::vector<InputEvent>& events) const {
  const char c = bytes[0];
  if (c == 0x03) {
    InputEvent close;
    close.kind = InputEvent::Kind::Close;
    events.push_back(close);
    return 1;
  }
  if (c != kEscape) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\r' || byte == '\n') {
      events.push_back(Key(kReturn));
    } else if (byte == '\t') {
      events.push_back(Key(kTab));
    } else if (byte == 0x7F || byte == 0x08) {
      events.push_back(Key(kBackspace));
    } else if (byte < 0x20) {
      // Ctrl+letter: the letter's key.
      events.push_back(Key('A' + byte - 1));
    } else if (byte < 0x80) {
      events.push_back(Key(PrintableKey(c)));
    } else {
      // A character beyond ASCII: one key press, whatever its code.
      std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
      if (length > bytes.size()) return 0;
      events.push_back(Key(0));
      return length;
    }
    return 1;
  }
  if (bytes.size() < 2) return 0;
  if (bytes[1] == 'O') {
    // SS3: F1-F4 and the arrows in application mode.
    if (bytes.size() < 3) return 0;
    events.push_back(Key(CsiLetterKey(bytes[2])));
    return 3;
  }
  if (bytes[1] != '[') {
    // Alt with a key: the key.
    if (bytes[1] == kEscape) {
      events.push_back(Key(kEscape));
      return 1;
    }
    std::vector<InputEvent> inner;
    const std::size_t used = DecodeOne(bytes.substr(1), inner);
    if (used == 0) return 0;
    events.insert(events.end(), inner.begin(), inner.end());
    return 1 + used;
  }
  // CSI: parameters and intermediates, then a final byte 0x40-0x7E.
  std::size_t end = 2;
  while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
  if (end >= bytes.size()) {
    // Longer than any report we read: not a sequence after all.
    return bytes.size() > 32 ? 1 : 0;
  }
  const std::string_view body = bytes.substr(2, end - 2);
  const char final = bytes[end];
  if (!body.empty() && body[0] == '<' && (final == 'M' || final == 'm')) {
    int values[3] = {0, 0, 0};
    int index = 0;
    for (const char d : body.substr(1)) {
      if (d == ';') {
        if (++index > 2) break;
      } else if (d >= '0' && d <= '9') {
        values[index] = values[index] * 10 + (d - '0');
        if (values[index] > 100000) values[index] = 100000;
      }
    }
    const int code = values[0];
    InputEvent event;
    event.column = values[1] - 1;
    event.row = values[2] - 1;
    if ((code & 32) != 0) {
      // Motion: not asked for, and nothing a form reads.
      return end + 1;
    }
    if ((code & 64) != 0) {
      event.kind = InputEvent::Kind::Wheel;
      event.button = code & 3;
      if (final == 'M') events.push_back(event);
      return end + 1;
    }
    event.kind = final == 'M' ? InputEvent::Kind::MousePress : InputEvent::Kind::MouseRelease;
    event.button = code & 3;
    events.push_back(event);
    return end + 1;
  }
  if (final == '~') {
    int n = 0;
    for (const char d : body) {
      if (d == ';') break;
      if (d >= '0' && d <= '9') n = n * 10 + (d - '0');
    }
    events.push_back(Key(CsiTildeKey(n)));
    return end + 1;
  }
  events.push_back(Key(CsiLetterKey(final)));
  return end + 1;
}

void InputDecoder::Feed(std::string_view bytes, std::vector<InputEvent>& events) {
  pending_.append(bytes);
  std::size_t at = 0;
  while (at < pending_.size()) {
    const std::size_t used = DecodeOne(std::string_view(pending_).substr(at), events);
    if (used == 0) break;
    at += used;
  }
  pending_.erase(0, at);
}

void InputDecoder::Timeout(std::vector<InputEvent>& events) {
  if (pending_.empty()) return;
  if (pending_[0] == kEscape) {
    events.push_back(Key(kEscape));
    pending_.erase(0, 1);
  }
  // What follows it, read afresh; an incomplete rest is dropped.
  std::string rest;
  rest.swap(pending_);
  Feed(rest, events);
  if (!pending_.empty()) {
    pending_.clear();
  }
}

}  // namespace platform::terminal
