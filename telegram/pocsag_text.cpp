#include "telegram/pocsag_text.h"

#include <algorithm>

#include "air/pocsag_air_format.h"
#include "air/utf8_code_points.h"

namespace quorvel::telegram {

namespace {

constexpr std::uint8_t kNul = 0x00;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kCarriageReturn = 0x0D;

// Collects bits in the order sent into 20-bit information words.
class InformationWriter {
public:
    explicit InformationWriter(std::vector<std::uint32_t>& words) : m_words(words) {}

    // Appends the low `count` bits of `value`, least significant first.
    void PutLsbFirst(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            if (m_used == 0) m_words.push_back(0);
            const std::uint32_t bit = (value >> i) & 1u;
            m_words.back() |= bit << (air::kPocsagInformationBits - 1 - m_used);
            m_used = (m_used + 1) % air::kPocsagInformationBits;
        }
    }

    // Bits left free in the last word.
    int FreeBits() const { return m_used == 0 ? 0 : air::kPocsagInformationBits - m_used; }

private:
    std::vector<std::uint32_t>& m_words;
    int m_used = 0;
};

// Reads the bits of information words in the order sent.
class InformationReader {
public:
    explicit InformationReader(const std::vector<std::uint32_t>& words) : m_words(words) {}

    std::size_t BitsLeft() const {
        return m_words.size() * air::kPocsagInformationBits - m_position;
    }

    // The next `count` bits, the first one read as the least significant.
    std::uint32_t TakeLsbFirst(int count) {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i, ++m_position) {
            const std::uint32_t word = m_words[m_position / air::kPocsagInformationBits];
            const auto bit = static_cast<int>(m_position % air::kPocsagInformationBits);
            value |= ((word >> (air::kPocsagInformationBits - 1 - bit)) & 1u) << i;
        }
        return value;
    }

private:
    const std::vector<std::uint32_t>& m_words;
    std::size_t m_position = 0;
};

std::optional<std::uint8_t> NumericCode(char c) {
    const auto found =
        std::find(air::kPocsagNumericCharacters.begin(), air::kPocsagNumericCharacters.end(), c);
    if (found == air::kPocsagNumericCharacters.end() || c == air::kPocsagNumericSpare)
        return std::nullopt;
    return static_cast<std::uint8_t>(found - air::kPocsagNumericCharacters.begin());
}

bool IsGermanLetterCode(std::uint32_t code) {
    return std::any_of(air::kPocsagGermanLetters.begin(), air::kPocsagGermanLetters.end(),
                       [code](const air::PocsagGermanLetter& g) { return g.code == code; });
}

std::optional<std::uint8_t> AlphanumericCode(char32_t c) {
    for (const air::PocsagGermanLetter& german : air::kPocsagGermanLetters) {
        if (german.letter == c) return german.code;
    }
    if (c >= 0x20 && c < 0x7F && !IsGermanLetterCode(c)) return static_cast<std::uint8_t>(c);
    return std::nullopt;
}

bool IsPrintable(std::uint32_t code) {
    return (code >= 0x20 && code < 0x7F) || code == kLineFeed || code == kCarriageReturn;
}

void AppendCharacter(std::string& text, std::uint32_t code) {
    for (const air::PocsagGermanLetter& german : air::kPocsagGermanLetters) {
        if (german.code == code) {
            air::AppendUtf8(text, german.letter);
            return;
        }
    }
    text += static_cast<char>(code);
}

bool EndsText(std::uint32_t code) { return code == air::kPocsagAlphaFill || code == kNul; }

std::vector<std::uint8_t> WholeCodes(const std::vector<std::uint32_t>& words, int bits) {
    InformationReader reader(words);
    std::vector<std::uint8_t> codes;
    while (reader.BitsLeft() >= static_cast<std::size_t>(bits))
        codes.push_back(static_cast<std::uint8_t>(reader.TakeLsbFirst(bits)));
    return codes;
}

}  // namespace

Result<std::vector<std::uint32_t>> EncodePocsagNumeric(std::string_view text) {
    std::vector<std::uint32_t> words;
    InformationWriter writer(words);
    for (const char c : text) {
        const std::optional<std::uint8_t> code = NumericCode(c);
        if (!code) {
            return Error{"a numeric message holds only 0 to 9, space, U, -, ) and (, not \"" +
                         std::string(1, c) + "\""};
        }
        writer.PutLsbFirst(*code, air::kPocsagNumericDigitBits);
    }
    if (words.empty()) writer.PutLsbFirst(air::kPocsagNumericSpace, air::kPocsagNumericDigitBits);
    while (writer.FreeBits() > 0)
        writer.PutLsbFirst(air::kPocsagNumericSpace, air::kPocsagNumericDigitBits);
    return words;
}

Result<std::vector<std::uint32_t>> EncodePocsagAlphanumeric(std::string_view utf8) {
    std::vector<std::uint32_t> words;
    InformationWriter writer(words);
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t start = i;
        const std::optional<char32_t> c = air::NextCodePoint(utf8, i);
        if (!c) return Error{"the text is no valid UTF-8"};
        const std::optional<std::uint8_t> code = AlphanumericCode(*c);
        if (!code) {
            return Error{"the German 7-bit code has no \"" +
                         std::string(utf8.substr(start, i - start)) + "\""};
        }
        writer.PutLsbFirst(*code, air::kPocsagAlphaCharacterBits);
    }
    writer.PutLsbFirst(air::kPocsagAlphaFill, air::kPocsagAlphaCharacterBits);
    // The fill characters are cut where the word ends.
    while (writer.FreeBits() > 0) {
        writer.PutLsbFirst(air::kPocsagAlphaFill,
                           std::min(writer.FreeBits(), air::kPocsagAlphaCharacterBits));
    }
    return words;
}

std::optional<std::string> DecodePocsagNumeric(const std::vector<std::uint32_t>& words) {
    std::string text = DecodePocsagDigits(words);
    if (text.find(air::kPocsagNumericSpare) != std::string::npos) return std::nullopt;
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string DecodePocsagDigits(const std::vector<std::uint32_t>& words) {
    std::string text;
    for (const std::uint8_t code : PocsagDigitCodes(words))
        text += air::kPocsagNumericCharacters[code];
    return text;
}

std::vector<std::uint8_t> PocsagDigitCodes(const std::vector<std::uint32_t>& words) {
    return WholeCodes(words, air::kPocsagNumericDigitBits);
}

std::vector<std::uint8_t> PocsagCharacterCodes(const std::vector<std::uint32_t>& words) {
    return WholeCodes(words, air::kPocsagAlphaCharacterBits);
}

PocsagTextReading ReadPocsagText(const std::vector<std::uint32_t>& words) {
    InformationReader reader(words);
    // Every character up to an end printable.
    bool ended = false;
    while (reader.BitsLeft() >= air::kPocsagAlphaCharacterBits) {
        const std::uint32_t code = reader.TakeLsbFirst(air::kPocsagAlphaCharacterBits);
        if (EndsText(code)) {
            ended = true;
            break;
        }
        if (!IsPrintable(code)) return PocsagTextReading::kNoText;
    }
    // After the end only fill: whole characters of NUL or end-of-transmission, and a last
    // piece that is zeros or the beginning of one of them.
    bool filled = true;
    while (filled && reader.BitsLeft() > 0) {
        const int count = static_cast<int>(
            std::min<std::size_t>(reader.BitsLeft(), air::kPocsagAlphaCharacterBits));
        const std::uint32_t code = reader.TakeLsbFirst(count);
        filled = code == kNul || code == (air::kPocsagAlphaFill & ((1u << count) - 1));
    }
    if (filled) return PocsagTextReading::kFilled;
    return ended ? PocsagTextReading::kNoText : PocsagTextReading::kToTheEnd;
}

std::string DecodePocsagAlphanumeric(const std::vector<std::uint32_t>& words, bool& closed) {
    InformationReader reader(words);
    std::string text;
    bool printable = true;
    closed = false;
    while (reader.BitsLeft() >= air::kPocsagAlphaCharacterBits) {
        const std::uint32_t code = reader.TakeLsbFirst(air::kPocsagAlphaCharacterBits);
        if (EndsText(code)) {
            closed = printable && code == air::kPocsagAlphaFill;
            break;
        }
        printable = printable && IsPrintable(code);
        AppendCharacter(text, code);
    }
    // The fill is more end-of-transmission characters, the last one cut where the words end.
    while (closed && reader.BitsLeft() > 0) {
        const int count = static_cast<int>(
            std::min<std::size_t>(reader.BitsLeft(), air::kPocsagAlphaCharacterBits));
        closed = reader.TakeLsbFirst(count) == (air::kPocsagAlphaFill & ((1u << count) - 1));
    }
    return text;
}

}  // namespace quorvel::telegram
