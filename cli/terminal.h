#pragma once

namespace quorvel::cli {

// True when the standard stream `descriptor` (0, 1 or 2) is a terminal rather than a file
// or a pipe.
bool IsTerminal(int descriptor);

}  // namespace quorvel::cli
