#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quorvel {

// A file's bytes, or none when it cannot be read.
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path);
// The same bytes as a string, for what a program printed into a file.
std::string ReadText(const std::filesystem::path& path);

// ISO-HDLC CRC-32, as zip and PNG use it.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size);
inline std::uint32_t Crc32(const std::vector<std::uint8_t>& bytes) {
    return Crc32(bytes.data(), bytes.size());
}

}  // namespace quorvel
