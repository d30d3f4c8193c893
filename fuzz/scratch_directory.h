#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

// A fresh directory under the system's temporary directory for the files one fuzzing
// process writes, named after the target and the process so that parallel runs stay apart.
// It is left behind when the process ends, as libFuzzer ends it by exit().
std::filesystem::path MakeScratchDirectory(const char* target);

// Removes every entry of `directory`, which stays.
void EmptyDirectory(const std::filesystem::path& directory);

// The whole file; empty when it cannot be read.
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path);
