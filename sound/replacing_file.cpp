#include "sound/replacing_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace quorvel::sound {

namespace {

// How a target is written: replaced by a finished part, written through as it is (a device,
// a pipe), or not at all (a directory, a file that may not be written).
enum class TargetKind { kReplaced, kWrittenThrough, kRefused };

constexpr char kPartSuffix[] = ".part";
// A fresh name is tried this many times when an old file of the same name is in the way.
constexpr int kCreateAttempts = 16;
// The longest file name the file systems we write to take, in bytes (NAME_MAX on Linux,
// 255 characters on Windows); a part name is shortened to fit, never the target's.
constexpr std::size_t kMaxFileNameBytes = 255;
// A part that has not been written to for this long belongs to no write in progress: the
// largest signal is written in well under a second, so a writer elsewhere (another PID
// namespace, another machine on a share), whose process this one cannot see, is not one
// that is still writing.
constexpr auto kStalePartAge = std::chrono::minutes(1);

// The new file this process is writing, for RemoveFileBeingReplaced: a signal handler can
// use neither the heap nor a lock. One at a time: the panel and the command-line tool write
// one signal after the other.
// The flag is read from a signal handler and, on Windows, from the console-control thread:
// its release store publishes the name, its acquire load sees the whole name or none.
char g_fileBeingReplaced[4096];
std::atomic<bool> g_replacing{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler may read the flag");
std::atomic<unsigned> g_partCount{0};

void NoteFileBeingReplaced(const std::string& name) {
    g_replacing.store(false, std::memory_order_relaxed);
    // No byte of the new name may be written before the flag is seen down.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (name.size() >= sizeof g_fileBeingReplaced) return;
    std::memcpy(g_fileBeingReplaced, name.c_str(), name.size() + 1);
    g_replacing.store(true, std::memory_order_release);
}

void ForgetFileBeingReplaced() { g_replacing.store(false, std::memory_order_release); }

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

// The machine: writers on another computer that share the folder have process numbers of
// their own.
std::string MachineIdentity() {
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof name;
    if (!GetComputerNameA(name, &size)) return "";
    return std::string(name, size);
}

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

// The reserved names of devices (NUL, CON, COM1 ...), which name the device in every folder
// and with any extension, and names of the device name space ("\\.\...").
bool IsDeviceName(const std::string& target) {
    if (target.rfind("\\\\.\\", 0) == 0) return true;
    const std::size_t slash = target.find_last_of("\\/:");
    std::string base = target.substr(slash == std::string::npos ? 0 : slash + 1);
    base = base.substr(0, base.find('.'));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    for (char& c : base) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (base == "NUL" || base == "CON" || base == "PRN" || base == "AUX") return true;
    return base.size() == 4 && (base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0) &&
           base[3] >= '1' && base[3] <= '9';
}

TargetKind Classify(const std::string& target, int& error) {
    if (IsDeviceName(target)) return TargetKind::kWrittenThrough;
    const DWORD attributes = GetFileAttributesA(target.c_str());
    // A link (a reparse point) is replaced whatever it points to.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        return TargetKind::kReplaced;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        error = EISDIR;
        return TargetKind::kRefused;
    }
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        error = EACCES;
        return TargetKind::kRefused;
    }
    return TargetKind::kReplaced;
}

std::intptr_t OpenInPlace(const std::string& name, int& error) {
    HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = LastError();
        return -1;
    }
    return reinterpret_cast<std::intptr_t>(file);
}

bool Truncate(std::intptr_t handle, int& error) {
    if (SetEndOfFile(reinterpret_cast<HANDLE>(handle))) return true;
    error = LastError();
    return false;
}

// Copies the finished part into the target where it lies, for a target that another program
// holds open (an editor that has it loaded) and that may therefore not be replaced: as the
// panel of old wrote into it. The part is removed afterwards by the caller.
bool CopyInPlace(const std::string& part, const std::string& target, int& error) {
    std::ifstream in(part, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    if (!in.eof() && in.fail()) {
        error = EIO;
        return false;
    }
    const std::intptr_t handle = OpenInPlace(target, error);
    if (handle == -1) return false;
    const bool written = WriteAll(handle, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                  bytes.size(), error) &&
                         Truncate(handle, error);
    int closeError = 0;
    const bool closed = CloseFile(handle, closeError);
    if (written && !closed) error = closeError;
    return written && closed;
}

// Moves the part over the target. Another program that holds the target open keeps it from
// being replaced: after a short wait the bytes are written into it in place; when even that
// is refused, the error says that another program holds it.
bool MoveOver(const std::string& from, const std::string& to, int& error) {
    constexpr int kAttempts = 10;
    constexpr auto kPause = std::chrono::milliseconds(50);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
        const DWORD reason = GetLastError();
        if (reason != ERROR_SHARING_VIOLATION && reason != ERROR_ACCESS_DENIED &&
            reason != ERROR_LOCK_VIOLATION) {
            error = ErrnoOf(reason);
            return false;
        }
        std::this_thread::sleep_for(kPause);
    }
    if (CopyInPlace(from, to, error)) {
        DeleteFileA(from.c_str());
        return true;
    }
    if (error == EACCES || error == EBUSY) error = kErrorHeldByAnotherProgram;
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

std::string FileText(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Where a process number means the same process as here: this boot of this machine's
// kernel, in this PID namespace.
std::string MachineIdentity() {
    std::string identity = FileText("/proc/sys/kernel/random/boot_id");
    char link[256] = {};
    const ssize_t size = readlink("/proc/self/ns/pid", link, sizeof link - 1);
    if (size > 0) identity.append(link, static_cast<std::size_t>(size));
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) identity += host;
    return identity;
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

// A device, a pipe, a socket or a terminal, or a symbolic link to one (/dev/stdout), is
// written through; a symbolic link to anything else is replaced, not followed. An existing
// regular file must be writable by this user, as it had to be when it was opened for
// writing.
TargetKind Classify(const std::string& target, int& error) {
    struct stat status {};
    if (lstat(target.c_str(), &status) != 0) return TargetKind::kReplaced;
    if (S_ISLNK(status.st_mode)) {
        if (stat(target.c_str(), &status) != 0 || S_ISREG(status.st_mode) ||
            S_ISDIR(status.st_mode)) {
            return TargetKind::kReplaced;
        }
        return TargetKind::kWrittenThrough;
    }
    if (S_ISDIR(status.st_mode)) {
        error = EISDIR;
        return TargetKind::kRefused;
    }
    if (!S_ISREG(status.st_mode)) return TargetKind::kWrittenThrough;
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        error = errno;
        return TargetKind::kRefused;
    }
    return TargetKind::kReplaced;
}

// A socket in the file system takes no open(): the bytes go to whoever listens on it.
std::intptr_t ConnectSocket(const std::string& name, int& error) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() >= sizeof address.sun_path) {
        error = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        error = errno;
        return -1;
    }
    if (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = errno;
        close(socket);
        return -1;
    }
    return socket;
}

std::intptr_t OpenInPlace(const std::string& name, int& error) {
    const int file = open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (file >= 0) return file;
    error = errno;
    struct stat status {};
    if (error == ENXIO && stat(name.c_str(), &status) == 0 && S_ISSOCK(status.st_mode)) {
        return ConnectSocket(name, error);
    }
    return -1;
}

bool MoveOver(const std::string& from, const std::string& to, int& error) {
    // The part lies in the target's directory, so the rename swaps the files in one step.
    if (rename(from.c_str(), to.c_str()) == 0) return true;
    error = errno;
    return false;
}

void RemoveFile(const char* name) { unlink(name); }

#endif

// Eight hexadecimal digits for the place where this process's number is valid (FNV-1a of
// its identity), so that a writer can tell its own machine's parts from others'.
const std::string& MachineTag() {
    static const std::string tag = [] {
        std::uint32_t hash = 2166136261u;
        for (const char c : MachineIdentity()) {
            hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
        }
        char digits[9];
        std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(hash));
        return std::string(digits);
    }();
    return tag;
}

std::size_t FileNameStart(const std::string& path) {
#ifdef _WIN32
    const std::size_t separator = path.find_last_of("\\/:");
#else
    const std::size_t separator = path.rfind('/');
#endif
    return separator == std::string::npos ? 0 : separator + 1;
}

// An unsigned decimal number of at most `maxDigits` digits at `text`[begin, end); false for
// anything else, so that no number of a stray name can overflow.
bool ReadNumber(const std::string& text, std::size_t begin, std::size_t end, std::size_t maxDigits,
                unsigned long long& value) {
    if (begin >= end || end - begin > maxDigits) return false;
    value = 0;
    for (std::size_t i = begin; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return true;
}

// What a part file's name tells: the name it stands for (perhaps shortened), the writer's
// process number, and whether that number is valid on this machine.
struct PartName {
    std::string stem;
    unsigned long long process = 0;
    bool thisMachine = false;
};

// "STEM.PROCESS-COUNT-MACHINE.part", or "STEM.PROCESS-COUNT.part" as older writers named it.
bool ReadPartName(const std::string& name, PartName& part) {
    const std::size_t suffix = sizeof kPartSuffix - 1;
    if (name.size() <= suffix || name.compare(name.size() - suffix, suffix, kPartSuffix) != 0) {
        return false;
    }
    std::size_t end = name.size() - suffix;
    std::size_t dash = name.rfind('-', end);
    if (dash == std::string::npos || dash == 0) return false;
    if (end - dash - 1 == MachineTag().size() &&
        name.compare(dash + 1, end - dash - 1, MachineTag()) == 0) {
        part.thisMachine = true;
        end = dash;
        dash = name.rfind('-', end - 1);
    } else if (end - dash - 1 == 8 && name.find_first_not_of("0123456789abcdef", dash + 1) >= end) {
        end = dash;
        dash = name.rfind('-', end - 1);
    }
    unsigned long long count = 0;
    if (dash == std::string::npos || !ReadNumber(name, dash + 1, end, 10, count)) return false;
    const std::size_t dot = name.rfind('.', dash);
    if (dot == std::string::npos || dot == 0 ||
        !ReadNumber(name, dot + 1, dash, 10, part.process)) {
        return false;
    }
    part.stem = name.substr(0, dot);
    return true;
}

// The file name stands for `targetFileName`: whole, or shortened to fit the name limit.
bool StandsFor(const PartName& part, const std::string& name, const std::string& targetFileName) {
    if (part.stem == targetFileName) return true;
    constexpr std::size_t kUtf8Backoff = 3;  // a shortened stem ends at a whole character
    return part.stem.size() < targetFileName.size() &&
           targetFileName.compare(0, part.stem.size(), part.stem) == 0 &&
           name.size() + kUtf8Backoff >= kMaxFileNameBytes;
}

// A part is stale when no write can still be going on into it: its writer is known to have
// ended (a process of this machine, boot and PID namespace), or nobody has written it for a
// minute. Parts of writers elsewhere are never taken for a dead process's.
bool IsStale(const PartName& part, const std::filesystem::path& path) {
    constexpr unsigned long long kLargestProcessNumber = 0xFFFFFFFFull;
    if (part.thisMachine && part.process != OwnProcess() && part.process <= kLargestProcessNumber) {
        if (!ProcessRunning(static_cast<ProcessNumber>(part.process))) return true;
    }
    std::error_code error;
    const auto written = std::filesystem::last_write_time(path, error);
    return !error && std::filesystem::file_time_type::clock::now() - written > kStalePartAge;
}

// Removes the stale part files of `target`.
void RemoveStaleParts(const std::string& target) {
    namespace fs = std::filesystem;
    const std::size_t start = FileNameStart(target);
    const std::string targetFileName = target.substr(start);
    const fs::path directory = start == 0 ? fs::path(".") : fs::path(target.substr(0, start));
    std::error_code error;
    for (fs::directory_iterator entry(directory, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        PartName part;
        if (ReadPartName(name, part) && StandsFor(part, name, targetFileName) &&
            IsStale(part, entry->path())) {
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
    Discard();
    m_error = 0;
    int error = 0;
    const TargetKind kind = Classify(m_targetName, error);
    m_throughTarget = kind == TargetKind::kWrittenThrough;
    if (kind == TargetKind::kRefused) {
        Fail(error);
        return false;
    }
    if (m_throughTarget) {
        m_handle = OpenInPlace(m_targetName, error);
        if (m_handle != -1) return true;
        Fail(error);
        return false;
    }
    RemoveStaleParts(m_targetName);
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        m_partName = ReplacingFilePartName(m_targetName, OwnProcess(), g_partCount++);
        NoteFileBeingReplaced(m_partName);
        error = 0;
        m_handle = CreateNewFile(m_partName, error);
        if (m_handle != -1) return true;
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
    const std::intptr_t handle = std::exchange(m_handle, -1);
    if (!CloseFile(handle, error)) Fail(error);
    if (m_throughTarget) return m_error == 0;
    // Checked again: the target may have become read-only since Create.
    if (m_error == 0 && Classify(m_targetName, error) == TargetKind::kReplaced &&
        MoveOver(m_partName, m_targetName, error)) {
        ForgetFileBeingReplaced();
        m_partName.clear();
        return true;
    }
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

std::string ReplacingFilePartName(const std::string& target, unsigned long process,
                                  unsigned count) {
    const std::string suffix = "." + std::to_string(process) + "-" + std::to_string(count) + "-" +
                               MachineTag() + kPartSuffix;
    const std::size_t start = FileNameStart(target);
    std::size_t stemLength = target.size() - start;
    if (stemLength + suffix.size() > kMaxFileNameBytes) {
        stemLength = kMaxFileNameBytes > suffix.size() ? kMaxFileNameBytes - suffix.size() : 0;
        // Not within a character of several bytes.
        while (stemLength > 0 &&
               (static_cast<unsigned char>(target[start + stemLength]) & 0xC0) == 0x80) {
            --stemLength;
        }
    }
    return target.substr(0, start + stemLength) + suffix;
}

std::string FileErrorText(int error) {
    if (error == kErrorHeldByAnotherProgram) {
        return "another program holds the file open and lets nobody write it";
    }
    return std::strerror(error);
}

void RemoveFileBeingReplaced() {
    if (g_replacing.load(std::memory_order_acquire)) RemoveFile(g_fileBeingReplaced);
}

}  // namespace quorvel::sound
