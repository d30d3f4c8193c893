#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A file that replaces `targetName` whole or not at all. The bytes go into a new file of a
// name of its own in the target's directory ("TEMP.WAV.<process>-<count>.part"), which is
// moved over the target only after the last byte is written and the file is closed. So the
// target always holds one complete earlier or later file, whoever else writes it at the
// same moment; a link named like the target is replaced, never followed. A target that
// exists and may not be written stays a failure, as when it was opened for writing. A new
// file that is not committed is removed; one that a process left behind when it was
// killed is removed by the next ReplacingFile of the same target.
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
    std::intptr_t m_handle = -1;
    int m_error = 0;
};

// For a handler of SIGINT and SIGTERM (or a console control handler): removes the new file
// that this process is writing, if any. Async-signal-safe.
void RemoveFileBeingReplaced();
