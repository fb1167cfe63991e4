#include <string>
#include <utility>

#include "platform/software/wide_text.h"
#include "platform/system.h"
#include "platform/web/page.h"
#include "platform/web/window_handle.h"

// Sets the caption bar's text (and the page's title) of a frame that is
// open; FALSE otherwise. The page is changed only when the text does: a
// frame's caption often repeats the last one, and each change costs a
// drawing of the caption and a new title for the browser to show.
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (hwnd == nullptr || !hwnd->open) {
    return 0;
  }
  std::string caption = platform::software::WideToUtf8(text != nullptr ? text : L"");
  if (caption != hwnd->caption) {
    fire_page_set_caption(caption.c_str());
    hwnd->caption = std::move(caption);
  }
  return 1;
}
