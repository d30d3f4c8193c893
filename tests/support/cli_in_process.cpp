#include "tests/support/cli_in_process.h"

#include <fcntl.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "cli/command_line.h"

#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <unistd.h>
#endif

namespace quorvel {

namespace {

long ProcessId() {
#ifdef _WIN32
    return _getpid();
#else
    return static_cast<long>(getpid());
#endif
}

// Makes a file with `input` the process's standard input while it lives: decode reads the
// descriptor itself, as it reads a pipe.
class StandardInputFrom {
public:
    explicit StandardInputFrom(const std::string& input)
        : m_path(std::filesystem::temp_directory_path() /
                 // Test programs run side by side share the directory, and under Wine their
                 // objects lie at the same addresses: the process id tells them apart.
                 ("quorvel-stdin-" + std::to_string(ProcessId()) + "-" +
                  std::to_string(reinterpret_cast<std::uintptr_t>(this)))) {
        std::ofstream(m_path, std::ios::binary) << input;
        const int descriptor = open(m_path.string().c_str(), O_RDONLY | kBinary);
        m_saved = dup(0);
        dup2(descriptor, 0);
        close(descriptor);
    }
    ~StandardInputFrom() {
        dup2(m_saved, 0);
        close(m_saved);
        std::filesystem::remove(m_path);
    }
    StandardInputFrom(const StandardInputFrom&) = delete;
    StandardInputFrom& operator=(const StandardInputFrom&) = delete;

private:
#ifdef O_BINARY
    static constexpr int kBinary = O_BINARY;
#else
    static constexpr int kBinary = 0;
#endif
    std::filesystem::path m_path;
    int m_saved = -1;
};

}  // namespace

CliRun RunCli(const std::vector<std::string>& args, const std::string& input) {
    const StandardInputFrom in(input);
    std::ostringstream out, err;
    std::streambuf* savedOut = std::cout.rdbuf(out.rdbuf());
    std::streambuf* savedErr = std::cerr.rdbuf(err.rdbuf());
    const int exitCode = cli::RunCommandLine(args);
    std::cout.rdbuf(savedOut);
    std::cerr.rdbuf(savedErr);
    return {exitCode, out.str(), err.str()};
}

}  // namespace quorvel
