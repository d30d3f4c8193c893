#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "sound/read_deadline.h"

namespace quorvel::sound {

// The bytes of a file or of standard input, read in order and never sought, so that pipes
// work as well as files.
class ByteInput {
public:
    virtual ~ByteInput() = default;
    // Fills up to bytes.size() bytes, blocking until at least one is there. Returns how many;
    // 0 at the end, when a source stop was requested, or on an error (then Error() says why).
    std::size_t Read(std::span<std::uint8_t> bytes) { return Read(bytes, ReadDeadline()); }
    // The same, but giving up with 0 once `deadline` has passed without a byte.
    virtual std::size_t Read(std::span<std::uint8_t> bytes, const ReadDeadline& deadline) = 0;
    virtual std::string Error() const = 0;
};

// Opens a file (a UTF-8 path); fails with "cannot open the file: …" or "is a directory".
Result<std::unique_ptr<ByteInput>> OpenFileInput(const std::string& path);

// The process's standard input, in binary.
std::unique_ptr<ByteInput> OpenStandardInput();

// Reads until `bytes` is full or the input has ended (or stopped, or failed); returns how
// many bytes were read.
std::size_t ReadFully(ByteInput& input, std::span<std::uint8_t> bytes);

// Bytes held in memory, handed out at most `piece` at a time as a pipe hands them out.
std::unique_ptr<ByteInput> OpenMemoryInput(std::vector<std::uint8_t> bytes,
                                           std::size_t piece = SIZE_MAX);

}  // namespace quorvel::sound
