#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/exec_process.h"

extern char** environ;

namespace quorvel::cli {

namespace {

class PosixProcess final : public ExecProcess {
public:
    PosixProcess(pid_t pid, int output) : m_pid(pid), m_output(output) {}
    ~PosixProcess() override { close(m_output); }

    void ReadOutput(std::string& text, std::size_t limit) override {
        char buffer[1024];
        ssize_t count;
        while ((count = read(m_output, buffer, sizeof buffer)) > 0) {
            const std::size_t room = limit - std::min(limit, text.size());
            text.append(buffer, std::min(room, static_cast<std::size_t>(count)));
        }
    }

    std::optional<std::string> Ended() override {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) != m_pid) return std::nullopt;
        if (WIFSIGNALED(status))
            return std::string("ended by signal ") + strsignal(WTERMSIG(status));
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            return "exit code " + std::to_string(WEXITSTATUS(status));
        return std::string();
    }

    void Terminate() override { kill(m_pid, SIGTERM); }
    void Kill() override { kill(m_pid, SIGKILL); }

private:
    pid_t m_pid;
    int m_output;
};

}  // namespace

std::unique_ptr<ExecProcess> ExecProcess::Start(const std::vector<std::string>& argv,
                                                const std::vector<std::string>& environment,
                                                const std::string& input, std::string& error) {
    // SIGPIPE from a program that ended before reading its input must not end the decoder.
    signal(SIGPIPE, SIG_IGN);
    int in[2];
    int out[2];
    // Close-on-exec, so that no program holds another's pipes open.
    if (pipe2(in, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    if (pipe2(out, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::strerror(errno);
        close(in[0]);
        close(in[1]);
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    // Ours replace any of the same name the decoder was started with.
    for (char** variable = environ; *variable; ++variable)
        if (std::strncmp(*variable, "QUORVEL_", 8) != 0) env.push_back(*variable);
    for (const std::string& variable : environment)
        env.push_back(const_cast<char*>(variable.c_str()));
    env.push_back(nullptr);
    // The program starts as a shell would start it: the SIGPIPE ignored above and the stop
    // signals a thread of ours may hold back are not handed on.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signalNumber : {SIGPIPE, SIGINT, SIGTERM}) sigaddset(&defaults, signalNumber);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &unblocked);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int result = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), env.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (result != 0) {
        error = std::strerror(result);
        close(in[1]);
        close(out[0]);
        return nullptr;
    }
    // A JSON line fits a pipe's buffer; a program that does not read it gets what fits.
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    const ssize_t written = write(in[1], input.data(), input.size());
    (void)written;
    close(in[1]);
    return std::make_unique<PosixProcess>(pid, out[0]);
}

}  // namespace quorvel::cli
