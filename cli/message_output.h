#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "decode_format.h"
#include "heard_message.h"

// How heard messages are written out.
struct OutputOptions {
    DecodeFormat format = DecodeFormat::kText;
    bool measure = false;
    TimeMode time = TimeMode::kStream;
};

// A heard message as one JSON object: the message's own members, its time as the options
// give it ("time": seconds from the start of the input, or ISO 8601 with the zone), its
// channel's label ("channel") when it has one, and for a summary its count.
nlohmann::ordered_json HeardMessageJson(const HeardMessage& heard, const OutputOptions& options);

// `json` as one line with its line break, UTF-8 as it is (bytes that are not UTF-8 replaced).
std::string JsonText(const nlohmann::ordered_json& json);

// The lines of a heard message in the options' format, each with its line break: the
// decoder's lines with the time as the options give it, each line after the label in
// brackets when there is one.
std::string HeardMessageLines(const HeardMessage& heard, const OutputOptions& options);

// The message's time as a text for people or a log: seconds from the start of the input
// ("12.345 s") or the wall clock.
std::string HeardTimeText(const HeardMessage& heard, TimeMode mode);

// Writes each message's lines to standard output and flushes them, so that a pipeline can
// act on a message while the input goes on.
class StandardOutputSink final : public MessageSink {
public:
    explicit StandardOutputSink(const OutputOptions& options) : m_options(options) {}
    void Take(const HeardMessage& heard) override;

private:
    OutputOptions m_options;
};
