/*
 * Turns a position in an audio stream into the wall clock time it was heard, and a wall clock time
 * into text. SampleClock counts back from the latest read, so Read has to come before HeardAt.
 * Both text functions take one path: Split breaks the time into fields, Format prints them.
 */
#include "cli/message_time.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace quorvel::cli {

void SampleClock::Read(std::uint64_t frames, WallClock::time_point now) {
    m_frames = frames;
    m_at = now;
}

WallClock::time_point SampleClock::HeardAt(double streamSeconds) const {
    // Seconds from the wanted moment to the newest frame: 44100 frames at 22050 a second are 2 s,
    // so moment 1.5 was heard 0.5 s before m_at.
    const double behind = static_cast<double>(m_frames) / m_framesPerSecond - streamSeconds;
    return m_at -
           std::chrono::duration_cast<WallClock::duration>(std::chrono::duration<double>(behind));
}

namespace {

struct Broken {
    std::tm fields{};
    int milliseconds = 0;
    long offsetSeconds = 0;  // east of UTC
};

// Seconds from 1970 that `fields` reads as, taken as UTC (days from the civil date).
long long AsUtcSeconds(const std::tm& fields) {
    // January and February count to the year before, which puts the leap day last: 1970-01-01
    // gives year 1969, era 4, day of era 135080 and so 0 days.
    const long long year = fields.tm_year + 1900LL - (fields.tm_mon < 2 ? 1 : 0);
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yearOfEra = year - era * 400;
    const long long month = fields.tm_mon + 1;
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + fields.tm_mday - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const long long days = era * 146097 + dayOfEra - 719468;
    return days * 86400 + fields.tm_hour * 3600LL + fields.tm_min * 60LL + fields.tm_sec;
}

Broken Split(WallClock::time_point time, TimeMode mode) {
    const auto sinceEpoch =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    // Rounds down before 1970 too, keeping the milliseconds within 0 to 999: -1 ms gives second -1
    // and 999 ms.
    const long long wholeSeconds = sinceEpoch >= 0 ? sinceEpoch / 1000 : (sinceEpoch - 999) / 1000;
    const std::time_t seconds = static_cast<std::time_t>(wholeSeconds);
    Broken broken;
    broken.milliseconds = static_cast<int>(sinceEpoch - wholeSeconds * 1000);
#ifdef _WIN32
    if (mode == TimeMode::kUtc)
        gmtime_s(&broken.fields, &seconds);
    else
        localtime_s(&broken.fields, &seconds);
#else
    if (mode == TimeMode::kUtc)
        gmtime_r(&seconds, &broken.fields);
    else
        localtime_r(&seconds, &broken.fields);
#endif
    // Local fields read as UTC differ from the true time by the zone's offset: 21:07 for 20:07 UTC
    // gives 3600.
    broken.offsetSeconds = static_cast<long>(AsUtcSeconds(broken.fields) - wholeSeconds);
    return broken;
}

std::string Format(const Broken& b, char between, bool isoZone, TimeMode mode) {
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d%c%02d:%02d:%02d.%03d", b.fields.tm_year + 1900,
                  b.fields.tm_mon + 1, b.fields.tm_mday, between, b.fields.tm_hour, b.fields.tm_min,
                  b.fields.tm_sec, b.milliseconds);
    std::string result = text;
    if (mode == TimeMode::kUtc) return result + "Z";
    if (!isoZone) return result;
    // The sign is printed apart, so only the size is divided: -12600 s is 210 minutes, printed as
    // -03:30.
    const long minutes = std::labs(b.offsetSeconds) / 60;
    std::snprintf(text, sizeof text, "%c%02ld:%02ld", b.offsetSeconds < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    return result + text;
}

}  // namespace

std::string WallClockText(WallClock::time_point time, TimeMode mode) {
    return Format(Split(time, mode), ' ', false, mode);
}

std::string WallClockIso(WallClock::time_point time, TimeMode mode) {
    return Format(Split(time, mode), 'T', true, mode);
}

}  // namespace quorvel::cli
