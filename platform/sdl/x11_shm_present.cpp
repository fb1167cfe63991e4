#include "platform/sdl/x11_shm_present.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace platform::sdl {

// The X side of the image. A put's completion event carries the put's
// request serial; the image is idle once the server is known to have
// completed the last put's serial, from its event or from a round trip.
// Serials only grow, so a completion seen late (after a round trip already
// settled it) cannot stand for a newer put.
struct X11ShmImage::Connection {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo segment{};
  int completionType = 0;
  unsigned long lastPut = 0;        // serial of the last put, 0 before the first
  unsigned long completedUpTo = 0;  // every put up to this serial is complete

  static bool NotBefore(unsigned long a, unsigned long b) { return static_cast<long>(a - b) >= 0; }
  void Completed(unsigned long serial) {
    if (NotBefore(serial, completedUpTo)) completedUpTo = serial;
  }
  bool Idle() const { return lastPut == 0 || NotBefore(completedUpTo, lastPut); }
  bool IsCompletion(const XEvent& event) const {
    if (event.type != completionType) return false;
    const auto& completion = reinterpret_cast<const XShmCompletionEvent&>(event);
    return completion.shmseg == segment.shmseg && completion.drawable == window;
  }
};

namespace {

bool attachFailed = false;

int NoteAttachError(Display*, XErrorEvent*) {
  attachFailed = true;
  return 0;
}

Bool MatchCompletion(Display*, XEvent* event, XPointer connection) {
  return reinterpret_cast<const X11ShmImage::Connection*>(connection)->IsCompletion(*event) ? True : False;
}

constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// Whether the visual's pixels are the words 0x00RRGGBB we draw.
bool DrawsOurPixels(const XWindowAttributes& attributes) {
  const Visual* visual = attributes.visual;
  return attributes.depth == 24 && visual != nullptr && visual->red_mask == 0xFF0000 &&
         visual->green_mask == 0x00FF00 && visual->blue_mask == 0x0000FF;
}

void FreeImage(XImage* image) {
  image->data = nullptr;  // the segment's memory, not Xlib's to free
  XDestroyImage(image);
}

}  // namespace

X11ShmImage::X11ShmImage(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {
  XImage* image = connection_->image;
  pixels_ = reinterpret_cast<std::byte*>(image->data);
  pitch_ = image->bytes_per_line;
  width_ = image->width;
  height_ = image->height;
}

std::unique_ptr<X11ShmImage> X11ShmImage::Create(SDL_Window* window, int width, int height) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || width <= 0 || height <= 0 || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  auto connection = std::make_unique<Connection>();
  Display* display = info.info.x11.display;
  connection->display = display;
  connection->window = info.info.x11.window;
  int major = 0, minor = 0, opcode = 0, firstEvent = 0, firstError = 0;
  Bool pixmaps = False;
  XWindowAttributes attributes{};
  // Asked by name first: Xlib's own query reports a missing extension on stderr.
  if (XQueryExtension(display, "MIT-SHM", &opcode, &firstEvent, &firstError) != True ||
      XShmQueryVersion(display, &major, &minor, &pixmaps) != True ||
      XGetWindowAttributes(display, connection->window, &attributes) == 0 || !DrawsOurPixels(attributes)) {
    return nullptr;
  }
  XShmSegmentInfo& segment = connection->segment;
  XImage* image = XShmCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap,
                                  nullptr, &segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (image == nullptr) {
    return nullptr;
  }
  if (image->bits_per_pixel != 32 || image->byte_order != (kLittleEndian ? LSBFirst : MSBFirst)) {
    FreeImage(image);
    return nullptr;
  }
  const std::size_t bytes = static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height);
  segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (segment.shmid < 0) {
    FreeImage(image);
    return nullptr;
  }
  void* memory = shmat(segment.shmid, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1)) {
    shmctl(segment.shmid, IPC_RMID, nullptr);
    FreeImage(image);
    return nullptr;
  }
  segment.shmaddr = image->data = static_cast<char*>(memory);
  segment.readOnly = False;
  // A server that cannot reach the segment (on another machine) refuses the
  // attach with an error, reported only once it has seen the request.
  XSync(display, False);
  attachFailed = false;
  XErrorHandler previous = XSetErrorHandler(NoteAttachError);
  const Status attached = XShmAttach(display, &segment);
  XSync(display, False);
  XSetErrorHandler(previous);
  // Marked for removal now, the segment goes when both sides have detached,
  // however the program ends.
  shmctl(segment.shmid, IPC_RMID, nullptr);
  if (attached == 0 || attachFailed) {
    shmdt(memory);
    FreeImage(image);
    return nullptr;
  }
  connection->image = image;
  connection->gc = XCreateGC(display, connection->window, 0, nullptr);
  connection->completionType = XShmGetEventBase(display) + ShmCompletion;
  // SDL passes each X event it reads on as SDL_SYSWMEVENT only when asked.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return std::unique_ptr<X11ShmImage>(new X11ShmImage(std::move(connection)));
}

X11ShmImage::~X11ShmImage() {
  WaitUntilIdle();
  Display* display = connection_->display;
  XShmDetach(display, &connection_->segment);
  XFreeGC(display, connection_->gc);
  XSync(display, False);
  shmdt(connection_->segment.shmaddr);
  FreeImage(connection_->image);
}

void X11ShmImage::Put(int x, int y, int width, int height) {
  Connection& c = *connection_;
  c.lastPut = NextRequest(c.display);
  XShmPutImage(c.display, c.window, c.gc, c.image, x, y, x, y, static_cast<unsigned>(width),
               static_cast<unsigned>(height), True);
  XFlush(c.display);
}

bool X11ShmImage::Idle() const { return connection_->Idle(); }

void X11ShmImage::WaitUntilIdle() {
  Connection& c = *connection_;
  XEvent event;
  // The completions already on the connection, without blocking.
  while (!c.Idle() && XCheckIfEvent(c.display, &event, MatchCompletion, reinterpret_cast<XPointer>(&c)) == True) {
    c.Completed(event.xany.serial);
  }
  if (c.Idle()) {
    return;
  }
  // Still outstanding (or its event already taken by SDL and not yet
  // dispatched): once the server answers a round trip it has completed
  // every put before it.
  XSync(c.display, False);
  while (XCheckIfEvent(c.display, &event, MatchCompletion, reinterpret_cast<XPointer>(&c)) == True) {
    c.Completed(event.xany.serial);
  }
  c.Completed(c.lastPut);
}

void X11ShmImage::NoteEvent(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11) {
    return;
  }
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (connection_->IsCompletion(x)) {
    connection_->Completed(x.xany.serial);
  }
}

}  // namespace platform::sdl
