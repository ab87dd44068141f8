#pragma once
// A local calendar date-time as the game writes it: no time zone, whole seconds.
#include <compare>
#include <cstddef>
#include <optional>
#include <string>

namespace norvalo {

struct DateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;

    // The zero value stands for "not set" (a session that never reached its end line).
    bool IsZero() const { return year == 0 && month == 0 && day == 0 && hour == 0 && minute == 0 && second == 0; }
    auto operator<=>(const DateTime&) const = default;

    // Builds a date-time from the parts the log gives. A day up to 31 that the month does not
    // have rolls over into the next month (31.02. becomes 3 March, or 2 March in a leap year).
    // Parts outside the calendar (year before 1900, month outside 1..12, day outside 1..31,
    // hour above 23, minute or second above 59) give no value.
    static std::optional<DateTime> FromParts(int year, int month, int day, int hour, int minute, int second = 0);

    // The computer's local time now.
    static DateTime Now();

    // Seconds since 1970-01-01 00:00 counted in this calendar (for durations, not for time zones).
    long long ToSerialSeconds() const;
    // The date-time of a serial second count (the inverse of ToSerialSeconds for set values).
    static DateTime FromSerialSeconds(long long seconds);

    // "YYYY-MM-DDTHH:MM:SS".
    std::string ToIso() const;
    // The same text into `out`, which has room for kIsoRoom characters; returns the end of what it
    // wrote. For writers of many times (a log's JSON), which need no string for each.
    static constexpr std::size_t kIsoRoom = 72;  // six ints of any value and five separators
    char* WriteIso(char* out) const;
};

}  // namespace norvalo
