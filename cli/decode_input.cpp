#include "cli/decode_input.h"

namespace {

constexpr char kStandardInput[] = "-";

}  // namespace

std::unique_ptr<SampleSource> OpenDecodeInput(const DecodeInput& input, ChannelUse use,
                                              std::string& error) {
    std::unique_ptr<ByteInput> bytes =
        input.file == kStandardInput ? OpenStandardInput() : OpenFileInput(input.file, error);
    if (!bytes) return nullptr;
    if (input.raw) return OpenRawSource(std::move(bytes), input.rawRate, input.rawChannels, use);
    return OpenWaveSource(std::move(bytes), error, use);
}

std::string DecodeInputName(const DecodeInput& input) {
    return input.file == kStandardInput ? "standard input" : input.file;
}
