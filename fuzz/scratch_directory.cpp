#include "fuzz/scratch_directory.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/property.h"

namespace quorvel {

ScratchDirectory::ScratchDirectory(const char* target)
    : m_path(std::filesystem::temp_directory_path() /
             (std::string(target) + "." + std::to_string(getpid()))) {
    // Process ids recur, so a crashed run may have left this name; create_directory would then
    // return false.
    std::filesystem::remove_all(m_path);
    RequireProperty(std::filesystem::create_directory(m_path), "scratch directory created");
}

ScratchDirectory::~ScratchDirectory() {
    // An exception leaving the destructor would terminate the process.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

void EmptyDirectory(const std::filesystem::path& directory) {
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        std::filesystem::remove_all(entry.path());
    }
}

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    // If the open failed, the first iterator already equals the end.
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
}

}  // namespace quorvel
