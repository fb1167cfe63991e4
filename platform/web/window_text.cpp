#include <string>

#include "platform/software/wide_text.h"
#include "platform/system.h"
#include "platform/web/page.h"
#include "platform/web/window_handle.h"

// Sets the caption bar's text (and the page's title) of a frame that is
// open; FALSE otherwise.
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (hwnd == nullptr || !hwnd->open) {
    return 0;
  }
  const std::string caption = platform::software::WideToUtf8(text != nullptr ? text : L"");
  fire_page_set_caption(caption.c_str());
  return 1;
}
