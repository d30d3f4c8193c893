#pragma once

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include <sys/types.h>

namespace quorvel {

// A program run the way a shell pipeline runs it: its standard input is a pipe this side
// writes into (and may leave open, as a stalled writer does), its standard output a pipe
// this side reads as lines arrive.
class ChildProcess {
public:
    // Starts `program` with `args`; `environment` entries ("NAME=value") are added to ours.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& environment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    void Write(const std::string& bytes);
    void CloseInput();
    // Reads output until it contains `text` or `timeout` has passed; true when it does.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout);
    void Signal(int signal);
    // Waits until the program has read all that was written to it and has a handler of its
    // own for `signal`, so that a signal sent next meets the program, not its start-up; true
    // when both hold within `timeout`.
    bool WaitUntilInputTakenAndCatching(int signal, std::chrono::milliseconds timeout);
    // Waits for the end within `timeout`, reading the rest of the output; returns the exit
    // code, or -1 when the program did not end in time (it is then killed) or died of a signal.
    int Wait(std::chrono::milliseconds timeout);

    const std::string& Output() const { return m_output; }
    std::string ErrorOutput() const;

private:
    void ReadAvailable(int waitMilliseconds);

    pid_t m_pid = -1;
    int m_input = -1;
    int m_outputPipe = -1;
    std::string m_errorFile;
    std::string m_output;
};

}  // namespace quorvel
