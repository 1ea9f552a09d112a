/*
 * Converts between calendar dates and day serials by counting years from March, which puts the
 * leap day last, and by splitting time into 400-year eras of 146097 days. DateSerial and
 * DecodeDate apply the same two offsets in opposite directions, so a valid date survives the round
 * trip.
 */
#include "model/DateUtil.h"

namespace tap {

namespace {

// Days from 1970-01-01 to a civil date (Howard Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  // Division truncates towards zero, so negative years are shifted first to round down: y = -1
  // gives era -1 and yoe 399, never a negative yoe.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // March counts as month 0; for April the term is (153 * 1 + 2) / 5 = 31, the days of March
  // before it.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

constexpr int64_t kUnixEpochSerial = 25569;  // 1 January 1970 as a day serial

}  // namespace

int64_t DateSerial(int year, int month, int day) { return DaysFromCivil(year, month, day) + kUnixEpochSerial; }

Date DecodeDate(int64_t serial) {
  const int64_t z = serial - kUnixEpochSerial + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing, so the last day of a leap year stays in its year: doe
  // 1460 gives (1460 - 1) / 365 = 3, not 4.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return Date{static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

int CompareDates(const Date& a, const Date& b) {
  if (a.Year != b.Year) return a.Year < b.Year ? -1 : 1;
  if (a.Month != b.Month) return a.Month < b.Month ? -1 : 1;
  if (a.Day != b.Day) return a.Day < b.Day ? -1 : 1;
  return 0;
}

}  // namespace tap
