#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::cli {

// One program run for a message, never through a shell: started with its arguments as they
// are, its input handed over whole, its output gathered as it comes, its end seen without
// waiting for it.
class ExecProcess {
public:
    // Starts `argv` (the program, found on the PATH as the system finds programs, and its
    // arguments) with the decoder's environment less its QUORVEL_* variables plus
    // `environment` ("NAME=value"), and `input` on its standard input; its standard output
    // and error go to one pipe of ours. Nothing, with a reason in `error`, when it cannot
    // be started.
    static std::unique_ptr<ExecProcess> Start(const std::vector<std::string>& argv,
                                              const std::vector<std::string>& environment,
                                              const std::string& input, std::string& error);
    virtual ~ExecProcess() = default;

    // Appends what it wrote since, keeping at most `limit` bytes in `text` in all.
    virtual void ReadOutput(std::string& text, std::size_t limit) = 0;
    // Nothing while it runs; once it has ended, how: "" for exit code 0, else "exit code 3"
    // or "ended by signal Killed".
    virtual std::optional<std::string> Ended() = 0;
    // Asks it to end (SIGTERM); on Windows, where a console program cannot be asked, it is
    // terminated at once.
    virtual void Terminate() = 0;
    // Ends it without asking (SIGKILL); nothing more to do on Windows.
    virtual void Kill() = 0;
};

// The command line a Windows program parses back into exactly `argv`, by the rules of its C
// runtime: the program's name in quotes (it cannot hold one), each argument as it is when
// it holds no blank and no quote, else in quotes with its quotes and the backslashes before
// them escaped. No argument can split into two, join the next or end the line early.
std::string WindowsCommandLine(const std::vector<std::string>& argv);

}  // namespace quorvel::cli
