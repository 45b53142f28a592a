#pragma once
// The panel's date and time as it keeps them: six plain bytes (hour, minute,
// second, day, month, year after 2000), running on by whole seconds.

#include <cstdint>
#include <vector>

namespace SimClock {

// The clock seconds later. Over midnight the date turns with the calendar
// (month lengths, leap years, the century's year 00 after 99); a clock whose
// date is no date (as a panel's is before anyone set it) runs its time of
// day only.
std::vector<unsigned char> advance(const std::vector<unsigned char>& clock, int64_t seconds);

}  // namespace SimClock
