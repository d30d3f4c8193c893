#pragma once

#include <string>

namespace quorvel::report {

// Texts from outside (arguments, decoded short texts) printed so that one message is always
// one line. The two uses differ only in which characters count as escapes and how they
// are spelt; one routine serves them all.

// UTF-8 text for an error line: C0 controls and DEL as \xHH, everything else as it is.
std::string EscapeControlCharacters(const std::string& utf8);

// Code page 1252 text for a terminal line, between quotes and in UTF-8: quotes, backslashes
// and control characters (the C0 set, DEL and the five bytes the code page leaves
// undefined, which become C1 controls) as C escapes; \r, \n and \t by their letters.
std::string QuotedText(const std::string& cp1252);

}  // namespace quorvel::report
