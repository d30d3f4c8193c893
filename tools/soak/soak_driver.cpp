// Works Quorvel.exe for a whole shift's worth of key presses of mixed kinds and follows the
// panel process's handles, GDI objects, heap and windows. The first presses play through a
// null sink of the driver's own; then that sound server goes away and the rest run without
// a device, which keeps them short. The process is counted before and after every press
// (and after the edits of the fields between presses): the growth across the presses is
// summed per key and per path (played or not) over the whole shift, that across the edits
// on a line of its own, and each sum is held against an allowance scaled to its number of
// presses or edits.
// The system's figures are judged per phase, from the phase's baseline (after a warm-up, when
// every library the keys use is loaded) to its end. The driver exits non-zero when a figure
// grew beyond its allowance, when a figure that judges cannot be taken, or when a key did
// not come back within half a minute. Each press's figures go to WORKDIR/presses.csv.
//
//   quorvel_soak_driver PRESSES PLAYED WORKDIR
#include <windows.h>
#include <psapi.h>
#include <winternl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/wine/driver/panel_process.h"
#include "tests/wine/driver/polling.h"
#include "tests/wine/hardening/hardening_support.h"
#include "tools/soak/growth_ledger.h"
#include "tools/soak/remote_probe.h"

namespace {

namespace soak = quorvel::soak;

constexpr int kStatusKeyIds[16] = {IDC_STATUS_0, IDC_STATUS_1, IDC_STATUS_2, IDC_STATUS_3,
                                   IDC_STATUS_4, IDC_STATUS_5, IDC_STATUS_6, IDC_STATUS_7,
                                   IDC_STATUS_8, IDC_STATUS_9, IDC_STATUS_A, IDC_STATUS_B,
                                   IDC_STATUS_C, IDC_STATUS_D, IDC_STATUS_E, IDC_STATUS_F};
// A phase's baseline is taken after this many of its presses, or after a quarter of them
// in a shorter phase.
constexpr int kWarmUpPresses = 50;
constexpr int kSampleEvery = 1000;

// Growth the panel may show over a phase in the system's figures without it counting as a
// leak.
constexpr long kObjectNoise = 5;
constexpr long long kPrivateBytesNoise = 1 << 20;
// What a key may leave behind over the shift, per key and path, derived from the clean
// build's figures (see soak.sh). Wine 8's sound layer keeps 4 bytes of heap for every
// PlaySound that played and 18 bytes for every one that failed after its sound server had
// gone, SND_FILENAME and SND_MEMORY alike: a bare loop of failing PlaySound calls in a
// process of its own grows by exactly 9000 bytes per 500 calls.
constexpr soak::Allowance kPressAllowance{.heapFloor = 2048,
                                          .objectFloor = 3,
                                          .heapFloorWhereFailed = 24576,
                                          .objectFloorWhereFailed = 45,
                                          .heapPerPress = 4,
                                          .heapPerPlayback = 4,
                                          .heapPerFailedPlayback = 18};
// The edit controls' buffers follow the length of their text, and Wine's text layout keeps a
// GDI object for about every 40 edits until a later key's drawing lets them go: the edits'
// line keeps growing in objects while the keys' lines shrink by as many.
constexpr soak::Allowance kEditAllowance{
    .heapFloor = 16384, .objectFloor = 3, .heapPerPress = 4, .pressesPerObject = 16};
// The sum of all lines (presses and edits): within a few KB and one object of what Wine
// keeps per playback in every clean run.
constexpr soak::Allowance kShiftAllowance{.heapFloor = 8192,
                                          .objectFloor = 3,
                                          .heapPerPress = 1,
                                          .heapPerPlayback = 4,
                                          .heapPerFailedPlayback = 18};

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
    // Counted inside the panel's process by the probe (what judges a leak under Wine).
    std::optional<quorvel::ProbeFigures> inside;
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
    if (!ReadProcessMemory(process,
                           reinterpret_cast<const void*>(static_cast<std::uintptr_t>(table)),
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
    const std::string entry = "PULSE_SERVER=unix:" + quorvel::OwnSoundServerSocket();
    const quorvel::HelperResult result = quorvel::RunFaultHelper({"figures", "Quorvel.exe", entry});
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

Figures Measure(const quorvel::PanelProcess& panel, const quorvel::RemoteProbe& probe, int presses,
                double seconds) {
    Figures figures;
    figures.inside = probe.Count();
    figures.presses = presses;
    figures.seconds = seconds;
    HANDLE process =
        OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, panel.ProcessId());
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
    std::printf("%-9s %7s %8s | %7s %5s %10s | %5s %5s %11s %7s | %9s %7s %12s %5s\n", "",
                "presses", "seconds", "handles", "GDI", "heap bytes", "GDI", "USER", "private KiB",
                "handles", "GDI table", "windows", "Unix anon KiB", "files");
}

void Print(const char* label, const Figures& f) {
    const quorvel::ProbeFigures inside = f.inside.value_or(quorvel::ProbeFigures{});
    std::printf(
        "%-9s %7d %8.1f | %7ld %5ld %10lld | %5ld %5ld %11lld %7ld | %9ld %7ld %12ld %5ld\n", label,
        f.presses, f.seconds, static_cast<long>(inside.handles),
        static_cast<long>(inside.gdiObjects), static_cast<long long>(inside.heapBusyBytes),
        f.gdiObjects, f.userObjects, f.privateBytes < 0 ? -1 : f.privateBytes / 1024, f.handles,
        f.gdiTableEntries, f.windows, f.anonymousKiB, f.openFiles);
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

// How often a key plays its signal: "Standard" twice, the option keys not at all.
int PlaysOf(int key) {
    if (key == IDC_ALARM_STANDARD) return 2;
    return key == IDC_RICHTUNG || key == IDC_ORTSTASTE ? 0 : 1;
}

// Before a key the operator edits the fields now and then; true when this was such a time.
bool EditFields(const quorvel::PanelProcess& panel, KeySchedule& schedule) {
    const unsigned roll = schedule.Roll();
    if (roll % 10 != 0) return false;
    static const wchar_t* kTexts[] = {L"", L"Einsatz beendet", L"Bitte Rückruf über Funk", L"X",
                                      L"Lage unverändert, Kräfte reichen aus."};
    panel.SetText(IDC_KURZTEXT, kTexts[roll / 10 % 5]);
    static const wchar_t* kNumbers[] = {L"", L"123", L"999", L"5a9"};
    panel.SetText(IDC_ALARM_NUMBER, kNumbers[roll / 50 % 4]);
    static const wchar_t* kAddresses[] = {L"52", L"1F", L"", L"7"};
    panel.SetText(IDC_ORT, kAddresses[roll / 200 % 4]);
    return true;
}

bool Grew(long long before, long long after, long long noise) {
    return before >= 0 && after - before > noise;
}

// The system's figures over a phase. The Unix process's anonymous memory is shown but not
// judged: it moves in steps of a MiB (the allocator's arenas) and so hides a leak of a few
// hundred bytes per press.
bool Judge(const char* phase, const Figures& before, const Figures& after) {
    std::printf("          %s, presses %d to %d: windows %+ld, files %+ld, GDI table %+ld\n", phase,
                before.presses, after.presses, after.windows - before.windows,
                after.openFiles - before.openFiles, after.gdiTableEntries - before.gdiTableEntries);
    return Grew(before.gdiObjects, after.gdiObjects, kObjectNoise) ||
           Grew(before.userObjects, after.userObjects, kObjectNoise) ||
           Grew(before.handles, after.handles, kObjectNoise) ||
           Grew(before.privateBytes, after.privateBytes, kPrivateBytesNoise) ||
           Grew(before.gdiTableEntries, after.gdiTableEntries, kObjectNoise) ||
           Grew(before.windows, after.windows, 0) ||
           Grew(before.openFiles, after.openFiles, kObjectNoise);
}

// The keys as the ledger names them: the status keys together, each other key on its own.
const char* KeyName(int key) {
    switch (key) {
        case IDC_RICHTUNG: return "direction";
        case IDC_ORTSTASTE: return "location key";
        case IDC_SEND_TEXT: return "short text";
        case IDC_ALARM_SHORT: return "alarm short";
        case IDC_ALARM_STANDARD: return "alarm standard";
        default: return "status";
    }
}

soak::Holdings HoldingsOf(const quorvel::ProbeFigures& figures) {
    return {figures.handles, figures.gdiObjects, figures.heapBusyBytes};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: quorvel_soak_driver PRESSES PLAYED WORKDIR\n");
        return 2;
    }
    const int presses = std::atoi(argv[1]);
    const int playedPresses = std::min(std::atoi(argv[2]), presses);
    const std::string workDirectory = argv[3];

    quorvel::OwnSoundServer server(workDirectory + "/pulse", std::chrono::hours(2));
    if (!server.Started()) {
        std::fprintf(stderr, "soak: the sound server did not start\n");
        return 1;
    }
    quorvel::PanelProcess panel(workDirectory);
    if (!panel.Started()) {
        std::fprintf(stderr, "soak: the panel did not appear\n");
        return 1;
    }
    const quorvel::RemoteProbe probe(panel.ProcessId());
    if (!probe.Loaded()) {
        std::fprintf(stderr, "soak: the counters could not be loaded into the panel\n");
        return 1;
    }

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    auto measure = [&](int done) { return Measure(panel, probe, done, elapsed()); };
    double countingSeconds = 0;
    auto count = [&] {
        const auto begun = Clock::now();
        std::optional<quorvel::ProbeFigures> figures = probe.Count();
        countingSeconds += std::chrono::duration<double>(Clock::now() - begun).count();
        return figures;
    };
    std::FILE* log = std::fopen((workDirectory + "/presses.csv").c_str(), "w");
    if (!log) {
        std::fprintf(stderr, "soak: cannot write %s/presses.csv\n", workDirectory.c_str());
        return 1;
    }
    std::fprintf(log, "press,key,path,handles,gdi_objects,heap_bytes\n");

    std::printf(
        "left of the first bar: counted inside the panel's process; right of it: the\n"
        "system's figures for another process (-1: not given, as under Wine) and the\n"
        "stand-ins of earlier soaks\n");
    PrintHeading();
    Print("start", measure(0));
    KeySchedule schedule;
    soak::GrowthLedger ledger(kPressAllowance, kEditAllowance, kShiftAllowance);
    int slowAlarms = 0, alarms = 0, stalls = 0;
    bool hung = false, uncounted = false;
    std::optional<quorvel::ProbeFigures> latest = count();

    // Presses first to last; after the phase's warm-up each press goes into the ledger, and
    // the system's figures are judged from the phase's baseline to its end.
    auto runPhase = [&](const char* name, int first, int lastPress, bool withDevice) {
        const int warmUp = std::min(kWarmUpPresses, (lastPress - first + 1) / 4);
        Figures baseline;
        if (warmUp == 0) {
            baseline = measure(first - 1);
            Print("baseline", baseline);
        }
        for (int i = first; i <= lastPress && !hung; ++i) {
            const bool counted = i > first - 1 + warmUp;
            if (EditFields(panel, schedule)) {
                const std::optional<quorvel::ProbeFigures> beforeEdits = latest;
                latest = count();
                if (!beforeEdits || !latest) {
                    uncounted = true;
                } else if (counted) {
                    ledger.AddEdits(HoldingsOf(*beforeEdits), HoldingsOf(*latest));
                }
            }
            const int key = schedule.Next();
            const auto pressed = Clock::now();
            if (!panel.Press(key)) {
                // Not back within the driver's half minute: a stall, or a hang if it stays so.
                const bool back =
                    quorvel::WaitUntil([&] { return panel.Sync(); }, std::chrono::minutes(2));
                const double stalled =
                    std::chrono::duration<double>(Clock::now() - pressed).count();
                std::printf("          press %d (key %d) came back only after %.1f s%s\n", i, key,
                            stalled, back ? "" : ": the panel hangs");
                ++stalls;
                if (!back) {
                    Print("hung", measure(i));
                    hung = true;
                    return true;
                }
            }
            const auto failures = static_cast<int>(panel.TakePlaybackFailures().size());
            const bool played = withDevice && PlaysOf(key) > 0 && failures == 0;
            const std::optional<quorvel::ProbeFigures> before = latest;
            latest = count();
            if (!before || !latest) {
                uncounted = true;
            } else {
                std::fprintf(log, "%d,%s,%s,%lld,%lld,%lld\n", i, KeyName(key),
                             played ? "played" : "not played",
                             static_cast<long long>(latest->handles - before->handles),
                             static_cast<long long>(latest->gdiObjects - before->gdiObjects),
                             static_cast<long long>(latest->heapBusyBytes - before->heapBusyBytes));
                if (counted)
                    ledger.AddPress(KeyName(key), played, PlaysOf(key), HoldingsOf(*before),
                                    HoldingsOf(*latest));
            }
            if (i <= playedPresses && key == IDC_ALARM_SHORT) {
                ++alarms;
                if (std::chrono::duration<double>(Clock::now() - pressed).count() >= 0.9)
                    ++slowAlarms;
            }
            if (i == first - 1 + warmUp) {
                baseline = measure(i);
                Print("baseline", baseline);
            } else if (i % kSampleEvery == 0 && i != lastPress) {
                Print("during", measure(i));
            }
        }
        const Figures end = measure(lastPress);
        Print("end", end);
        return Judge(name, baseline, end);
    };

    bool grew = false;
    if (playedPresses > 0) grew = runPhase("with playback", 1, playedPresses, true) || grew;
    const double playedSeconds = elapsed();
    if (!hung && presses > playedPresses) {
        server.Stop();
        std::printf("          sound server stopped after %d presses with playback\n",
                    playedPresses);
        latest = count();
        grew = runPhase("without a device", playedPresses + 1, presses, false) || grew;
    }
    std::fclose(log);
    std::printf(
        "%d presses with playback in %.1f s; %d of %d \"Kurz\" among them took the full second\n",
        playedPresses, playedSeconds, slowAlarms, alarms);
    std::printf("counting inside the panel before and after the presses took %.1f s\n",
                countingSeconds);
    std::printf("growth over the shift after each phase's warm-up, per key and path:\n");
    grew = ledger.Judge(stdout) || grew;
    if (uncounted) std::printf("          the figures inside the panel could not be taken\n");

    const bool leaked = grew || uncounted || stalls != 0 || hung;
    std::printf("%s\n",
                leaked ? "soak: GROWTH beyond noise or stalls" : "soak: no growth beyond noise");
    return leaked ? 1 : 0;
}
