#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::air {

// Appends the code point `c` (below 0x10000) to `out` in UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// Decodes one UTF-8 sequence at text[i], advancing i; nothing on malformed input,
// overlong forms and surrogates included.
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& i);

}  // namespace quorvel::air
