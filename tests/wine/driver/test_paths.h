#pragma once

namespace quorvel {

// Unix paths handed in by the build. The programs come with the driver; the helper script
// and the directories belong to each program that uses the driver (test_paths.cpp, built
// into it).
inline constexpr char kQuorvelExe[] = QUORVEL_EXE;
inline constexpr char kCliExe[] = QUORVEL_CLI_EXE;
extern const char kUnixHelper[];
extern const char kWorkRoot[];
extern const char kScreenshotDir[];

}  // namespace quorvel
