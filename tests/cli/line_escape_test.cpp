#include "report/line_escape.h"

#include <gtest/gtest.h>

namespace quorvel {

namespace {

struct EscapeCase {
    const char* name;
    std::string text;
    std::string errorLine;  // EscapeControlCharacters
    std::string quoted;     // QuotedText, the text taken as code page 1252
};

// The same bytes through the two escapes: only the controls each names are escaped, and
// nothing that is escaped can break the line.
TEST(LineEscape, EachUseEscapesItsOwnSet) {
    const EscapeCase cases[] = {
        {"Plain", "Status 2", "Status 2", "\"Status 2\""},
        {"QuoteAndBackslash", "a\"b\\c", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"Breaks", "\r\n\t", "\\x0D\\x0A\\x09", "\"\\r\\n\\t\""},
        {"OtherC0AndDelete", std::string("\x00\x1B\x1F\x7F", 4), "\\x00\\x1B\\x1F\\x7F",
         "\"\\x00\\x1B\\x1F\\x7F\""},
        // Code page 1252 0x81 is undefined and becomes the C1 control U+0081; 0x80 is the euro
        // sign. In UTF-8 input the same bytes are the lead and trail of nothing printable.
        {"CodePageUndefinedAndEuro", "\x81\x80", "\x81\x80", "\"\\x81\xE2\x82\xAC\""},
        {"Utf8C1Control", "\xC2\x9B", "\xC2\x9B", "\"\xC3\x82\xE2\x80\xBA\""},
        {"Umlaut", "\xDC", "\xDC", "\"\xC3\x9C\""},
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(report::EscapeControlCharacters(c.text), c.errorLine);
        EXPECT_EQ(report::QuotedText(c.text), c.quoted);
    }
}

// A C1 control reached in UTF-8 (from an undefined code page byte) is escaped on a terminal
// line by its code point, also at the very end of the text.
TEST(LineEscape, UndefinedCodePageBytesShowAsTheirCodes) {
    EXPECT_EQ(report::QuotedText("\x81\x8D\x8F\x90\x9D"), "\"\\x81\\x8D\\x8F\\x90\\x9D\"");
    EXPECT_EQ(report::QuotedText(""), "\"\"");
}

}  // namespace

}  // namespace quorvel
