#pragma once

// Unix paths handed in by the build.
inline constexpr char kQuorvelExe[] = QUORVEL_EXE;
inline constexpr char kCliExe[] = QUORVEL_CLI_EXE;
inline constexpr char kUnixHelper[] = QUORVEL_UNIX_HELPER;
inline constexpr char kWorkRoot[] = QUORVEL_WORK_ROOT;
inline constexpr char kScreenshotDir[] = QUORVEL_SCREENSHOT_DIR;
