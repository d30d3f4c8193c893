/*
 * Runs a program for each queued message on a worker thread. Take turns a message into a Job on
 * the caller's thread and queues it; Work starts up to m_settings.jobs programs, polls them,
 * enforces the time limit and reports failures and output. m_mutex guards m_queue and m_stopping,
 * while the list of running programs belongs to Work alone. Stop lets the worker empty the queue
 * before joining it, so Take must come before Stop: a job queued after the worker has returned is
 * not run.
 */
#include "cli/exec_sink.h"

#include <cctype>
#include <chrono>
#include <cstdio>

#include "cli/error_report.h"
#include "cli/exec_process.h"
#include "report/json_line.h"

namespace quorvel::cli {
namespace {

using Clock = std::chrono::steady_clock;

// How long an ended program has between SIGTERM and SIGKILL.
constexpr auto kKillGrace = std::chrono::seconds(2);
// How much of a program's output is kept for the report.
constexpr std::size_t kOutputLimit = 4096;
// How often the worker looks at its programs while any runs.
constexpr auto kPollInterval = std::chrono::milliseconds(20);

// Upper-cases letters and turns each byte that is no letter or digit into an underscore:
// "sub-type" becomes QUORVEL_SUB_TYPE.
std::string VariableName(const std::string& key) {
    std::string name = "QUORVEL_";
    for (const char c : key) {
        name += std::isalnum(static_cast<unsigned char>(c))
                    ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                    : '_';
    }
    return name;
}

// dump would put a string in quotes and escape it, so strings are taken as they are; other values
// keep their JSON text.
std::string ValueText(const report::JsonObject& value) {
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

// Goes down into nested objects with the parents' keys in the prefix: {"unit":{"id":7}} gives
// QUORVEL_UNIT_ID=7. Arrays and nulls get no variable.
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

// A started program as Work tracks it. The two flags record the steps already taken, so that
// Terminate and Kill are each called once.
struct ExecSink::Running {
    std::unique_ptr<ExecProcess> process;
    std::string time;
    std::string text;
    Clock::time_point deadline;
    bool terminated = false;
    bool killed = false;
};

// m_worker is declared last in the class, so the queue, mutex and settings exist before Work
// starts to use them.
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

// The flag is set under the mutex so that the worker cannot miss it between testing its condition
// and going to sleep. A later call, such as the destructor's, finds the thread joined already and
// returns.
void ExecSink::Stop() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_changed.notify_all();
    }
    if (m_worker.joinable()) m_worker.join();
}

void ExecSink::Work() {
    const std::string program = m_settings.argv.front();
    const auto timeout = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(m_settings.timeoutSeconds));
    std::vector<Running> running;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            // With nothing running, the worker sleeps until there is a job or a stop. An empty
            // queue after that wait means a stop, and the worker returns only here, with no
            // program left running.
            if (running.empty()) {
                m_changed.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
                if (m_queue.empty()) return;
            } else {
                // A new message starts its program at once; else the running ones are looked
                // at again after the interval.
                m_changed.wait_for(lock, kPollInterval, [&] {
                    return running.size() < m_settings.jobs && !m_queue.empty();
                });
            }
            while (running.size() < m_settings.jobs && !m_queue.empty()) {
                Job job = std::move(m_queue.front());
                m_queue.pop_front();
                // Starting a program takes time, so the lock is released meanwhile to keep Take
                // from waiting; the loop's test of m_queue needs it again.
                lock.unlock();
                Running child;
                child.time = job.time;
                std::string error;
                child.process =
                    ExecProcess::Start(m_settings.argv, job.environment, job.input, error);
                if (child.process) {
                    child.deadline = Clock::now() + timeout;
                    running.push_back(std::move(child));
                } else {
                    ReportError("--exec " + program + " for the message at " + job.time +
                                ": cannot start: " + error);
                }
                lock.lock();
            }
        }
        const Clock::time_point now = Clock::now();
        for (auto child = running.begin(); child != running.end();) {
            child->process->ReadOutput(child->text, kOutputLimit);
            // Once this gives a value the program must not be asked again, since on POSIX waitpid
            // has reaped it; it is erased in the same pass.
            const std::optional<std::string> ending = child->process->Ended();
            if (!ending) {
                // With a timeout of 30 s, Terminate comes at the first look from 30 s on and Kill
                // at the first from 32 s on, as the grace counts from the deadline.
                if (!child->terminated && now >= child->deadline) {
                    child->process->Terminate();
                    child->terminated = true;
                } else if (child->terminated && !child->killed &&
                           now >= child->deadline + kKillGrace) {
                    child->process->Kill();
                    child->killed = true;
                }
                ++child;
                continue;
            }
            // Collects what was written between the read above and the program's end.
            child->process->ReadOutput(child->text, kOutputLimit);
            std::string report = *ending;
            // Replaces the exit status: even a program that exits with 0 after being asked to end
            // is reported as over its time.
            if (child->terminated) {
                char limit[32];
                std::snprintf(limit, sizeof limit, "%g", m_settings.timeoutSeconds);
                report = std::string("ran past ") + limit + " s and was ended";
            }
            if (!report.empty() || !child->text.empty()) {
                if (report.empty()) report = "exit code 0";
                std::string line =
                    "--exec " + program + " for the message at " + child->time + ": " + report;
                if (!child->text.empty()) {
                    while (!child->text.empty() &&
                           (child->text.back() == '\n' || child->text.back() == '\r'))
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
