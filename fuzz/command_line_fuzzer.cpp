// quorvel-cli's argument handling. The input is the argument list, the arguments separated
// by NUL bytes. Every run starts in an empty working directory; arguments with a '/' are
// not run, so that every file named on the command line lies in that directory. Standard
// input is empty, standard output goes to a file, and ALSA is configured without any
// device, so that nothing blocks. Checked after each run: the exit code is one of the
// three; success is silent on standard error; a usage error is one line there, whatever
// the arguments it quotes hold; and every sound file the run
// wrote, TEMP.WAV, a file named with -o or the WAVE bytes on standard output, is whole:
// its length equals its header and, unless a receiver-test or new alarm option asks for the
// parametric synthesis, the length of one of the panel's signals.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "fuzz/property.h"
#include "fuzz/scratch_directory.h"
#include "fuzz/wave_properties.h"

namespace {

constexpr std::size_t kMaxArguments = 32;
constexpr char kUsagePrefix[] = "quorvel-cli: ";

// The process's surroundings for quorvel-cli, set up once.
class CommandLineSession {
public:
    CommandLineSession() : m_root("command_line_fuzzer"), m_work(m_root.Path() / "work") {
        std::filesystem::create_directory(m_work);
        const std::filesystem::path alsaConfig = m_root.Path() / "asound.conf";
        std::ofstream(alsaConfig) << "# no sound devices\n";
        setenv("ALSA_CONFIG_PATH", alsaConfig.c_str(), 1);

        const int emptyInput = open("/dev/null", O_RDONLY);
        quorvel::RequireProperty(emptyInput >= 0 && dup2(emptyInput, STDIN_FILENO) == STDIN_FILENO,
                                 "standard input is empty");
        close(emptyInput);
        const int output = memfd_create("quorvel-cli standard output", 0);
        quorvel::RequireProperty(output >= 0 && dup2(output, STDOUT_FILENO) == STDOUT_FILENO,
                                 "standard output is captured");
        close(output);
    }

    const std::filesystem::path& WorkDirectory() const { return m_work; }

    void ResetStandardOutput() const {
        std::fflush(stdout);
        quorvel::RequireProperty(
            ftruncate(STDOUT_FILENO, 0) == 0 && lseek(STDOUT_FILENO, 0, SEEK_SET) == 0,
            "standard output is reset");
    }

    std::vector<std::uint8_t> StandardOutput() const {
        std::cout.flush();
        std::fflush(stdout);
        const off_t size = lseek(STDOUT_FILENO, 0, SEEK_END);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        quorvel::RequireProperty(pread(STDOUT_FILENO, bytes.data(), bytes.size(), 0) == size,
                                 "standard output is read back");
        return bytes;
    }

private:
    quorvel::ScratchDirectory m_root;
    std::filesystem::path m_work;
};

std::vector<std::string> SplitArguments(const std::uint8_t* bytes, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] == 0) {
            args.emplace_back();
        } else {
            args.back() += static_cast<char>(bytes[i]);
        }
    }
    return args;
}

bool StartsWithRiff(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() >= 4 && std::equal(bytes.begin(), bytes.begin() + 4, "RIFF");
}

// Options whose signals come from the parametric synthesis: their lengths follow the bit
// rate, the bit sync, the layout of the call and the sweep, not the panel's two lengths.
bool AsksForParametricSignal(const std::vector<std::string>& args) {
    static const char* const kOptions[] = {
        "--level",     "--offset",    "--twist", "--snr",   "--snr-seed", "--flip-bits",
        "--flip-seed", "--sync-ones", "--sweep", "--tones", "--siren",    "--call"};
    return std::any_of(args.begin(), args.end(), [](const std::string& arg) {
        return std::any_of(std::begin(kOptions), std::end(kOptions),
                           [&](const char* option) { return arg.rfind(option, 0) == 0; });
    });
}

void RequireSignalFile(const std::vector<std::uint8_t>& bytes, bool parametric) {
    const std::uint32_t dataLength = quorvel::RequireWholeSoundFile(bytes);
    quorvel::RequireProperty(parametric || quorvel::IsSignalLength(dataLength),
                             "a signal's data length");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    static const CommandLineSession session;
    const std::vector<std::string> args = SplitArguments(bytes, size);
    if (args.size() > kMaxArguments) return 0;
    for (const std::string& arg : args) {
        if (arg.find('/') != std::string::npos) return 0;
    }

    quorvel::EmptyDirectory(session.WorkDirectory());
    session.ResetStandardOutput();
    std::ostringstream errors;
    std::streambuf* const standardError = std::cerr.rdbuf(errors.rdbuf());
    // Only the run itself happens in the working directory: libFuzzer's own paths, the
    // corpus and the artifacts, stay relative to where it was started.
    const std::filesystem::path started = std::filesystem::current_path();
    std::filesystem::current_path(session.WorkDirectory());
    const int exitCode = quorvel::cli::RunCommandLine(args);
    std::filesystem::current_path(started);
    std::cerr.rdbuf(standardError);

    quorvel::RequireProperty(exitCode == quorvel::cli::kExitSuccess ||
                                 exitCode == quorvel::cli::kExitFailure ||
                                 exitCode == quorvel::cli::kExitUsage,
                             "exit code 0, 1 or 2");
    const std::string message = errors.str();
    quorvel::RequireProperty(exitCode != quorvel::cli::kExitSuccess || message.empty(),
                             "success says nothing on standard error");
    if (exitCode == quorvel::cli::kExitUsage) {
        quorvel::RequireProperty(message.rfind(kUsagePrefix, 0) == 0 && !message.empty() &&
                                     message.find('\n') == message.size() - 1,
                                 "a usage error is one line on standard error");
    }
    const bool parametric = AsksForParametricSignal(args);
    for (const auto& entry : std::filesystem::directory_iterator(session.WorkDirectory())) {
        RequireSignalFile(quorvel::ReadFileBytes(entry.path()), parametric);
    }
    const std::vector<std::uint8_t> output = session.StandardOutput();
    if (StartsWithRiff(output)) RequireSignalFile(output, parametric);
    return 0;
}
