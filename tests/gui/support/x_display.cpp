/*
 * Looks at and drives an X server's windows through Xlib, as a client separate from the program
 * that owns them. Windows can vanish between two requests, so protocol errors are swallowed by a
 * handler and the queries turn a failed request into an empty or false result. Properties go
 * through ReadProperty, window searches through CollectWindows, and the waits repeat such a search
 * until it matches. CaptionRecorder holds a second connection with its own event queue: it selects
 * events when built, and Poll() must then be called repeatedly to turn them into a list of
 * captions for each window.
 */
#include "support/x_display.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <stdexcept>

#include "support/poll.h"

namespace gui_test {

namespace {

int lastErrorCode = 0;

// Xlib's default handler ends the process on a protocol error. Returning from this one lets the
// failed call report its failure instead, for example when a window is destroyed while the tree is
// being walked.
int RememberError(Display* /*display*/, XErrorEvent* error) {
  lastErrorCode = error->error_code;
  return 0;
}

// Reads a whole property; empty when missing.
struct Property {
  ::Atom type = None;
  int format = 0;
  unsigned long count = 0;
  // Xlib hands out format 32 items as C longs, whatever the size of a long: where it has 8 bytes,
  // two items fill 16 bytes here, not 8. Readers must step by sizeof(long).
  std::vector<unsigned char> bytes;  // count items of format/8 bytes (longs for format 32)
};

// A missing property comes back from Xlib as a success with type None, format 0 and no items, and
// a failed request leaves the defaults, so callers need only test the format and count.
Property ReadProperty(Display* display, Window window, ::Atom name) {
  Property result;
  ::Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // The length limit counts 4-byte units, so 1L << 20 allows 4 MiB. AnyPropertyType accepts
  // whatever type is stored, which the caller can then judge.
  if (XGetWindowProperty(display, window, name, 0, 1L << 20, False, AnyPropertyType, &type, &format, &count, &after,
                         &data) != Success) {
    return result;
  }
  if (data != nullptr) {
    const std::size_t itemSize = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
    result.bytes.assign(data, data + count * itemSize);
    XFree(data);
  }
  result.type = type;
  result.format = format;
  result.count = count;
  return result;
}

// Appends all windows below `parent`, each one before its own children. The recursion is needed
// because a reparenting window manager puts a program's window inside a frame, where it is no
// longer a child of the root.
void CollectWindows(Display* display, Window parent, std::vector<WindowId>& out) {
  Window root = 0;
  Window parentOfParent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // Zero means the window went away since its parent was listed; its subtree is skipped and the
  // walk goes on.
  if (XQueryTree(display, parent, &root, &parentOfParent, &children, &count) == 0) {
    return;
  }
  // Copied so that Xlib's array can be freed before the recursion. For a window without children
  // the count is 0 and the list is empty.
  std::vector<Window> list(children, children + count);
  if (children != nullptr) {
    XFree(children);
  }
  for (const Window child : list) {
    out.push_back(child);
    CollectWindows(display, child, out);
  }
}

}  // namespace

XDisplay::XDisplay(const std::string& name) {
  // The handler holds for the whole process, so it also serves every other connection, such as a
  // CaptionRecorder's.
  XSetErrorHandler(RememberError);
  display_ = XOpenDisplay(name.c_str());
  if (display_ == nullptr) {
    throw std::runtime_error("cannot connect to X display " + name);
  }
}

XDisplay::~XDisplay() { XCloseDisplay(display_); }

// False makes the server create a name it does not know yet, so asking for an atom no program has
// used is no error.
unsigned long XDisplay::Atom(const std::string& name) const { return XInternAtom(display_, name.c_str(), False); }

Rect XDisplay::Screen() const {
  const int screen = DefaultScreen(display_);
  return {0, 0, DisplayWidth(display_, screen), DisplayHeight(display_, screen)};
}

std::vector<WindowId> XDisplay::AllWindows() const {
  std::vector<WindowId> windows;
  CollectWindows(display_, DefaultRootWindow(display_), windows);
  return windows;
}

std::optional<std::uint32_t> XDisplay::Pid(WindowId window) const {
  const Property property = ReadProperty(display_, window, Atom("_NET_WM_PID"));
  if (property.format != 32 || property.count < 1) {
    return std::nullopt;
  }
  // The item is a long in the buffer; memcpy reads it without assuming that the bytes are aligned
  // for one.
  long value = 0;
  std::memcpy(&value, property.bytes.data(), sizeof value);
  return static_cast<std::uint32_t>(value);
}

bool XDisplay::Exists(WindowId window) const {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display_, window, &attributes) != 0;
}

bool XDisplay::IsOnScreen(WindowId window) const {
  XWindowAttributes attributes;
  // IsViewable means that the window and all its ancestors are mapped. A window covered by others
  // still counts.
  return XGetWindowAttributes(display_, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

std::optional<WindowId> XDisplay::WaitForWindow(const std::function<bool(WindowId)>& match,
                                                std::chrono::milliseconds timeout) const {
  std::optional<WindowId> found;
  WaitUntil(
      [&] {
        // The tree is listed again on each try, so windows created during the wait are found. The
        // first match in tree order wins, and `found` stays empty on a timeout.
        for (const WindowId window : AllWindows()) {
          if (match(window)) {
            found = window;
            return true;
          }
        }
        return false;
      },
      timeout, 5ms);
  return found;
}

std::optional<WindowId> XDisplay::WaitForWindowOfPid(pid_t pid, std::chrono::milliseconds timeout,
                                                     bool viewable) const {
  return WaitForWindow(
      [&](WindowId window) {
        const auto owner = Pid(window);
        // A window without _NET_WM_PID has no owner here and is passed over. The viewable test
        // comes last, so the server is asked only for windows of the right process.
        return owner && *owner == static_cast<std::uint32_t>(pid) && (!viewable || IsOnScreen(window));
      },
      timeout);
}

std::optional<WindowId> XDisplay::WaitForWindowTitled(const std::regex& pattern, std::chrono::milliseconds timeout,
                                                      bool viewable) const {
  return WaitForWindow(
      [&](WindowId window) {
        const std::string caption = Caption(window);
        // A window without a caption is no match, even for a pattern that would accept empty text.
        return !caption.empty() && std::regex_search(caption, pattern) && (!viewable || IsOnScreen(window));
      },
      timeout);
}

std::string XDisplay::Caption(WindowId window) const {
  // WM_NAME is read as UTF-8 only when typed STRING (SDL stores its UTF-8
  // there) or UTF8_STRING. Wine writes it as COMPOUND_TEXT a moment before
  // _NET_WM_NAME; those escape sequences are no caption, so such a window's
  // caption is taken from _NET_WM_NAME once it is there.
  for (const char* name : {"_NET_WM_NAME", "WM_NAME"}) {
    const Property property = ReadProperty(display_, window, Atom(name));
    const bool text = property.type == Atom("STRING") || property.type == Atom("UTF8_STRING");
    if (property.format == 8 && text && !property.bytes.empty()) {
      return std::string(property.bytes.begin(), property.bytes.end());
    }
  }
  return {};
}

bool XDisplay::PointerIsHidden() const {
  XFixesCursorImage* cursor = XFixesGetCursorImage(display_);
  // When the cursor image cannot be had, the pointer counts as visible.
  if (cursor == nullptr) return false;
  bool hidden = true;
  for (int i = 0; i < cursor->width * cursor->height; ++i) {
    // The top byte of a cursor pixel is its alpha, so a single pixel with any opacity makes the
    // pointer visible.
    if ((cursor->pixels[i] >> 24 & 0xFF) != 0) hidden = false;
  }
  XFree(cursor);
  return hidden;
}

Rect XDisplay::Geometry(WindowId window) const {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display_, window, &attributes) == 0) {
    return {};
  }
  int x = 0;
  int y = 0;
  Window child = 0;
  // The attributes give a position relative to the parent, which may be a window manager's frame.
  // Translating the window's own (0, 0) to the root gives the client area's place on the screen.
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  return {x, y, attributes.width, attributes.height};
}

Image XDisplay::Capture(WindowId window) const {
  Image image;
  XWindowAttributes attributes;
  // XGetImage raises an error for a window that is not viewable, so such a window gives an empty
  // image without asking.
  if (XGetWindowAttributes(display_, window, &attributes) == 0 || attributes.map_state != IsViewable) {
    return image;
  }
  XImage* shot = XGetImage(display_, window, 0, 0, static_cast<unsigned>(attributes.width),
                           static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (shot == nullptr) {
    return image;
  }
  image.width = attributes.width;
  image.height = attributes.height;
  image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  const unsigned long red = shot->red_mask;
  const unsigned long green = shot->green_mask;
  const unsigned long blue = shot->blue_mask;
  const auto channel = [](unsigned long pixel, unsigned long mask) {
    if (mask == 0) {
      return 0u;
    }
    int shift = 0;
    // Finds the mask's lowest set bit. With mask 0xFF0000 the shift is 16, and pixel 0x123456
    // gives 0x12. A zero mask has returned above, as this loop would never end for it.
    while (((mask >> shift) & 1) == 0) {
      ++shift;
    }
    return static_cast<unsigned>((pixel & mask) >> shift) & 0xFFu;
  };
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const unsigned long pixel = XGetPixel(shot, x, y);
      // Rebuilding the word from the three masks leaves the top byte zero whatever the server
      // keeps there, so pictures can be compared as whole words.
      image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)] =
          channel(pixel, red) << 16 | channel(pixel, green) << 8 | channel(pixel, blue);
    }
  }
  XDestroyImage(shot);
  return image;
}

std::vector<std::string> XDisplay::AtomNames(WindowId window, const std::string& name) const {
  std::vector<std::string> names;
  const Property property = ReadProperty(display_, window, Atom(name));
  if (property.format != 32) {
    return names;
  }
  for (unsigned long i = 0; i < property.count; ++i) {
    long value = 0;
    std::memcpy(&value, property.bytes.data() + i * sizeof(long), sizeof value);
    char* atomName = XGetAtomName(display_, static_cast<::Atom>(value));
    // A value that names no atom yields null and is left out, so the result can be shorter than
    // the property.
    if (atomName != nullptr) {
      names.emplace_back(atomName);
      XFree(atomName);
    }
  }
  return names;
}

std::vector<long> XDisplay::LongValues(WindowId window, const std::string& name) const {
  const Property property = ReadProperty(display_, window, Atom(name));
  std::vector<long> values;
  if (property.format != 32) {
    return values;
  }
  values.resize(property.count);
  std::memcpy(values.data(), property.bytes.data(), property.count * sizeof(long));
  return values;
}

SizeHints XDisplay::NormalHints(WindowId window) const {
  SizeHints result;
  XSizeHints hints{};
  long supplied = 0;
  if (XGetWMNormalHints(display_, window, &hints, &supplied) == 0) {
    return result;
  }
  // The sizes are meaningful only where the matching flag is set; a caller must look at hasMinimum
  // and hasMaximum first.
  result.hasMinimum = (hints.flags & PMinSize) != 0;
  result.hasMaximum = (hints.flags & PMaxSize) != 0;
  result.minWidth = hints.min_width;
  result.minHeight = hints.min_height;
  result.maxWidth = hints.max_width;
  result.maxHeight = hints.max_height;
  return result;
}

void XDisplay::SetResources(const std::string& resources) const {
  XChangeProperty(display_, DefaultRootWindow(display_), Atom("RESOURCE_MANAGER"), Atom("STRING"), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
  // Waits until the server has handled the change, so a program started after this call finds the
  // new resources. They replace the earlier ones as a whole.
  XSync(display_, False);
}

WindowId XDisplay::MapPlainWindow(int width, int height) const {
  const Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, static_cast<unsigned>(width),
                                            static_cast<unsigned>(height), 0, 0, 0);
  XMapWindow(display_, window);
  // The server knows the window from here on, but a window manager may still have to map it. It
  // belongs to this connection and goes when the connection closes.
  XSync(display_, False);
  return window;
}

void XDisplay::SendDeleteWindow(WindowId window) const {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = Atom("WM_PROTOCOLS");
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(Atom("WM_DELETE_WINDOW"));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  // This is a request: the program decides whether to close.
  XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
}

bool XDisplay::WindowManagerRunning() const {
  // Read-only: the union of every client's event masks on the root. Trying
  // to select the redirect ourselves would hold it for a moment, and a
  // window manager starting in that moment gives up.
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display_, DefaultRootWindow(display_), &attributes) == 0) {
    return false;
  }
  // The server lets only one client at a time select this mask on a window, and a window manager
  // needs it on the root.
  return (attributes.all_event_masks & SubstructureRedirectMask) != 0;
}

CaptionRecorder::CaptionRecorder(const std::string& displayName) : display_(displayName) {
  // Reports only the creation of the root's direct children, and only from now on; windows that
  // are already there are not followed.
  XSelectInput(display_.Handle(), DefaultRootWindow(display_.Handle()), SubstructureNotifyMask);
  XSync(display_.Handle(), False);
}

CaptionRecorder::~CaptionRecorder() = default;

void CaptionRecorder::Record(WindowId window) {
  const std::string caption = display_.Caption(window);
  auto& list = captions_[window];
  // Drops only neighbouring repeats, as one title change can bring an event for each of the two
  // name properties: A, A, B, A is kept as A, B, A.
  if (!caption.empty() && (list.empty() || list.back() != caption)) {
    list.push_back(caption);
  }
}

// Handles the events that have arrived and returns without blocking. Record() reads the caption as
// it is now, not as it was at the event, so changes between two calls can merge into one.
void CaptionRecorder::Poll() {
  Display* display = display_.Handle();
  const ::Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == CreateNotify) {
      const Window window = event.xcreatewindow.window;
      // Selected before the caption is read: a title set earlier is found by the read, and a later
      // one brings a PropertyNotify. In the other order a change between the two steps would be
      // missed.
      XSelectInput(display, window, PropertyChangeMask);
      XSync(display, False);
      Record(window);
    } else if (event.type == PropertyNotify &&
               (event.xproperty.atom == netName || event.xproperty.atom == XA_WM_NAME)) {
      Record(event.xproperty.window);
    }
  }
}

std::vector<std::string> CaptionRecorder::CaptionsOf(WindowId window) const {
  const auto found = captions_.find(window);
  return found == captions_.end() ? std::vector<std::string>{} : found->second;
}

}  // namespace gui_test
