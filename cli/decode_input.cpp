#include "cli/decode_input.h"

#include "sound/sample_sources.h"

namespace {

constexpr char kStandardInput[] = "-";

}  // namespace

std::unique_ptr<SampleSource> OpenDecodeInput(const DecodeInput& input, std::string& error) {
    if (input.device) return OpenCaptureSource(*input.device, error);
    std::unique_ptr<ByteInput> bytes =
        input.file == kStandardInput ? OpenStandardInput() : OpenFileInput(input.file, error);
    if (!bytes) return nullptr;
    if (input.raw) return OpenRawSource(std::move(bytes), input.rawRate);
    return OpenWaveSource(std::move(bytes), error);
}

std::string DecodeInputName(const DecodeInput& input) {
    if (input.device)
        return "sound device " + (input.device->empty() ? std::string("default") : *input.device);
    return input.file == kStandardInput ? "standard input" : input.file;
}
