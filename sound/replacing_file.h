#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvel::sound {

// A file that replaces `targetName` whole or not at all. The bytes go into a new file of a
// name of its own in the target's directory ("TEMP.WAV.<process>-<count>-<machine>.part",
// the target's part of it shortened where the whole would be too long a name), which is
// moved over the target only after the last byte is written and the file is closed. So the
// target always holds one complete earlier or later file, whoever else writes it at the
// same moment; a link named like the target is replaced, never followed. A target that
// exists and may not be written stays a failure, as when it was opened for writing, and a
// directory is one for everyone. A new file that is not committed is removed; one that a
// process left behind when it was killed is removed by a later ReplacingFile of the same
// target once it is provably stale: its writer ended on this machine, or nobody wrote it
// for a minute.
//
// A target that is no regular file (a device, a pipe, a socket, a terminal, or a link to
// one such as /dev/stdout; on Windows a device name such as NUL or CON) is written through,
// in one pass, and nothing is renamed. On Windows a target that another program holds open
// is written into in place after a short wait, when that program lets it be written.
class ReplacingFile {
public:
    explicit ReplacingFile(std::string targetName);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the new file. False when it cannot be created or the target may not be
    // written; Error() tells why.
    bool Create();

    // Appends `count` bytes; false on the first failure (a full disk), which sticks.
    bool Write(const std::uint8_t* bytes, std::size_t count);

    // Closes the new file and moves it over the target. False when anything failed since
    // Create; then the target is as it was and the new file is gone.
    bool Commit();

    // errno of the first failure, 0 when there was none.
    int Error() const { return m_error; }

private:
    void Fail(int error);
    void Discard();

    std::string m_targetName;
    std::string m_partName;
    // Written through rather than replaced.
    bool m_throughTarget = false;
    std::intptr_t m_handle = -1;
    int m_error = 0;
};

// The error of a target that another program holds open and lets nobody write (Windows).
inline constexpr int kErrorHeldByAnotherProgram = 0x10000;

// The text of an Error() of a ReplacingFile: strerror's, or what the codes above mean.
std::string FileErrorText(int error);

// The name of the part that `process` writes as its `count`th for `target` on this machine.
std::string ReplacingFilePartName(const std::string& target, unsigned long process, unsigned count);

// For a handler of SIGINT and SIGTERM (or a console control handler): removes the new file
// that this process is writing, if any. Async-signal-safe.
void RemoveFileBeingReplaced();

}  // namespace quorvel::sound
