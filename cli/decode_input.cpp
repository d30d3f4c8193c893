#include "cli/decode_input.h"

namespace quorvel::cli {

namespace {

constexpr char kStandardInput[] = "-";

}  // namespace

std::unique_ptr<sound::SampleSource> OpenDecodeInput(const DecodeInput& input,
                                                     sound::ChannelUse use, std::string& error) {
    std::unique_ptr<sound::ByteInput> bytes;
    if (input.file == kStandardInput) {
        bytes = sound::OpenStandardInput();
    } else {
        Result<std::unique_ptr<sound::ByteInput>> opened = sound::OpenFileInput(input.file);
        if (!opened) {
            error = opened.error();
            return nullptr;
        }
        bytes = std::move(*opened);
    }
    if (input.raw)
        return sound::OpenRawSource(std::move(bytes), input.rawRate, input.rawChannels, use);
    return sound::OpenWaveSource(std::move(bytes), error, use);
}

std::string DecodeInputName(const DecodeInput& input) {
    return input.file == kStandardInput ? "standard input" : input.file;
}

}  // namespace quorvel::cli
