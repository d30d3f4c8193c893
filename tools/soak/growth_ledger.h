#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace quorvel::soak {

// What the panel's process holds, as the probe counts it.
struct Holdings {
    std::int64_t handles = 0;
    std::int64_t gdiObjects = 0;
    std::int64_t heapBytes = 0;
};

// How much a key may leave behind over a whole shift without it counting as a leak: a fixed
// floor for what the process's caches settle on, a higher one where playbacks failed (the
// sound layer then keeps the device's state, about 1.4 KB and a handle, from one failure to
// a failure some seconds later, on whichever presses those fall), and a little per press and
// per playback for what the platform itself keeps.
struct Allowance {
    std::int64_t heapFloor = 0;
    std::int64_t objectFloor = 0;
    std::int64_t heapFloorWhereFailed = 0;
    std::int64_t objectFloorWhereFailed = 0;
    std::int64_t heapPerPress = 0;
    std::int64_t heapPerPlayback = 0;
    std::int64_t heapPerFailedPlayback = 0;
    // One object more allowed for each this many presses (0: none).
    std::int64_t pressesPerObject = 0;
};

// The growth of the panel's holdings across each press, summed over the shift per key and
// per path (whether the press played its sound), and across the edits of the fields between
// presses on a line of its own. A leak of a key on a path adds up over that key's presses on
// that path, while what a cache takes on one press and gives back on another stays within
// the floor.
class GrowthLedger {
public:
    // `shift` judges the sum of every line: what a leak of small blocks leaves lands on
    // whichever press makes the heap take its next group of such blocks, so that key's line
    // may carry another key's leak, while the sum stays within a few KB of the platform's.
    GrowthLedger(Allowance presses, Allowance edits, Allowance shift)
        : m_presses(presses), m_edits(edits), m_shift(shift) {}

    // The growth across one press that tried `playbacks` sounds, which played or failed.
    void AddPress(const std::string& key, bool played, int playbacks, const Holdings& before,
                  const Holdings& after);
    // The growth across one edit of the fields.
    void AddEdits(const Holdings& before, const Holdings& after);

    // Prints a line per key and path, and every figure that grew beyond its allowance;
    // true when one did.
    bool Judge(std::FILE* out) const;

private:
    struct Account {
        std::string key;
        std::string path;
        int presses = 0;
        std::int64_t playbacks = 0;
        std::int64_t failedPlaybacks = 0;
        Holdings growth;
    };
    Account& AccountOf(const std::string& key, const std::string& path);
    static void Add(Account& account, const Holdings& before, const Holdings& after);

    static bool JudgeLine(std::FILE* out, const Account& account, const Allowance& allowance);

    Allowance m_presses;
    Allowance m_edits;
    Allowance m_shift;
    std::vector<Account> m_accounts;
};

}  // namespace quorvel::soak
