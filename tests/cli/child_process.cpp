#include "tests/cli/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace quorvel {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& environment) {
    // A program that ends early must not take this one with it on the next write.
    std::signal(SIGPIPE, SIG_IGN);
    int input[2], output[2];
    // Without its pipes the object stays unstarted: m_pid keeps its -1 and Started is false.
    if (pipe(input) != 0 || pipe(output) != 0) return;
    m_errorFile =
        (std::filesystem::temp_directory_path() /
         ("quorvel-child-" + std::to_string(getpid()) + "-" + std::to_string(input[1]) + ".err"))
            .string();
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) env.emplace_back(*entry);
    env.insert(env.end(), environment.begin(), environment.end());
    // The argument and environment arrays are built before the fork, so the child has no memory to
    // allocate before execve. They point into strings that must outlive that call.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);

    m_pid = fork();
    if (m_pid == 0) {
        const int error = open(m_errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(input[0], STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        dup2(error, STDERR_FILENO);
        // The child must drop its copy of input[1] as well: while it held that write end, its own
        // standard input would never reach end of file.
        for (const int descriptor : {input[0], input[1], output[0], output[1], error})
            close(descriptor);
        execve(program.c_str(), argv.data(), envp.data());
        // Reached when execve fails. _exit skips the exit handlers and stream buffers copied from
        // the parent; 127 is also the shell's code for a command not found.
        _exit(127);
    }
    close(input[0]);
    // If this side kept the write end, reading the output would never come to end of file and the
    // draining loop in Wait would not finish.
    close(output[1]);
    m_input = input[1];
    m_outputPipe = output[0];
}

ChildProcess::~ChildProcess() {
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    CloseInput();
    if (m_outputPipe >= 0) close(m_outputPipe);
    if (!m_errorFile.empty()) std::filesystem::remove(m_errorFile);
}

// A pipe may take part of the bytes, hence the loop. An error, such as a reader that has gone,
// ends it without a report, and a full pipe blocks until the child reads.
void ChildProcess::Write(const std::string& bytes) {
    std::size_t written = 0;
    while (m_input >= 0 && written < bytes.size()) {
        const ssize_t result = write(m_input, bytes.data() + written, bytes.size() - written);
        if (result <= 0) break;
        written += static_cast<std::size_t>(result);
    }
}

void ChildProcess::CloseInput() {
    if (m_input >= 0) close(m_input);
    // The -1 makes a second close, or a later Write, do nothing.
    m_input = -1;
}

void ChildProcess::ReadAvailable(int waitMilliseconds) {
    if (m_outputPipe < 0) return;
    pollfd ready{m_outputPipe, POLLIN, 0};
    // A timeout leaves the pipe open for the next call. A closed far end counts as ready, so end
    // of file gets through to the read below.
    if (poll(&ready, 1, waitMilliseconds) <= 0) return;
    char buffer[4096];
    const ssize_t got = read(m_outputPipe, buffer, sizeof buffer);
    if (got > 0) {
        m_output.append(buffer, static_cast<std::size_t>(got));
    } else {
        close(m_outputPipe);
        m_outputPipe = -1;
    }
}

bool ChildProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The search covers all output so far, so text that arrived earlier counts at once. It also
    // runs before the check for a closed pipe, so a last piece of output is still seen.
    while (m_output.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline || m_outputPipe < 0) return false;
        ReadAvailable(10);
    }
    return true;
}

void ChildProcess::Signal(int signal) {
    // The check matters because kill with -1 would signal every process this one may signal.
    if (m_pid > 0) kill(m_pid, signal);
}

namespace {

// Whether /proc/PID/status lists `signal` among the signals the process catches.
bool Catches(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) != 0) continue;
        const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
        return (caught >> (signal - 1) & 1u) != 0;
    }
    return false;
}

}  // namespace

bool ChildProcess::WaitUntilInputTakenAndCatching(int signal, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (m_pid > 0 && m_input >= 0) {
        int pending = 0;
        if (ioctl(m_input, FIONREAD, &pending) != 0) return false;
        if (pending == 0 && Catches(m_pid, signal)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        ReadAvailable(5);
    }
    return false;
}

int ChildProcess::Wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (m_pid > 0) {
        // Reading between the checks keeps the pipe from filling up, which would block the child
        // and keep it from ending.
        ReadAvailable(10);
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // The child is reaped, but the pipe may still hold output, so it is read until end of
            // file closes it.
            m_pid = -1;
            while (m_outputPipe >= 0) ReadAvailable(100);
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
            return -1;
        }
    }
    // Reached when the child was not started or has already been waited for.
    return -1;
}

std::string ChildProcess::ErrorOutput() const {
    std::ifstream file(m_errorFile);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace quorvel
