/*
 * Writes a file under a temporary name beside its target and moves it over the target only when
 * everything has been written, so a failure or an abort leaves the old file as it was. Create
 * checks the target, clears away parts left by ended processes and opens a new part; Write appends
 * to it; Commit closes and renames it, while Discard, which the destructor also calls, removes it.
 * The part's name is mirrored in a global buffer so that RemoveFileBeingReplaced can delete it
 * from a signal handler. Both platform sections supply the same helpers and report errors as errno
 * values.
 */
#include "replacing_file.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr char kPartSuffix[] = ".part";
// A fresh name is tried this many times when an old file of the same name is in the way.
constexpr int kCreateAttempts = 16;

// The new file this process is writing, for RemoveFileBeingReplaced: a signal handler can
// use neither the heap nor a lock. One at a time: the panel and the command-line tool write
// one signal after the other.
char g_fileBeingReplaced[4096];
volatile std::sig_atomic_t g_replacing = 0;
// Counts across all objects of the process, so no two of them pick the same part name.
std::atomic<unsigned> g_partCount{0};

void NoteFileBeingReplaced(const std::string& name) {
    // Cleared before the copy and set after it, so a handler that interrupts the copy never uses a
    // half-written name. A name too long for the buffer leaves the flag at 0, and the handler then
    // removes nothing.
    g_replacing = 0;
    if (name.size() >= sizeof g_fileBeingReplaced) return;
    std::memcpy(g_fileBeingReplaced, name.c_str(), name.size() + 1);
    g_replacing = 1;
}

void ForgetFileBeingReplaced() { g_replacing = 0; }

#ifdef _WIN32

using ProcessNumber = unsigned long;

// Codes not listed become EIO, so a failure always yields a nonzero errno.
int ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT: return EACCES;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return EBUSY;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_NOT_READY:
        case ERROR_DEV_NOT_EXIST: return ENODEV;
        default: return EIO;
    }
}

int LastError() { return ErrnoOf(GetLastError()); }

ProcessNumber OwnProcess() { return GetCurrentProcessId(); }

bool ProcessRunning(ProcessNumber id) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
    // An invalid parameter means that no process has this number. Any other failure, such as
    // denied access, counts as running, so that the file of a live writer is not deleted.
    if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;
    // A process handle is signalled once the process has ended; the timeout of 0 asks without
    // waiting.
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

std::intptr_t CreateNewFile(const std::string& name, int& error) {
    // Shared for deletion, so that a console control handler can remove it while it is open.
    HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = LastError();
        return -1;
    }
    return reinterpret_cast<std::intptr_t>(file);
}

bool WriteAll(std::intptr_t handle, const std::uint8_t* bytes, std::size_t count, int& error) {
    while (count > 0) {
        // WriteFile takes a 32-bit count, so larger data goes out in pieces of at most 1 GiB.
        const DWORD piece = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
        DWORD written = 0;
        if (!WriteFile(reinterpret_cast<HANDLE>(handle), bytes, piece, &written, nullptr) ||
            written == 0) {
            // A write of nothing without an error code is reported as a full disk; going on would
            // loop forever.
            error = written == 0 && GetLastError() == ERROR_SUCCESS ? ENOSPC : LastError();
            return false;
        }
        bytes += written;
        count -= written;
    }
    return true;
}

bool CloseFile(std::intptr_t handle, int& error) {
    if (CloseHandle(reinterpret_cast<HANDLE>(handle))) return true;
    error = LastError();
    return false;
}

// An existing target must be writable, as it had to be when it was opened for writing;
// a link (a reparse point) is replaced whatever it points to.
bool MayReplace(const std::string& target, int& error) {
    const DWORD attributes = GetFileAttributesA(target.c_str());
    // A missing target can be replaced too; if its attributes cannot be read for another reason,
    // the later steps meet the error.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        return true;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        error = EISDIR;
        return false;
    }
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        error = EACCES;
        return false;
    }
    return true;
}

bool MoveOver(const std::string& from, const std::string& to, int& error) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    error = LastError();
    return false;
}

void RemoveFile(const char* name) { DeleteFileA(name); }

#else

using ProcessNumber = unsigned long;

ProcessNumber OwnProcess() { return static_cast<ProcessNumber>(getpid()); }

bool ProcessRunning(ProcessNumber id) {
    // To kill, 0 means the caller's process group, and a number above 0x7FFFFFFF would turn
    // negative in the cast and address a group as well.
    if (id == 0 || id > 0x7FFFFFFFul) return false;
    // Signal 0 delivers nothing and only checks for existence; EPERM means the process exists but
    // belongs to another user.
    return kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

std::intptr_t CreateNewFile(const std::string& name, int& error) {
    // O_EXCL refuses an existing name, even a symbolic link, with EEXIST, on which Create tries
    // the next name.
    const int file = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file < 0) error = errno;
    return file;
}

bool WriteAll(std::intptr_t handle, const std::uint8_t* bytes, std::size_t count, int& error) {
    while (count > 0) {
        const ssize_t written = write(static_cast<int>(handle), bytes, count);
        // Interrupted before any byte was written, so the same piece is tried again; a partial
        // write advances below instead.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            error = written == 0 ? ENOSPC : errno;
            return false;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

bool CloseFile(std::intptr_t handle, int& error) {
    if (close(static_cast<int>(handle)) == 0) return true;
    error = errno;
    return false;
}

// An existing target must be writable by this user, as it had to be when it was opened for
// writing; a symbolic link is replaced, whatever it points to.
bool MayReplace(const std::string& target, int& error) {
    struct stat status {};
    // lstat looks at the link itself, not at what it points to.
    if (lstat(target.c_str(), &status) != 0 || S_ISLNK(status.st_mode)) return true;
    if (S_ISDIR(status.st_mode)) {
        error = EISDIR;
        return false;
    }
    // Needed because rename asks only for write permission on the directory and would replace a
    // read-only file. AT_EACCESS checks the effective user, as open does.
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        error = errno;
        return false;
    }
    return true;
}

bool MoveOver(const std::string& from, const std::string& to, int& error) {
    // The part lies in the target's directory, so the rename swaps the files in one step.
    if (rename(from.c_str(), to.c_str()) == 0) return true;
    error = errno;
    return false;
}

void RemoveFile(const char* name) { unlink(name); }

#endif

std::string PartName(const std::string& target, ProcessNumber process, unsigned count) {
    // For target a.wav, process 4711 and count 3 this gives a.wav.4711-3.part. PartOwner parses
    // this form, so the two must change together.
    return target + "." + std::to_string(process) + "-" + std::to_string(count) + kPartSuffix;
}

// The process number in a part name of `target`'s, or 0 when `fileName` is no such name.
ProcessNumber PartOwner(const std::string& fileName, const std::string& targetFileName) {
    const std::size_t prefix = targetFileName.size() + 1;
    const std::size_t suffix = sizeof kPartSuffix - 1;
    // The length is checked first, which keeps the accesses after it in range and leaves at least
    // one character between prefix and suffix.
    if (fileName.size() <= prefix + suffix ||
        fileName.compare(0, targetFileName.size(), targetFileName) != 0 ||
        fileName[targetFileName.size()] != '.' ||
        fileName.compare(fileName.size() - suffix, suffix, kPartSuffix) != 0) {
        return 0;
    }
    const std::string middle = fileName.substr(prefix, fileName.size() - prefix - suffix);
    const std::size_t dash = middle.find('-');
    if (dash == 0 || dash == std::string::npos || dash > 10 || dash + 1 == middle.size()) return 0;
    // Only the first dash is exempt, so a second one is rejected like any other non-digit. From
    // a.wav.4711-3.part the middle is 4711-3 and the result 4711.
    for (std::size_t i = 0; i < middle.size(); ++i) {
        if (i != dash && (middle[i] < '0' || middle[i] > '9')) return 0;
    }
    return std::stoul(middle.substr(0, dash));
}

// Removes the part files of `target` whose writer no longer runs.
void RemoveStaleParts(const std::string& target) {
    namespace fs = std::filesystem;
    const fs::path targetPath(target);
    const std::string targetFileName = targetPath.filename().string();
    fs::path directory = targetPath.parent_path();
    if (directory.empty()) directory = ".";
    std::error_code error;
    // A directory that cannot be listed just ends the loop: clearing up is optional and must not
    // stop the new file from being written.
    for (fs::directory_iterator entry(directory, error), end; !error && entry != end;
         entry.increment(error)) {
        const ProcessNumber owner = PartOwner(entry->path().filename().string(), targetFileName);
        // Parts with the own number stay, since another object of this process may be writing
        // them.
        if (owner != 0 && owner != OwnProcess() && !ProcessRunning(owner)) {
            RemoveFile(entry->path().string().c_str());
        }
    }
}

}  // namespace

ReplacingFile::ReplacingFile(std::string targetName) : m_targetName(std::move(targetName)) {}

ReplacingFile::~ReplacingFile() { Discard(); }

void ReplacingFile::Fail(int error) {
    // The first error is kept, as later ones are often its consequences; 0 becomes EIO so that a
    // failure never looks like success.
    if (m_error == 0) m_error = error != 0 ? error : EIO;
}

bool ReplacingFile::Create() {
    // Calling Create again drops an unfinished part and its error.
    Discard();
    m_error = 0;
    int error = 0;
    if (!MayReplace(m_targetName, error)) {
        Fail(error);
        return false;
    }
    RemoveStaleParts(m_targetName);
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        m_partName = PartName(m_targetName, OwnProcess(), g_partCount++);
        // Noted before the file exists, so that a signal right after its creation still finds the
        // name.
        NoteFileBeingReplaced(m_partName);
        error = 0;
        m_handle = CreateNewFile(m_partName, error);
        if (m_handle != -1) return true;
        // Only a name already taken is worth another attempt, because the next count gives a new
        // name.
        if (error != EEXIST) break;
    }
    ForgetFileBeingReplaced();
    m_partName.clear();
    Fail(error);
    return false;
}

bool ReplacingFile::Write(const std::uint8_t* bytes, std::size_t count) {
    // After one failed write all later ones are refused, so no data can follow a gap.
    if (m_handle == -1 || m_error != 0) return false;
    int error = 0;
    if (!WriteAll(m_handle, bytes, count, error)) Fail(error);
    return m_error == 0;
}

bool ReplacingFile::Commit() {
    if (m_handle == -1) return false;
    int error = 0;
    // The handle is given up before closing, so Discard cannot close it a second time even when
    // closing fails.
    const std::intptr_t handle = std::exchange(m_handle, -1);
    if (!CloseFile(handle, error)) Fail(error);
    // Checked again: the target may have become read-only since Create.
    if (m_error == 0 && MayReplace(m_targetName, error) &&
        MoveOver(m_partName, m_targetName, error)) {
        ForgetFileBeingReplaced();
        m_partName.clear();
        return true;
    }
    // If closing failed, that error is already recorded and this call leaves it in place.
    Fail(error);
    Discard();
    return false;
}

void ReplacingFile::Discard() {
    if (m_handle != -1) {
        int ignored = 0;
        CloseFile(std::exchange(m_handle, -1), ignored);
    }
    if (!m_partName.empty()) {
        RemoveFile(m_partName.c_str());
        // Forgotten only after the removal; a signal in between merely tries to remove the name
        // again.
        ForgetFileBeingReplaced();
        m_partName.clear();
    }
}

void RemoveFileBeingReplaced() {
    // Runs in a signal handler, so it touches only the flag and the fixed buffer.
    if (g_replacing) RemoveFile(g_fileBeingReplaced);
}
