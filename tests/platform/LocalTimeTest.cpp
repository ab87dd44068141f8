// Local date-times built from the parts the game writes.
#include "platform/LocalTime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

namespace norvalo {
namespace {

// Each case holds the parts given to FromParts and the date expected once days past the end of the
// month have carried into the following month.
struct RolloverCase {
    int year, month, day;
    int expectedYear, expectedMonth, expectedDay;
};

class DateTimeRolloverTest : public testing::TestWithParam<RolloverCase> {};

TEST_P(DateTimeRolloverTest, DaysTheMonthLacksGoIntoTheNextMonth) {
    const auto c = GetParam();
    // The call leaves out the seconds, and every expected value has 0 there.
    const auto value = DateTime::FromParts(c.year, c.month, c.day, 20, 14);
    ASSERT_TRUE(value.has_value());
    // For example, 2011 is not a leap year, so 31.2.2011 runs three days past 28 February and
    // becomes 3.3.2011. On failure the message shows the input as day.month.year and the result as
    // ISO text.
    EXPECT_EQ(*value, (DateTime{c.expectedYear, c.expectedMonth, c.expectedDay, 20, 14, 0}))
        << c.day << "." << c.month << "." << c.year << " gave " << value->ToIso();
}

// The leap rule is checked at its edges. 2012 keeps 29 February, so 31.2.2012 runs only two days
// over and becomes 2.3.2012. Both 2000 and 1900 are divisible by 100, but only 2000 is divisible
// by 400.
INSTANTIATE_TEST_SUITE_P(Calendar, DateTimeRolloverTest,
                         testing::Values(RolloverCase{2011, 3, 12, 2011, 3, 12},
                                         RolloverCase{2011, 2, 28, 2011, 2, 28},
                                         RolloverCase{2011, 2, 29, 2011, 3, 1},
                                         RolloverCase{2011, 2, 31, 2011, 3, 3},
                                         RolloverCase{2012, 2, 29, 2012, 2, 29},
                                         RolloverCase{2012, 2, 31, 2012, 3, 2},
                                         RolloverCase{2000, 2, 30, 2000, 3, 1},   // 2000 is a leap year
                                         RolloverCase{1900, 2, 29, 1900, 3, 1},   // 1900 is not
                                         RolloverCase{2011, 4, 31, 2011, 5, 1},
                                         RolloverCase{2011, 11, 31, 2011, 12, 1},
                                         RolloverCase{2011, 12, 31, 2011, 12, 31},
                                         RolloverCase{2011, 1, 1, 2011, 1, 1}),
                         [](const testing::TestParamInfo<RolloverCase>& info) {
                             // Each name comes from the input date, for example
                             // Day31Month2Year2011, so no two cases may share an input date.
                             const auto& c = info.param;
                             return "Day" + std::to_string(c.day) + "Month" + std::to_string(c.month) + "Year" +
                                    std::to_string(c.year);
                         });

// Each case has one part out of range, and FromParts must reject it instead of rolling it over.
struct InvalidCase {
    int year, month, day, hour, minute, second;
};

class DateTimeInvalidTest : public testing::TestWithParam<InvalidCase> {};

// Day 32 is refused while 31 April rolls over, so the day bound is 1 to 31 whatever the month.
// Years before 1900 are refused, as are hour 24, minute 60 and second 60.
TEST_P(DateTimeInvalidTest, PartsOutsideTheCalendarGiveNoValue) {
    const auto c = GetParam();
    EXPECT_FALSE(DateTime::FromParts(c.year, c.month, c.day, c.hour, c.minute, c.second).has_value());
}

// These cases differ in different fields, so they are named by their index.
INSTANTIATE_TEST_SUITE_P(Calendar, DateTimeInvalidTest,
                         testing::Values(InvalidCase{1899, 12, 31, 23, 59, 0}, InvalidCase{11, 3, 12, 20, 14, 0},
                                         InvalidCase{2011, 0, 12, 20, 14, 0}, InvalidCase{2011, 13, 12, 20, 14, 0},
                                         InvalidCase{2011, 3, 0, 20, 14, 0}, InvalidCase{2011, 3, 32, 20, 14, 0},
                                         InvalidCase{2011, 3, 12, 24, 0, 0}, InvalidCase{2011, 3, 12, -1, 0, 0},
                                         InvalidCase{2011, 3, 12, 20, 60, 0}, InvalidCase{2011, 3, 12, 20, -1, 0},
                                         InvalidCase{2011, 3, 12, 20, 14, 60}),
                         [](const testing::TestParamInfo<InvalidCase>& info) { return "Case" + std::to_string(info.index); });

// The bounds are inclusive at both ends: 1900-01-01 00:00:00 and 9999-12-31 23:59:59.
TEST(DateTimeTest, EdgesOfTheValidRangeAreAccepted) {
    EXPECT_EQ(DateTime::FromParts(1900, 1, 1, 0, 0, 0), (DateTime{1900, 1, 1, 0, 0, 0}));
    EXPECT_EQ(DateTime::FromParts(9999, 12, 31, 23, 59, 59), (DateTime{9999, 12, 31, 23, 59, 59}));
}

TEST(DateTimeTest, RolledOverDateIsTheSameMomentAsTheRealOne) {
    const auto rolled = DateTime::FromParts(2011, 2, 31, 10, 0);
    const auto real = DateTime::FromParts(2011, 3, 3, 10, 0);
    ASSERT_TRUE(rolled && real);
    EXPECT_EQ(rolled->ToSerialSeconds(), real->ToSerialSeconds());
    // 2012 is a leap year, so 28 February to 1 March spans two days, 172800 seconds.
    EXPECT_EQ(DateTime::FromParts(2012, 3, 1, 0, 0)->ToSerialSeconds() - DateTime::FromParts(2012, 2, 28, 0, 0)->ToSerialSeconds(),
              2 * 86400);
    // Serial seconds count from 1970-01-01 00:00:00: one day plus one second gives 86401.
    EXPECT_EQ((DateTime{1970, 1, 2, 0, 0, 1}).ToSerialSeconds(), 86401);
}

TEST(DateTimeTest, ZeroValueMeansNotSetAndSortsFirst) {
    const DateTime zero;
    EXPECT_TRUE(zero.IsZero());
    EXPECT_EQ(zero.ToSerialSeconds(), 0);
    // The zero value sorts before 1900 even though its serial seconds, 0, equal those of
    // 1970-01-01, so ordering does not follow serial seconds.
    EXPECT_LT(zero, *DateTime::FromParts(1900, 1, 1, 0, 0));
    EXPECT_LT(*DateTime::FromParts(2011, 3, 12, 20, 14), *DateTime::FromParts(2011, 3, 12, 20, 15));
    // ToIso pads every part below ten to two digits and always writes the seconds.
    EXPECT_EQ(DateTime::FromParts(2011, 3, 2, 7, 5)->ToIso(), "2011-03-02T07:05:00");
}

// Written with printf's "%04d-%02d-%02dT%02d:%02d:%02d", whatever the parts hold: the zero value,
// short and long years, and parts no calendar has, down to the extremes of an int.
TEST(DateTimeTest, IsoTextIsPrintfsForAnyParts) {
    const int most = std::numeric_limits<int>::max();
    const int least = std::numeric_limits<int>::min();
    for (const DateTime value : {DateTime{}, DateTime{7, 1, 2, 3, 4, 5}, DateTime{2011, 12, 31, 23, 59, 59},
                                 DateTime{12345, 99, 100, 24, 60, 61}, DateTime{-1, -12, 0, -5, 9999, 10000},
                                 DateTime{most, least, most, least, most, least}}) {
        // The expected text is built in a buffer of the same kIsoRoom with the same format.
        char expected[DateTime::kIsoRoom];
        std::snprintf(expected, sizeof expected, "%04d-%02d-%02dT%02d:%02d:%02d", value.year, value.month, value.day,
                      value.hour, value.minute, value.second);
        EXPECT_EQ(value.ToIso(), expected);
    }
}

TEST(DateTimeTest, SerialSecondsRoundTripAcrossMonthYearAndLeapDay) {
    // 2100 is divisible by 100 but not by 400, so 28 February is its last day of February.
    for (const DateTime value : {DateTime{1970, 1, 1, 0, 0, 0}, DateTime{2012, 2, 29, 23, 59, 59},
                                 DateTime{1999, 12, 31, 23, 59, 59}, DateTime{2000, 3, 1, 0, 0, 0},
                                 DateTime{1900, 1, 1, 12, 30, 5}, DateTime{2100, 2, 28, 1, 2, 3}}) {
        EXPECT_EQ(DateTime::FromSerialSeconds(value.ToSerialSeconds()), value) << value.ToIso();
    }
    // Ninety minutes is 5400 seconds. Added to 23:30 on 31.12.2011, it crosses both midnight and
    // the new year.
    EXPECT_EQ(DateTime::FromSerialSeconds((DateTime{2011, 12, 31, 23, 30, 0}).ToSerialSeconds() + 90 * 60),
              (DateTime{2012, 1, 1, 1, 0, 0}));
}

}  // namespace
}  // namespace norvalo
