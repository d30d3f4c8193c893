#include "cli/report_options.h"

#include <cstring>
#include <ctime>

#include "cli/error_report.h"
#include "sound/replacing_file.h"

namespace quorvel::cli {

namespace {

// The local date and time, as a report gives it.
std::string LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local);
    return text;
}

}  // namespace

void ReportOptions::AddTo(CLI::App* command, const std::string& written) {
    CLI::Option* report =
        command
            ->add_option("--report", m_file,
                         "Write a test report of what was heard to FILE: one HTML page with "
                         "every message's measurements (as --measure gives them), their pass or "
                         "fail and their plots, to be opened in a browser and printed on A4. "
                         "Implies --measure. " +
                             written)
            ->type_name("FILE");
    command->add_option("--unit", m_unit, "The unit under test, as the report names it.")
        ->needs(report);
    command->add_option("--tester", m_tester, "Who tested the unit, as the report names it.")
        ->needs(report);
}

report::ReportHeader ReportOptions::Header(const std::string& input,
                                           std::uint32_t samplesPerSecond) const {
    return {LocalTimeNow(), input, samplesPerSecond, m_unit, m_tester, QUORVEL_VERSION};
}

bool ReportOptions::Write(const report::HtmlReport& report) const {
    const std::string page = report.Page();
    sound::ReplacingFile file(m_file);
    if (!file.Create() ||
        !file.Write(reinterpret_cast<const std::uint8_t*>(page.data()), page.size()) ||
        !file.Commit()) {
        ReportError("cannot write " + m_file + ": " + std::strerror(file.Error()));
        return false;
    }
    return true;
}

}  // namespace quorvel::cli
