#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "decoded_messages.h"
#include "pocsag_message.h"

// How decode prints a message: the text report, JSON, or the field decoder's lines.
enum class DecodeFormat { kText, kJson, kMultimon };

// Adds --format NAME and its short form --json to `command`.
void AddDecodeFormatOptions(CLI::App& command, DecodeFormat& format);

// The lines of one message in `format`, each with its line break.
std::string FormatMessage(DecodeFormat format, const FmsMessage& message);
std::string FormatMessage(DecodeFormat format, const FiveToneCall& call);
std::string FormatMessage(DecodeFormat format, const SirenTone& tone);
std::string FormatMessage(DecodeFormat format, const PocsagMessage& message);
