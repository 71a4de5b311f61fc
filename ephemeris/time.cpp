// Day counts, calendar normalisation and clock-time text.
#include "ephemeris.h"

#include <cmath>
#include <cstdio>


double days_since_j2000(const DateRecord& date) {
    // Julian Day Number, Julian calendar with the switch to the Gregorian one
    // after 1582-10-15; a is the count of months since March of year -4800.
    const double a = (date.year + 4800.0) * 12.0 + date.month - 3.0;
    const double month_from_march = a - 12.0 * std::floor(a / 12.0);
    double n = std::floor((365.0 * a + 2.0 * month_from_march + 7.0) / 12.0) +
               std::floor(a / 48.0) + date.day - 32083.0;
    if (n > 2299171.0) {
        n = n + std::floor(a / 4800.0) - std::floor(a / 1200.0) + 38.0;
    }
    return n + date.second / 86400.0 + date.minute / 1440.0 + date.hour / 24.0 -
           2451545.0 - 0.5;
}

namespace {

constexpr double kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool is_leap(double year) { return std::fmod(year, 4.0) == 0.0; }

double month_length(int month_index, double year) {
    return kMonthLength[month_index] + ((month_index == 1 && is_leap(year)) ? 1.0 : 0.0);
}

double year_length(double year) { return is_leap(year) ? 366.0 : 365.0; }

// Moves a day number that lies outside its month into the right month and year.
void carry_days_into_calendar(DateRecord& date) {
    const int month = static_cast<int>(date.month);
    double v = date.day;  // day of the year
    for (int m = 0; m < month - 1; ++m) v += month_length(m, date.year);

    // Any four consecutive years hold 1461 days under the four-year leap rule.
    const double cycles = std::floor((v - 1.0) / 1461.0);
    date.year += 4.0 * cycles;
    v -= 1461.0 * cycles;
    while (v > year_length(date.year)) {  // at most three passes
        v -= year_length(date.year);
        date.year += 1.0;
    }
    int m = 0;
    while (m < 11 && v > month_length(m, date.year)) {
        v -= month_length(m, date.year);
        ++m;
    }
    date.month = m + 1;
    date.day = v;
}

}  // namespace

int normalise_date(DateRecord& date) {
    if (!std::isfinite(date.year) || !std::isfinite(date.month) || !std::isfinite(date.day) ||
        !std::isfinite(date.hour) || !std::isfinite(date.minute) || !std::isfinite(date.second)) {
        return -1;  // nothing sensible to normalise, and the day loop must not spin
    }

    // Fractions move down: day -> hours -> minutes -> seconds.
    double whole = std::trunc(date.day);
    date.hour += (date.day - whole) * 24.0;
    date.day = whole;
    whole = std::trunc(date.hour);
    date.minute += (date.hour - whole) * 60.0;
    date.hour = whole;
    whole = std::trunc(date.minute);
    date.second += (date.minute - whole) * 60.0;
    date.minute = whole;

    // Borrow for negative values, seconds first.
    if (date.second < 0) {
        date.minute += std::ceil(date.second / 60.0) - 1.0;
        date.second = std::fmod(date.second, 60.0) + 60.0;
    }
    if (date.minute < 0) {
        date.hour += std::ceil(date.minute / 60.0) - 1.0;
        date.minute = std::fmod(date.minute, 60.0) + 60.0;
    }
    if (date.hour < 0) {
        date.day += std::ceil(date.hour / 24.0) - 1.0;
        date.hour = std::fmod(date.hour, 24.0) + 24.0;
    }

    if (date.month > 12 || date.month < 1) return -1;

    // Carry overflow upwards.
    if (date.second >= 60) {
        date.minute += std::floor(date.second / 60.0);
        date.second = std::fmod(date.second, 60.0);
    }
    if (date.minute >= 60) {
        date.hour += std::floor(date.minute / 60.0);
        date.minute = std::fmod(date.minute, 60.0);
    }
    if (date.hour >= 24) {
        date.day += std::floor(date.hour / 24.0);
        date.hour = std::fmod(date.hour, 24.0);
    }

    const int month_index = static_cast<int>(date.month) - 1;
    if (date.day < 1 || date.day > month_length(month_index, date.year)) {
        carry_days_into_calendar(date);
    }
    return 1;
}

void date_from_days(double d, DateRecord& out) {
    // 2001-01-01 00:00 UT has the day count 365.5.
    const double sidereal = out.sidereal;
    out = DateRecord{2001, 1, 1, 0, 0, 0, sidereal};
    out.day = d - 365.5 + 1.0;
    normalise_date(out);
}

DateRecord local_day_start(double year, double month, double day, double offset_hours) {
    return DateRecord{year, month, day, -offset_hours, 0, 0, 0};
}

char* format_clock(char* buffer, std::size_t size, double hours) {
    // A lunar day already under way at midnight began "before" the day: show 00:00
    // rather than a negative clock. The upper bound keeps the integer conversion defined.
    if (!(hours > 0.0)) hours = 0.0;
    if (hours > 99999.0) hours = 99999.0;
    // Minutes rounded half up, as the panel rounds its rise and set times, so that both
    // show the same minute for the same moonrise.
    const long long total = round_half_up(hours * 60.0);
    std::snprintf(buffer, size, "%02lld:%02lld", total / 60, total % 60);
    return buffer;
}

long long round_half_up(double value) {
    if (std::isnan(value)) return 0;
    if (value > 1e15) value = 1e15;
    if (value < -1e15) value = -1e15;
    const double whole = std::floor(value);
    return static_cast<long long>(whole) + (value - whole >= 0.5 ? 1 : 0);
}
