#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace quorvel {

// A fresh directory under the system's temporary directory for the files that one fuzzing
// process writes, named after the target and the process so that parallel runs stay apart.
// Removed when the process ends normally; after a crash it stays, as evidence.
class ScratchDirectory {
public:
    explicit ScratchDirectory(const char* target);
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Removes every entry of `directory`, which stays.
void EmptyDirectory(const std::filesystem::path& directory);

// The whole file; empty when it cannot be read.
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path);

}  // namespace quorvel
