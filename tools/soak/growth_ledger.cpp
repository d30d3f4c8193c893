/*
 * Turns pairs of before and after counts into running sums per key and path, then holds each sum
 * against an allowance computed from its own press and playback counts. The two adding methods
 * find or create an account and feed it through one shared routine, so edits and presses are
 * summed alike. Judging changes no account: it prints a line for each one, adds them up into a
 * temporary total, and judges that total last by its own allowance.
 */
#include "tools/soak/growth_ledger.h"

#include <cinttypes>

namespace quorvel::soak {

namespace {

// This key also selects the edit allowance in Judge, so a press added under the same text would be
// judged as an edit.
constexpr const char* kEdits = "field edits";

}  // namespace

// The reference points into a vector that may move its elements when a new account is appended, so
// use it before the next call.
GrowthLedger::Account& GrowthLedger::AccountOf(const std::string& key, const std::string& path) {
    for (Account& account : m_accounts) {
        if (account.key == key && account.path == path) return account;
    }
    Account& account = m_accounts.emplace_back();
    account.key = key;
    account.path = path;
    return account;
}

// Differences are signed: a call that frees memory lowers the sum, so growth given back later
// cancels out.
void GrowthLedger::Add(Account& account, const Holdings& before, const Holdings& after) {
    ++account.presses;
    account.growth.handles += after.handles - before.handles;
    account.growth.gdiObjects += after.gdiObjects - before.gdiObjects;
    account.growth.heapBytes += after.heapBytes - before.heapBytes;
}

void GrowthLedger::AddPress(const std::string& key, bool played, int playbacks,
                            const Holdings& before, const Holdings& after) {
    // The whole count goes to one side: two sounds tried with played false add 2 failed playbacks,
    // while a key that plays nothing adds 0 and so never raises the floors for failures.
    Account& account = AccountOf(key, played ? "played" : "not played");
    (played ? account.playbacks : account.failedPlaybacks) += playbacks;
    Add(account, before, after);
}

void GrowthLedger::AddEdits(const Holdings& before, const Holdings& after) {
    Add(AccountOf(kEdits, ""), before, after);
}

bool GrowthLedger::JudgeLine(std::FILE* out, const Account& account, const Allowance& allowance) {
    // A single failure adds the extra floors once for the whole line. With the driver's press
    // allowance, 10 presses and 10 failed playbacks allow 2048 + 24576 + 40 + 180 = 26844 bytes.
    const bool failed = account.failedPlaybacks > 0;
    const std::int64_t heapAllowed =
        allowance.heapFloor + (failed ? allowance.heapFloorWhereFailed : 0) +
        allowance.heapPerPress * account.presses + allowance.heapPerPlayback * account.playbacks +
        allowance.heapPerFailedPlayback * account.failedPlaybacks;
    // The division rounds down: with 16 presses per object and a floor of 3, 40 edits allow 3 + 2
    // = 5. Testing for 0 first avoids dividing by zero.
    const std::int64_t objectsAllowed =
        allowance.objectFloor + (failed ? allowance.objectFloorWhereFailed : 0) +
        (allowance.pressesPerObject > 0 ? account.presses / allowance.pressesPerObject : 0);
    // Growth equal to the allowance still passes.
    const bool grew = account.growth.heapBytes > heapAllowed ||
                      account.growth.handles > objectsAllowed ||
                      account.growth.gdiObjects > objectsAllowed;
    std::fprintf(out,
                 "%-16s %-10s %7d %5" PRId64 " %6" PRId64 " | %10" PRId64 " %8" PRId64
                 " | %7" PRId64 " %7" PRId64 " | %5" PRId64 " %7" PRId64 "%s\n",
                 account.key.c_str(), account.path.c_str(), account.presses, account.playbacks,
                 account.failedPlaybacks, account.growth.heapBytes, heapAllowed,
                 account.growth.handles, objectsAllowed, account.growth.gdiObjects, objectsAllowed,
                 grew ? "  GREW" : "");
    return grew;
}

bool GrowthLedger::Judge(std::FILE* out) const {
    std::fprintf(out, "%-16s %-10s %7s %5s %6s | %10s %8s | %7s %7s | %5s %7s\n", "key", "path",
                 "presses", "plays", "failed", "heap bytes", "allowed", "handles", "allowed", "GDI",
                 "allowed");
    bool grew = false;
    Account shift;
    shift.key = "the whole shift";
    for (const Account& account : m_accounts) {
        // JudgeLine stands left of the || so that its line is printed even after an earlier one
        // grew.
        grew = JudgeLine(out, account, account.key == kEdits ? m_edits : m_presses) || grew;
        shift.presses += account.presses;
        shift.playbacks += account.playbacks;
        shift.failedPlaybacks += account.failedPlaybacks;
        shift.growth.handles += account.growth.handles;
        shift.growth.gdiObjects += account.growth.gdiObjects;
        shift.growth.heapBytes += account.growth.heapBytes;
    }
    return JudgeLine(out, shift, m_shift) || grew;
}

}  // namespace quorvel::soak
