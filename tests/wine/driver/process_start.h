#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace quorvel {

// Starts the program at the Unix path `program` with each argument in quotes; false when
// it cannot be started. The caller closes the two handles in `process`.
bool StartProcess(const std::string& program, const std::vector<std::string>& arguments,
                  PROCESS_INFORMATION& process);

}  // namespace quorvel
