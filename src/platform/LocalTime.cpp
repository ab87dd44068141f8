/*
 * Turns the log's calendar parts into checked date-times, reads the local clock, and converts
 * date-times to and from a serial second count and ISO text. Serial seconds are a day count from
 * 1970-01-01 (DaysFromCivil and CivilFromDays, which invert each other) times 86400 plus the
 * seconds of the day. The ISO writer builds each field with WriteDigits into the caller's buffer,
 * and ToIso wraps that in a string.
 */
#include "platform/LocalTime.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace norvalo {

namespace {
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
long long DaysFromCivil(int y, int m, int d) {
    // Counts years from March, so that a leap day falls at the end of its year: January and
    // February belong to the year before.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year era holds 146097 days; subtracting 719468 moves the origin from 0000-03-01 to
    // 1970-01-01, so 1970-01-01 gives 0.
    return era * 146097 + doe - 719468;
}

// The civil date of a day count since 1970-01-01 (the inverse of DaysFromCivil).
void CivilFromDays(long long days, int& year, int& month, int& day) {
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}
}  // namespace

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second) {
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    DateTime value{year, month, day, hour, minute, second};
    const int monthDays = DaysInMonth(year, month);
    // One roll is always enough: a day of at most 31, less a month of at least 28 days, leaves 1
    // to 3, as 31.02.2023 becomes 3 March.
    if (day > monthDays) {
        value.day = day - monthDays;
        if (++value.month > 12) {
            value.month = 1;
            ++value.year;
        }
    }
    return value;
}

DateTime DateTime::Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, hence the two offsets.
    return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

long long DateTime::ToSerialSeconds() const {
    // The unset value maps to 0 instead of being run through the day count with a month of 0.
    if (IsZero()) return 0;
    return DaysFromCivil(year, month, day) * 86400LL + hour * 3600LL + minute * 60LL + second;
}

DateTime DateTime::FromSerialSeconds(long long seconds) {
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    // The % of a negative count is negative: -1 gives days 0 and rest -1, corrected to day -1 at
    // 86399, which is 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    DateTime value;
    CivilFromDays(days, value.year, value.month, value.day);
    value.hour = static_cast<int>(rest / 3600);
    value.minute = static_cast<int>(rest % 3600 / 60);
    value.second = static_cast<int>(rest % 60);
    return value;
}

namespace {
// A number of at least `width` digits, with leading zeros (printf's %0*d); returns the end.
char* WriteDigits(char* out, int value, int width) {
    // Values outside 0..9999 go to snprintf; 12 bytes hold any int with its sign and the
    // terminating zero.
    if (value < 0 || value > 9999) return out + std::snprintf(out, 12, "%0*d", width, value);
    char digits[4];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    // Digits were collected lowest first; for 7 at width 2 one '0' is padded before the '7',
    // giving "07".
    for (int pad = count; pad < width; ++pad) *out++ = '0';
    while (count > 0) *out++ = digits[--count];
    return out;
}
}  // namespace

char* DateTime::WriteIso(char* out) const {
    out = WriteDigits(out, year, 4);
    *out++ = '-';
    out = WriteDigits(out, month, 2);
    *out++ = '-';
    out = WriteDigits(out, day, 2);
    *out++ = 'T';
    out = WriteDigits(out, hour, 2);
    *out++ = ':';
    out = WriteDigits(out, minute, 2);
    *out++ = ':';
    return WriteDigits(out, second, 2);
}

std::string DateTime::ToIso() const {
    char text[kIsoRoom];
    return std::string(text, WriteIso(text));
}

}  // namespace norvalo
