#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cli/heard_message.h"
#include "cli/message_output.h"

namespace quorvel::cli {

struct ExecSettings {
    std::vector<std::string> argv;  // the program and its arguments, run without a shell
    std::size_t jobs = 4;           // programs running at once
    double timeoutSeconds = 30.0;   // then ended: SIGTERM, and SIGKILL a moment later (on
                                    // Windows terminated)
    std::size_t queueLimit = 1000;  // messages waiting for a free job; beyond, new ones are
                                    // not run and that is reported
};

// Runs a program for each message, with the message's JSON line on its standard input and its
// members in QUORVEL_* environment variables, started straight from its arguments (never
// through a shell), so that nothing a message holds can become a command. A thread of its own
// starts the programs, reads their output and reaps them: Take never waits for one. A program that
// fails, writes anything, or runs past its time is reported on standard error with the message's
// time.
class ExecSink final : public MessageSink {
public:
    ExecSink(const OutputOptions& options, ExecSettings settings);
    ~ExecSink() override;
    ExecSink(const ExecSink&) = delete;
    ExecSink& operator=(const ExecSink&) = delete;

    void Take(const HeardMessage& heard) override;
    // Runs what waits and lets the running programs end (within their time), then returns.
    void Stop();

private:
    struct Job {
        std::string time;  // the message's, for the reports
        std::string input;
        std::vector<std::string> environment;
    };
    struct Running;
    void Work();

    OutputOptions m_options;
    ExecSettings m_settings;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_queue;
    bool m_stopping = false;
    std::thread m_worker;
};

// The variables a message's program gets beside the decoder's own: QUORVEL_FAMILY, QUORVEL_ADDRESS
// (a POCSAG RIC with its function, an FMS unit's BOS, country, location and vehicle, a call's
// digits) and, for each member of its JSON object that is a value (members of nested objects
// as PARENT_MEMBER), QUORVEL_MEMBER.
std::vector<std::string> MessageEnvironment(const HeardMessage& heard,
                                            const report::JsonObject& json);

}  // namespace quorvel::cli
