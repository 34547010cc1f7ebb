#include "host/dos/ProgramClock.h"

namespace rts86::host {
namespace {

constexpr int64_t HUNDREDTHS_PER_DAY = 24LL * 60 * 60 * 100;

// Days since 1 January 1970 of a proleptic Gregorian date.
int64_t daysFromCivil(int64_t year, unsigned month, unsigned day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

struct CivilDate {
  int64_t year;
  unsigned month;
  unsigned day;
};

CivilDate civilFromDays(int64_t days) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
  const unsigned day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  const unsigned month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  return CivilDate{static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

int64_t hundredthsOf(const LocalTime& t) {
  const int64_t inDay =
      ((int64_t{t.hour} * 60 + t.minute) * 60 + t.second) * 100 + int64_t{t.hundredths};
  return daysFromCivil(t.year, t.month, t.day) * HUNDREDTHS_PER_DAY + inDay;
}

int64_t floorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

}  // namespace

LocalTime shiftedTime(const LocalTime& time, int64_t hundredths) {
  if (hundredths == 0) return time;
  const int64_t total = hundredthsOf(time) + hundredths;
  const int64_t days = floorDiv(total, HUNDREDTHS_PER_DAY);
  int64_t inDay = total - days * HUNDREDTHS_PER_DAY;
  const CivilDate date = civilFromDays(days);
  LocalTime shifted;
  shifted.year = static_cast<uint16_t>(date.year);
  shifted.month = static_cast<uint8_t>(date.month);
  shifted.day = static_cast<uint8_t>(date.day);
  // 1 January 1970 was a Thursday.
  shifted.weekday = static_cast<uint8_t>((days % 7 + 7 + 4) % 7);
  shifted.hundredths = static_cast<uint8_t>(inDay % 100);
  inDay /= 100;
  shifted.second = static_cast<uint8_t>(inDay % 60);
  inDay /= 60;
  shifted.minute = static_cast<uint8_t>(inDay % 60);
  shifted.hour = static_cast<uint8_t>(inDay / 60);
  return shifted;
}

int64_t hundredthsBetween(const LocalTime& from, const LocalTime& to) {
  return hundredthsOf(to) - hundredthsOf(from);
}

bool validDosDate(uint16_t year, uint8_t month, uint8_t day) {
  if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1) return false;
  const CivilDate next = civilFromDays(daysFromCivil(year, month, day));
  return next.month == month && next.day == day;
}

}  // namespace rts86::host
