#pragma once

// Window texts: the programs' wide strings (UTF-32 wchar_t here) as the UTF-8
// that SDL takes.

#include <string>
#include <string_view>

namespace platform::software {

// Code points that are not Unicode scalar values (surrogates, beyond
// U+10FFFF) become U+FFFD.
std::string WideToUtf8(std::wstring_view text);

}  // namespace platform::software
