#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

#include "report/html_report.h"

namespace quorvel::cli {

// --report FILE with --unit and --tester: a test report of what a command heard, written as
// one page once it ends, whole or not at all.
class ReportOptions {
public:
    // Adds the options to `command`; `written` says when the page is written, for the help.
    void AddTo(CLI::App* command, const std::string& written);

    bool Wanted() const { return !m_file.empty(); }
    // The header of a report of `input` heard at `samplesPerSecond` (0 when `input` names its
    // own rates), made now.
    report::ReportHeader Header(const std::string& input, std::uint32_t samplesPerSecond) const;
    // Writes the page beside the file and moves it over it; false (and said why) when it
    // cannot.
    bool Write(const report::HtmlReport& report) const;

private:
    std::string m_file;
    std::string m_unit;
    std::string m_tester;
};

}  // namespace quorvel::cli
