/*
 * Moves a six-byte clock on by turning its time into seconds and its date into a running day
 * number. advance() splits off whole days, adds them to dayNumber()'s result and lets civilDate()
 * turn the sum back. Years start in March here, which puts the leap day last.
 */
#include "tools/panelsim/SimClock.h"

namespace {

constexpr int64_t SecondsPerDay = 86400;

bool isLeap(int64_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int64_t year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : days[month - 1];
}

// Days since 1 March of year 0 and back, on the proleptic Gregorian calendar.
int64_t dayNumber(int64_t year, int month, int day)
{
    if (month <= 2)
        --year;
    const int64_t era = year / 400;
    const int64_t yearOfEra = year - era * 400;
    // Counts from March as month 0; five months from there have 153 days. 29 February 2024 belongs
    // to year 2023: (153 * 11 + 2) / 5 + 28 = 365, its last day.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    return era * 146097 + yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
}

void civilDate(int64_t number, int64_t& year, int& month, int& day)
{
    const int64_t era = number / 146097;
    const int64_t dayOfEra = number - era * 146097;
    // Takes the leap days out before dividing by 365. For 1 March 2024, dayOfEra is 8766: (8766 -
    // 6) / 365 = 24.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shifted = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
    month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

}  // namespace

namespace SimClock {

std::vector<unsigned char> advance(const std::vector<unsigned char>& clock, int64_t seconds)
{
    if (seconds <= 0 || clock.size() < 6)
        return clock;
    std::vector<unsigned char> out = clock;
    int64_t timeOfDay = clock[0] * 3600 + clock[1] * 60 + clock[2] + seconds;
    const int64_t days = timeOfDay / SecondsPerDay;
    timeOfDay %= SecondsPerDay;
    out[0] = static_cast<unsigned char>(timeOfDay / 3600);
    out[1] = static_cast<unsigned char>(timeOfDay / 60 % 60);
    out[2] = static_cast<unsigned char>(timeOfDay % 60);

    const int64_t year = 2000 + clock[5];
    const int month = clock[4];
    const int day = clock[3];
    // The month is checked before daysInMonth() uses it as an index.
    if (days == 0 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return out;
    int64_t newYear = 0;
    int newMonth = 0;
    int newDay = 0;
    civilDate(dayNumber(year, month, day) + days, newYear, newMonth, newDay);
    out[3] = static_cast<unsigned char>(newDay);
    out[4] = static_cast<unsigned char>(newMonth);
    out[5] = static_cast<unsigned char>((newYear - 2000) % 100);
    return out;
}

}  // namespace SimClock
