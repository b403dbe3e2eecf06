#pragma once

// Text helpers of the comment codec, on UTF-8 text.

#include <cstddef>
#include <string_view>

namespace tessaly {

// Without white space and line ends (as Unicode knows them) at both ends.
std::string_view trimWhitespace(std::string_view text);

// Byte length of the line terminator starting at byte `i` (LF, VT, FF, CR,
// NEL, LS, PS: what "." of a regular expression does not match); 0 when
// none starts there.
std::size_t lineTerminatorLengthAt(std::string_view text, std::size_t i);

// Byte offset of the first line terminator at or after `from`; the text's
// size when there is none.
std::size_t lineEnd(std::string_view text, std::size_t from);

// The first `limit` user-perceived characters.
std::string_view firstCharacters(std::string_view text, std::size_t limit);

}  // namespace tessaly
