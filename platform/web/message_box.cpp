#include <string>

#include "platform/software/wide_text.h"
#include "platform/system.h"
#include "platform/web/page.h"

// A modal box in the page with the text, the title and one OK button. A page
// cannot wait inside a call, so it returns IDOK at once; whatever the program
// does next (ending, for Emberlux_) shows once the box is dismissed.
int MessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT type) {
  const std::string title = platform::software::WideToUtf8(caption != nullptr ? caption : L"Error");
  const std::string message = platform::software::WideToUtf8(text != nullptr ? text : L"");
  fire_page_message_box(message.c_str(), title.c_str(), (type & 0xF0u) == MB_ICONSTOP ? 1 : 0);
  return IDOK;
}
