/*
 * Defines the helper and directory paths from macros the build sets.
 */
#include "tests/wine/driver/test_paths.h"

namespace quorvel {

const char kUnixHelper[] = QUORVEL_UNIX_HELPER;
const char kWorkRoot[] = QUORVEL_WORK_ROOT;
const char kScreenshotDir[] = QUORVEL_SCREENSHOT_DIR;

}  // namespace quorvel
