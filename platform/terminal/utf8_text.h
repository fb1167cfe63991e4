#pragma once

// UTF-8 text as a terminal lays it out: character by character, and the
// columns each takes.

#include <cstddef>
#include <string_view>
#include <utility>

namespace platform::terminal {

// Whether a character takes two columns (East Asian wide characters).
bool IsWide(char32_t c);

// The next character of UTF-8 text at `at`: its code point and length.
// A byte that starts no valid sequence counts as one character.
std::pair<char32_t, std::size_t> NextCharacter(std::string_view text, std::size_t at);

// The columns a UTF-8 text takes in a terminal: two for East Asian wide
// characters, one for the rest.
int DisplayColumns(std::string_view utf8);

}  // namespace platform::terminal
