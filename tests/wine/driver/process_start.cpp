/*
 * Builds one command line, each part in quotes, from a Unix program path and UTF-8 arguments, and
 * starts it with CreateProcessW.
 */
#include "tests/wine/driver/process_start.h"

#include "tests/wine/driver/wine_paths.h"

namespace quorvel {

bool StartProcess(const std::string& program, const std::vector<std::string>& arguments,
                  PROCESS_INFORMATION& process) {
    std::wstring commandLine = L"\"" + WindowsPath(program) + L"\"";
    for (const std::string& argument : arguments) commandLine += L" \"" + Widen(argument) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    process = PROCESS_INFORMATION{};
    // CreateProcessW may write into the command line, so it gets the string's own mutable buffer.
    return CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process) != FALSE;
}

}  // namespace quorvel
