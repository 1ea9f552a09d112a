// Calendar dates and TDateTime serials (days since 30 December 1899).
#pragma once

#include <cstdint>

namespace tap {

struct Date {
  int Year = 0, Month = 0, Day = 0;
};

// Day serial of a valid date.
int64_t DateSerial(int year, int month, int day);
Date DecodeDate(int64_t serial);
// Orders two dates by year, month and day as numbers, whether or not they exist.
int CompareDates(const Date& a, const Date& b);

}  // namespace tap
