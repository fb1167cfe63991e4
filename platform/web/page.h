#pragma once

// The page side of the web backend, in page_library.js: the frame with its
// caption bar and canvas, the message box and the ended notice. Texts are
// UTF-8. Backend-internal.

#include <cstdint>

extern "C" {

// The page's device pixel ratio (1 when the page gives none).
double fire_page_pixel_ratio();

// Builds the form's frame, hidden: a caption bar with `caption` (the page's
// title follows it), a close button when `closeButton`, and a canvas whose
// backing store is width x height pixels, shown at that size divided by the
// pixel ratio. `dialogFrame`: the dialog frame rather than a single border.
// Mouse and key events go to the fire_page_on_* functions.
void fire_page_open(const char* caption, int width, int height, int closeButton, int dialogFrame);
void fire_page_show();
void fire_page_set_caption(const char* caption);
// Copies the rectangle (x, y, width, height) of an RGBA image of the whole
// client area (bytes red, green, blue, alpha; 4 * client width per row) to
// the canvas, which keeps the rest of its picture.
void fire_page_present(const std::uint8_t* rgba, int x, int y, int width, int height);
// A modal box with the text, the title and an OK button. It returns at once;
// the page keeps the box up until OK is pressed.
void fire_page_message_box(const char* text, const char* title, int critical);
// The program has ended: the frame keeps its last picture and the page says
// so, once no message box is open.
void fire_page_end();

// Called from the page.
void fire_page_on_press(int secondOfDouble);
// `pressSeen`: 0 when the last press of the button was elsewhere on the page.
void fire_page_on_release(int overClientArea, int pressSeen);
void fire_page_on_leave(int buttonHeld);
void fire_page_on_focus_lost();
void fire_page_on_key(int virtualKey);
void fire_page_on_close();
}
