#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/interrupt_cleanup.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

namespace {

// The arguments as UTF-8, taken from the wide-character command line so that characters
// outside the console's code page arrive intact.
std::vector<std::string> Utf8Arguments() {
    std::vector<std::string> args;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return args;
    for (int i = 1; i < count; ++i) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        // The reported size includes the terminating null: "ab" gives 3 and a string of 2, an
        // empty argument gives 1 and stays in the list as an empty string.
        std::string arg(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
        if (size > 1) {
            WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), size, nullptr, nullptr);
        }
        args.push_back(std::move(arg));
    }
    // CommandLineToArgvW hands over its block to the caller, to be released with LocalFree.
    LocalFree(wide);
    return args;
}

}  // namespace

int main() {
    SetConsoleOutputCP(CP_UTF8);
    quorvel::cli::RemovePartialFileOnInterrupt();
    return quorvel::cli::RunCommandLine(Utf8Arguments());
}
#else
int main(int argc, char** argv) {
    quorvel::cli::RemovePartialFileOnInterrupt();
    return quorvel::cli::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
