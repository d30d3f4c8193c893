// Works Quorvel.exe for a whole shift's worth of key presses of mixed kinds and follows the
// panel process's GDI objects, USER objects and private memory. The first presses play
// through a null sink of the driver's own; then that sound server goes away and the rest
// run without a device, which keeps them short. Prints the figures and exits non-zero when
// a figure grew beyond noise between the baseline (after a warm-up, when every library the
// keys use is loaded) and the end, or when a key did not come back within half a minute.
//
//   quorvel_soak_driver PRESSES PLAYED WORKDIR
#include <windows.h>
#include <psapi.h>
#include <winternl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "hardening_support.h"
#include "panel_process.h"
#include "polling.h"
#include "resource.h"

namespace {

constexpr int kStatusKeyIds[16] = {IDC_STATUS_0, IDC_STATUS_1, IDC_STATUS_2, IDC_STATUS_3,
                                   IDC_STATUS_4, IDC_STATUS_5, IDC_STATUS_6, IDC_STATUS_7,
                                   IDC_STATUS_8, IDC_STATUS_9, IDC_STATUS_A, IDC_STATUS_B,
                                   IDC_STATUS_C, IDC_STATUS_D, IDC_STATUS_E, IDC_STATUS_F};
constexpr int kWarmUpPresses = 200;
constexpr int kSampleEvery = 1000;

// Growth the panel may show from the baseline to the end without it counting as a leak:
// a leak of one object or a few hundred bytes per press shows as thousands over the run.
constexpr long kObjectNoise = 5;
constexpr long long kPrivateBytesNoise = 1 << 20;

// -1 where the platform gives no figure: Wine answers GetGuiResources with "not
// implemented", and GetProcessMemoryInfo and GetProcessHandleCount with zeros, for another
// process. The stand-ins then are the process's GDI handle table, its windows, and the Unix
// process's anonymous memory and open files.
struct Figures {
    int presses = 0;
    double seconds = 0;
    long gdiObjects = -1;
    long userObjects = -1;
    long long privateBytes = -1;
    long handles = -1;
    long gdiTableEntries = -1;
    long windows = -1;
    long anonymousKiB = -1;
    long openFiles = -1;
};

// The GDI handle table that the process's environment block points to (at 0x94 in a
// 32-bit block), as Windows and Wine both keep it: 65536 entries of 16 bytes, an entry in
// use where its type byte (at 12) is not zero.
long CountGdiTableEntries(HANDLE process) {
    constexpr std::size_t kEntries = 0x10000, kEntryBytes = 16, kTypeOffset = 12;
    constexpr std::uintptr_t kTableOffsetInPeb = 0x94;
    PROCESS_BASIC_INFORMATION basic{};
    if (NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof basic,
                                  nullptr) != 0) {
        return -1;
    }
    std::uint32_t table = 0;
    SIZE_T read = 0;
    const auto* tablePointer =
        reinterpret_cast<const std::uint8_t*>(basic.PebBaseAddress) + kTableOffsetInPeb;
    if (!ReadProcessMemory(process, tablePointer, &table, sizeof table, &read) || table == 0) {
        return -1;
    }
    std::vector<std::uint8_t> entries(kEntries * kEntryBytes);
    if (!ReadProcessMemory(process, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(table)),
                           entries.data(), entries.size(), &read)) {
        return -1;
    }
    long used = 0;
    for (std::size_t i = 0; i < kEntries; ++i) {
        if (entries[i * kEntryBytes + kTypeOffset] != 0) ++used;
    }
    return used;
}

// The panel's Unix process is the Wine process of Quorvel.exe that has this driver's sound
// server in its environment, which it inherited from the driver.
void MeasureUnixProcess(Figures& figures) {
    const std::string entry = "PULSE_SERVER=unix:" + OwnSoundServerSocket();
    const HelperResult result = RunFaultHelper({"figures", "Quorvel.exe", entry});
    std::istringstream in(result.message);
    long memory = -1, files = -1;
    if (in >> memory >> files) {
        figures.anonymousKiB = memory;
        figures.openFiles = files;
    }
}

BOOL CALLBACK CountWindow(HWND window, LPARAM count) {
    ++*reinterpret_cast<long*>(count);
    EnumChildWindows(window, CountWindow, count);
    return TRUE;
}

struct ProcessWindows {
    DWORD processId;
    long count;
};

BOOL CALLBACK CountProcessWindows(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<ProcessWindows*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId) {
        ++search->count;
        EnumChildWindows(window, CountWindow, reinterpret_cast<LPARAM>(&search->count));
    }
    return TRUE;
}

Figures Measure(const PanelProcess& panel, int presses, double seconds) {
    Figures figures;
    figures.presses = presses;
    figures.seconds = seconds;
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE,
                                 panel.ProcessId());
    if (!process) return figures;
    SetLastError(0);
    const DWORD gdi = GetGuiResources(process, GR_GDIOBJECTS);
    if (gdi != 0 || GetLastError() == 0) figures.gdiObjects = static_cast<long>(gdi);
    SetLastError(0);
    const DWORD user = GetGuiResources(process, GR_USEROBJECTS);
    if (user != 0 || GetLastError() == 0) figures.userObjects = static_cast<long>(user);
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                             sizeof memory)) {
        figures.privateBytes = static_cast<long long>(memory.PrivateUsage);
    }
    DWORD handles = 0;
    if (GetProcessHandleCount(process, &handles) && handles != 0) {
        figures.handles = static_cast<long>(handles);
    }
    if (figures.privateBytes == 0) figures.privateBytes = -1;
    figures.gdiTableEntries = CountGdiTableEntries(process);
    CloseHandle(process);
    ProcessWindows search{panel.ProcessId(), 0};
    EnumWindows(CountProcessWindows, reinterpret_cast<LPARAM>(&search));
    figures.windows = search.count;
    MeasureUnixProcess(figures);
    return figures;
}

void PrintHeading() {
    std::printf("%-9s %7s %8s | %5s %5s %11s %7s | %9s %7s %12s %5s\n", "", "presses", "seconds",
                "GDI", "USER", "private KiB", "handles", "GDI table", "windows", "Unix anon KiB",
                "files");
}

void Print(const char* label, const Figures& f) {
    std::printf("%-9s %7d %8.1f | %5ld %5ld %11lld %7ld | %9ld %7ld %12ld %5ld\n", label,
                f.presses, f.seconds, f.gdiObjects, f.userObjects,
                f.privateBytes < 0 ? -1 : f.privateBytes / 1024, f.handles, f.gdiTableEntries,
                f.windows, f.anonymousKiB, f.openFiles);
    std::fflush(stdout);
}

// A fixed pseudo-random sequence, so that every soak presses the same keys.
class KeySchedule {
public:
    int Next() {
        m_state = m_state * 1103515245u + 12345u;
        const unsigned roll = (m_state >> 16) % 100;
        if (roll < 78) return kStatusKeyIds[(m_state >> 8) % 16];
        if (roll < 84) return IDC_RICHTUNG;
        if (roll < 88) return IDC_ORTSTASTE;
        if (roll < 93) return IDC_SEND_TEXT;
        if (roll < 98) return IDC_ALARM_SHORT;
        return IDC_ALARM_STANDARD;
    }
    unsigned Roll() {
        m_state = m_state * 1103515245u + 12345u;
        return m_state >> 16;
    }

private:
    unsigned m_state = 20261222u;
};

// Between keys the operator edits the fields now and then.
void EditFields(const PanelProcess& panel, KeySchedule& schedule) {
    const unsigned roll = schedule.Roll();
    if (roll % 10 != 0) return;
    static const wchar_t* kTexts[] = {L"", L"Einsatz beendet", L"Bitte Rückruf über Funk",
                                      L"X", L"Lage unverändert, Kräfte reichen aus."};
    panel.SetText(IDC_KURZTEXT, kTexts[roll / 10 % 5]);
    static const wchar_t* kNumbers[] = {L"", L"123", L"999", L"5a9"};
    panel.SetText(IDC_ALARM_NUMBER, kNumbers[roll / 50 % 4]);
    static const wchar_t* kAddresses[] = {L"52", L"1F", L"", L"7"};
    panel.SetText(IDC_ORT, kAddresses[roll / 200 % 4]);
}

bool Grew(long before, long after, long noise) { return before >= 0 && after - before > noise; }

bool GrewBeyondNoise(const Figures& before, const Figures& after) {
    return Grew(before.gdiObjects, after.gdiObjects, kObjectNoise) ||
           Grew(before.userObjects, after.userObjects, kObjectNoise) ||
           Grew(before.handles, after.handles, kObjectNoise) ||
           (before.privateBytes >= 0 && after.privateBytes - before.privateBytes > kPrivateBytesNoise) ||
           Grew(before.gdiTableEntries, after.gdiTableEntries, kObjectNoise) ||
           Grew(before.windows, after.windows, 0) ||
           Grew(before.anonymousKiB, after.anonymousKiB, kPrivateBytesNoise / 1024) ||
           Grew(before.openFiles, after.openFiles, kObjectNoise);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: quorvel_soak_driver PRESSES PLAYED WORKDIR\n");
        return 2;
    }
    const int presses = std::atoi(argv[1]);
    const int played = std::atoi(argv[2]);
    const std::string workDirectory = argv[3];

    OwnSoundServer server(workDirectory + "/pulse", std::chrono::hours(2));
    if (!server.Started()) {
        std::fprintf(stderr, "soak: the sound server did not start\n");
        return 1;
    }
    PanelProcess panel(workDirectory);
    if (!panel.Started()) {
        std::fprintf(stderr, "soak: the panel did not appear\n");
        return 1;
    }

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };

    std::printf("figures of -1: not given by the platform (GetGuiResources, GetProcessMemoryInfo and\n"
                "GetProcessHandleCount under Wine); the columns right of the bar stand in for them\n");
    PrintHeading();
    Print("start", Measure(panel, 0, 0));
    KeySchedule schedule;
    // Each phase (with playback, then without a device) is judged from its own baseline,
    // taken after a warm-up: losing the device changes what the sound libraries hold once.
    Figures baseline;
    bool haveBaseline = false, grew = false;
    auto endPhase = [&](int i) {
        if (!haveBaseline) return;
        const Figures end = Measure(panel, i, elapsed());
        Print("end", end);
        grew = grew || GrewBeyondNoise(baseline, end);
        haveBaseline = false;
    };
    double playedSeconds = 0;
    int slowAlarms = 0, alarms = 0, stalls = 0;
    for (int i = 1; i <= presses; ++i) {
        if (i == played + 1) {
            endPhase(played);
            playedSeconds = elapsed();
            server.Stop();
            std::printf("          sound server stopped after %d presses with playback\n", played);
        }
        EditFields(panel, schedule);
        const int key = schedule.Next();
        const auto pressed = Clock::now();
        if (!panel.Press(key)) {
            // Not back within the driver's half minute: a stall, or a hang if it stays so.
            const bool back = WaitUntil([&] { return panel.Sync(); }, std::chrono::minutes(2));
            const double stalled = std::chrono::duration<double>(Clock::now() - pressed).count();
            std::printf("          press %d (key %d) came back only after %.1f s%s\n", i, key,
                        stalled, back ? "" : ": the panel hangs");
            ++stalls;
            if (!back) {
                Print("hung", Measure(panel, i, elapsed()));
                return 1;
            }
        }
        if (i <= played && key == IDC_ALARM_SHORT) {
            ++alarms;
            if (std::chrono::duration<double>(Clock::now() - pressed).count() >= 0.9) ++slowAlarms;
        }
        const int phaseStart = i <= played ? 0 : played;
        const int phaseEnd = i <= played ? played : presses;
        if (i == phaseStart + kWarmUpPresses && i < phaseEnd) {
            baseline = Measure(panel, i, elapsed());
            haveBaseline = true;
            Print("baseline", baseline);
        } else if (i % kSampleEvery == 0 && i != phaseEnd) {
            Print("during", Measure(panel, i, elapsed()));
        }
    }
    endPhase(presses);
    std::printf("%d presses with playback in %.1f s; %d of %d \"Kurz\" among them took the full second\n",
                played, playedSeconds, slowAlarms, alarms);

    const bool leaked = grew || stalls != 0;
    std::printf("%s\n", leaked ? "soak: GROWTH beyond noise or stalls" : "soak: no growth beyond noise");
    return leaked ? 1 : 0;
}
