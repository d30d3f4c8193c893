#pragma once

#include <string>

namespace quorvel::panel {

// The thirteen values bound to the operator panel's fields, in the order of the field
// exchange. Texts hold 8-bit characters of code page 1252, one byte per character; check
// states are 0 (clear) or 1 (ticked). The initialisers are the panel's start-up defaults.
struct PanelValues {
    std::string m_strBos = "3";
    std::string m_strLand = "D";
    std::string m_strOrt = "52";
    int m_bOrtstaste = 0;
    std::string m_strKfzLow = "61";
    std::string m_strOrtstasteCode;
    std::string m_strKurztext =
        "Dieses Programm erzeugt Kurztext-Telegramme gemaess TR-BOS zur Text-Uebertragung per "
        "Funk.";
    std::string m_strKfzHigh = "71";
    int m_bBK = 1;
    int m_bTKI1 = 1;
    int m_bTKI2 = 1;
    std::string m_strAlarmPrefix = "71";
    std::string m_strAlarmNumber;
};

// Character limits of the panel's text fields; the short text is also cut to this length
// before it is encoded, so that no chain can outgrow the telegram buffer.
inline constexpr int kBosMaxChars = 1;
inline constexpr int kLandMaxChars = 1;
inline constexpr int kOrtMaxChars = 2;
inline constexpr int kKfzHalfMaxChars = 2;
inline constexpr int kOrtstasteCodeMaxChars = 2;
inline constexpr int kKurztextMaxChars = 99;
inline constexpr int kAlarmPrefixMaxChars = 2;
inline constexpr int kAlarmNumberMaxChars = 3;

}  // namespace quorvel::panel
