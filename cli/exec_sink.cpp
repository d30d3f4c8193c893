#include "cli/exec_sink.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "cli/error_report.h"
#include "report/json_line.h"

extern char** environ;

namespace quorvel::cli {
namespace {

using Clock = std::chrono::steady_clock;

// How long an ended program has between SIGTERM and SIGKILL.
constexpr auto kKillGrace = std::chrono::seconds(2);
// How much of a program's output is kept for the report.
constexpr std::size_t kOutputLimit = 4096;
// How often the worker looks at its programs while any runs.
constexpr int kPollMilliseconds = 20;

std::string VariableName(const std::string& key) {
    std::string name = "QUORVEL_";
    for (const char c : key) {
        name += std::isalnum(static_cast<unsigned char>(c))
                    ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                    : '_';
    }
    return name;
}

std::string ValueText(const report::JsonObject& value) {
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

void AddMembers(const report::JsonObject& object, const std::string& prefix,
                std::vector<std::string>& environment) {
    for (const auto& [key, value] : object.items()) {
        if (value.is_object()) {
            AddMembers(value, prefix + key + "_", environment);
        } else if (!value.is_array() && !value.is_null()) {
            environment.push_back(VariableName(prefix + key) + "=" + ValueText(value));
        }
    }
}

}  // namespace

std::vector<std::string> MessageEnvironment(const HeardMessage& heard,
                                            const report::JsonObject& json) {
    std::vector<std::string> environment;
    // Ours replace any of the same name the decoder was started with.
    for (char** variable = environ; *variable; ++variable) {
        if (std::strncmp(*variable, "QUORVEL_", 8) != 0) environment.emplace_back(*variable);
    }
    environment.push_back(std::string("QUORVEL_FAMILY=") + FamilyName(heard.message));
    AddMembers(json, "", environment);
    // Whom the message is for or from, the same way for every family.
    if (json.contains("ric")) {
        environment.push_back("QUORVEL_ADDRESS=" + json["ric"].dump() +
                              ValueText(json.value("function", report::JsonObject(""))));
    } else if (json.contains("frame") && json["frame"].is_string()) {
        // FMS: BOS, country, location and vehicle, the frame's first eight digits.
        environment.push_back("QUORVEL_ADDRESS=" + json["frame"].get<std::string>().substr(0, 8));
    } else if (json.contains("digits")) {
        environment.push_back("QUORVEL_ADDRESS=" + ValueText(json["digits"]));
    }
    return environment;
}

struct ExecSink::Running {
    pid_t pid = -1;
    int output = -1;  // its standard output and error, read as they come
    std::string time;
    std::string text;
    Clock::time_point deadline;
    bool terminated = false;
    bool killed = false;
};

ExecSink::ExecSink(const OutputOptions& options, ExecSettings settings)
    : m_options(options), m_settings(std::move(settings)), m_worker([this] { Work(); }) {}

ExecSink::~ExecSink() { Stop(); }

void ExecSink::Take(const HeardMessage& heard) {
    const report::JsonObject json = HeardMessageJson(heard, m_options);
    Job job{HeardTimeText(heard, m_options.time), report::JsonLine(json),
            MessageEnvironment(heard, json)};
    const std::lock_guard lock(m_mutex);
    if (m_queue.size() >= m_settings.queueLimit) {
        ReportError("--exec: " + std::to_string(m_queue.size()) +
                    " messages wait already; the one at " + job.time + " is not run");
        return;
    }
    m_queue.push_back(std::move(job));
    m_changed.notify_all();
}

void ExecSink::Stop() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_changed.notify_all();
    }
    if (m_worker.joinable()) m_worker.join();
}

namespace {

// Starts `argv` with `input` on its standard input; false with a reason in `error`.
bool Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
           const std::string& input, pid_t& pid, int& output, std::string& error) {
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (pipe2(out, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::strerror(errno);
        close(in[0]);
        close(in[1]);
        return false;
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
    for (const std::string& variable : environment)
        env.push_back(const_cast<char*>(variable.c_str()));
    env.push_back(nullptr);
    const int result = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (result != 0) {
        error = std::strerror(result);
        close(in[1]);
        close(out[0]);
        return false;
    }
    // A JSON line fits a pipe's buffer; a program that does not read it gets what fits.
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    const ssize_t written = write(in[1], input.data(), input.size());
    (void)written;
    close(in[1]);
    output = out[0];
    return true;
}

void ReadOutput(int fd, std::string& text) {
    char buffer[1024];
    ssize_t count;
    while ((count = read(fd, buffer, sizeof buffer)) > 0) {
        const std::size_t room = kOutputLimit - std::min(kOutputLimit, text.size());
        text.append(buffer, std::min(room, static_cast<std::size_t>(count)));
    }
}

}  // namespace

void ExecSink::Work() {
    // SIGPIPE from a program that ended before reading its input must not end the decoder.
    signal(SIGPIPE, SIG_IGN);
    const std::string program = m_settings.argv.front();
    const auto timeout = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(m_settings.timeoutSeconds));
    std::vector<Running> running;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            if (running.empty()) {
                m_changed.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
                if (m_queue.empty()) return;
            }
            while (running.size() < m_settings.jobs && !m_queue.empty()) {
                Job job = std::move(m_queue.front());
                m_queue.pop_front();
                lock.unlock();
                Running child;
                child.time = job.time;
                std::string error;
                if (Spawn(m_settings.argv, job.environment, job.input, child.pid, child.output,
                          error)) {
                    child.deadline = Clock::now() + timeout;
                    running.push_back(std::move(child));
                } else {
                    ReportError("--exec " + program + " for the message at " + job.time +
                                ": cannot start: " + error);
                }
                lock.lock();
            }
        }
        std::vector<pollfd> fds;
        for (const Running& child : running) fds.push_back({child.output, POLLIN, 0});
        poll(fds.data(), fds.size(), kPollMilliseconds);
        const Clock::time_point now = Clock::now();
        for (auto child = running.begin(); child != running.end();) {
            ReadOutput(child->output, child->text);
            int status = 0;
            if (waitpid(child->pid, &status, WNOHANG) != child->pid) {
                if (!child->terminated && now >= child->deadline) {
                    kill(child->pid, SIGTERM);
                    child->terminated = true;
                } else if (child->terminated && !child->killed &&
                           now >= child->deadline + kKillGrace) {
                    kill(child->pid, SIGKILL);
                    child->killed = true;
                }
                ++child;
                continue;
            }
            ReadOutput(child->output, child->text);
            close(child->output);
            std::string report;
            if (child->terminated) {
                char limit[32];
                std::snprintf(limit, sizeof limit, "%g", m_settings.timeoutSeconds);
                report = std::string("ran past ") + limit + " s and was ended";
            } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
                report = "exit code " + std::to_string(WEXITSTATUS(status));
            } else if (WIFSIGNALED(status)) {
                report = std::string("ended by signal ") + strsignal(WTERMSIG(status));
            }
            if (!report.empty() || !child->text.empty()) {
                if (report.empty()) report = "exit code 0";
                std::string line =
                    "--exec " + program + " for the message at " + child->time + ": " + report;
                if (!child->text.empty()) {
                    while (!child->text.empty() && child->text.back() == '\n')
                        child->text.pop_back();
                    line += "; its output:\n" + child->text;
                }
                ReportError(line);
            }
            child = running.erase(child);
        }
    }
}

}  // namespace quorvel::cli
