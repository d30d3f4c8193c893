#include "tools/soak/growth_ledger.h"

#include <cinttypes>

namespace quorvel::soak {

GrowthLedger::Account& GrowthLedger::AccountOf(const std::string& key, const std::string& path) {
    for (Account& account : m_accounts) {
        if (account.key == key && account.path == path) return account;
    }
    Account& account = m_accounts.emplace_back();
    account.key = key;
    account.path = path;
    return account;
}

void GrowthLedger::AddPress(const std::string& key, bool played, int playbacks,
                            const Holdings& before, const Holdings& after) {
    Account& account = AccountOf(key, played ? "played" : "not played");
    (played ? account.playbacks : account.failedPlaybacks) += playbacks;
    ++account.presses;
    account.growth.handles += after.handles - before.handles;
    account.growth.gdiObjects += after.gdiObjects - before.gdiObjects;
    account.growth.heapBytes += after.heapBytes - before.heapBytes;
}

bool GrowthLedger::Judge(std::FILE* out) const {
    std::fprintf(out, "%-16s %-10s %7s %5s %6s | %10s %8s | %7s %7s | %5s %7s\n", "key", "path",
                 "presses", "plays", "failed", "heap bytes", "allowed", "handles", "allowed", "GDI",
                 "allowed");
    bool grew = false;
    for (const Account& account : m_accounts) {
        const bool failed = account.failedPlaybacks > 0;
        const std::int64_t heapAllowed =
            m_allowance.heapFloor + (failed ? m_allowance.heapFloorWhereFailed : 0) +
            m_allowance.heapPerPress * account.presses +
            m_allowance.heapPerPlayback * account.playbacks +
            m_allowance.heapPerFailedPlayback * account.failedPlaybacks;
        const std::int64_t objectsAllowed =
            m_allowance.objectFloor + (failed ? m_allowance.objectFloorWhereFailed : 0);
        const bool heapGrew = account.growth.heapBytes > heapAllowed;
        const bool handlesGrew = account.growth.handles > objectsAllowed;
        const bool gdiGrew = account.growth.gdiObjects > objectsAllowed;
        std::fprintf(out,
                     "%-16s %-10s %7d %5" PRId64 " %6" PRId64 " | %10" PRId64 " %8" PRId64
                     " | %7" PRId64 " %7" PRId64 " | %5" PRId64 " %7" PRId64 "%s\n",
                     account.key.c_str(), account.path.c_str(), account.presses, account.playbacks,
                     account.failedPlaybacks, account.growth.heapBytes, heapAllowed,
                     account.growth.handles, objectsAllowed, account.growth.gdiObjects,
                     objectsAllowed, heapGrew || handlesGrew || gdiGrew ? "  GREW" : "");
        grew = grew || heapGrew || handlesGrew || gdiGrew;
    }
    return grew;
}

}  // namespace quorvel::soak
