// Corvelle's ephemeris: where the Moon and the Sun stand for the observer, when they
// rise and set on the local day, the lunar day and the zodiac signs, and the almanac
// record the saver's panel prints.
//
// Units: angles in degrees unless stated, times of day in hours. The time argument of
// every series is the day count d = days since J2000.0 (2000-01-01 12:00) in Universal
// Time, with no correction for dynamical time. Azimuths are counted from the south
// point towards the west; latitude is north positive, longitude east positive.
//
// The observer's place and offset are arguments: nothing below keeps a place of its own.
//
// Portable: nothing here includes a platform header. The only clock reader is
// read_clock (clock_posix.cpp / clock_win32.cpp); update_almanac_at computes the same
// almanac for any given instant and observer without touching the clock.
#pragma once

#if defined(__FAST_MATH__)
#error "The ephemeris relies on IEEE arithmetic: build it without fast-math."
#endif

#include <cstddef>

// ---------------------------------------------------------------- time and dates

// A broken-down instant. Fields may hold out-of-range values (a fractional day, an
// hour of -3, a day of 32) until normalise_date brings them into range.
struct DateRecord {
    double year;
    double month;
    double day;
    double hour;
    double minute;
    double second;
    double sidereal;  // apparent sidereal time at Greenwich, hours; set by sidereal_time_of
};

double days_since_j2000(const DateRecord& date);  // linear in day..second; ignores sidereal
// Calendar normalisation (every fourth year a leap year: right for 1901..2099).
// Returns -1 when the month lies outside 1..12 or a field is not finite, else 1.
int normalise_date(DateRecord& date);
void date_from_days(double d, DateRecord& out);  // normalised UT date of d; sidereal untouched
// Current UTC to the whole second, and the system zone's offset at that second: local
// time minus UT in hours, daylight saving included.
void read_clock(DateRecord& ut, double& offset_hours);
// Local midnight that begins the given date, expressed in UT (hour = -offset_hours).
DateRecord local_day_start(double year, double month, double day, double offset_hours);
// "%02d:%02d" of hours (minutes rounded half up). A time before the day's start (negative or
// not a number) prints 00:00; the text always fits a buffer of kClockTextSize bytes.
constexpr std::size_t kClockTextSize = 16;
char* format_clock(char* buffer, std::size_t size, double hours);
// The nearest whole number, halves rounded up: 2.5 gives 3, -2.5 gives -2 (the floor,
// plus one when the fraction is at least a half). Not a number gives 0; magnitudes
// beyond 1e15 are held there, so the result is always defined.
long long round_half_up(double value);

// ---------------------------------------------------------------- observer

// The observer's place. The scene loads it from the settings and hands it to the almanac.
struct ObserverPlace {
    double dLatitude;   // degrees, north positive
    double dLongitude;  // degrees, east positive
};

// The place and the zone's offset (local time minus UT in hours, daylight saving
// included): the offset decides which UT instants make up the observer's local day.
struct Observer {
    ObserverPlace place;
    double offset_hours;
};

// The places on the globe: a latitude within +-90 and a longitude within +-180 degrees.
// Everything else, not-a-number and the infinities included, is out of range.
constexpr double kLatitudeLimit = 90.0;
constexpr double kLongitudeLimit = 180.0;
constexpr bool latitude_in_range(double degrees) {
    return degrees >= -kLatitudeLimit && degrees <= kLatitudeLimit;
}
constexpr bool longitude_in_range(double degrees) {
    return degrees >= -kLongitudeLimit && degrees <= kLongitudeLimit;
}

// The latitude assumed while no place has been set up: the English saver's and the
// almanac tool's (the Russian saver assumes 55).
constexpr double kDefaultLatitude = 40.0;

// ---------------------------------------------------------------- nutation and sidereal time

struct FundamentalArguments {
    double l;        // mean anomaly of the Moon
    double l_prime;  // mean anomaly of the Sun
    double F;        // mean argument of latitude of the Moon
    double D;        // mean elongation of the Moon from the Sun
    double Omega;    // longitude of the Moon's mean ascending node
};                   // degrees, each in [0, 360)

FundamentalArguments fundamental_arguments(double d);
double nutation_in_longitude(double d);  // arcseconds, IAU 1980 (106 terms)
double nutation_in_obliquity(double d);  // arcseconds
double true_obliquity(double d);         // degrees
double sidereal_obliquity(double d);     // degrees; only for the equation of the equinoxes
double sidereal_time_at(double d);       // apparent sidereal time at Greenwich, hours [0, 24)
void sidereal_time_of(DateRecord& date); // writes date.sidereal

// ---------------------------------------------------------------- frames

struct EquatorialPlace {
    double alpha;  // right ascension, [0, 360)
    double delta;  // declination, [-90, 90]
};

struct HorizontalPlace {
    double azimuth;   // from the south towards the west, [0, 360)
    double altitude;  // geocentric, [-90, 90]
};

EquatorialPlace apparent_place(double lambda, double beta, double d);
EquatorialPlace ecliptic_to_equatorial(double lambda, double beta, double epsilon);
// theta: local sidereal angle in degrees (any size), so only the place's latitude is read.
HorizontalPlace equatorial_to_horizontal(double alpha, double delta, double theta,
                                         const ObserverPlace& place);

struct Vector3 {
    double x;
    double y;
    double z;
};
// Light position for the globe: the Moon lies at (0, 0, -1), length 1e19.
Vector3 light_direction(double sun_azimuth, double sun_altitude,
                        double moon_azimuth, double moon_altitude);
void rotate_vector(double& x, double& y, double& z, double angle, char axis);

// ---------------------------------------------------------------- Sun and Moon

double sun_mean_longitude(double d);   // [0, 360)
double sun_longitude(double d);        // geometric, mean equinox of date, [0, 360)
double sun_distance(double d);         // astronomical units

double moon_mean_longitude(double d);  // [0, 360)
double moon_longitude(double d);       // geometric, mean equinox of date, [0, 360)
double moon_latitude(double d);        // signed, within about +-5.3
double moon_parallax(double d);        // equatorial horizontal parallax

// ---------------------------------------------------------------- rising and setting

enum Body : char { kMoon = 'l', kSun = 's' };

// Day counts of the events, or codes (any magnitude above 1e100 is a code):
constexpr double kStaysBelow = -4e100;    // centre below the threshold all along
constexpr double kStaysAbove = 4e100;     // centre above the threshold all along
constexpr double kRiseOffDay = -2e100;    // day check: the rising lies outside the day
constexpr double kSetOffDay = 2e100;      // day check: the setting lies outside the day
constexpr double kCodeMagnitude = 1e100;
// True for a code of the search or a marker of the almanac (both lie beyond
// kCodeMagnitude), and for a value that is not a number: neither is a time.
constexpr bool is_rise_set_marker(double value) {
    return !(value <= kCodeMagnitude && value >= -kCodeMagnitude);
}

struct RiseSet {
    double rise;
    double set;
};

// Each loop of the iteration stops after this many steps even when it has not
// converged: near the polar circles nothing guarantees convergence, and the saver
// must never hang in this search. Ordinary places converge in a handful of steps.
constexpr int kRiseSetMaxSteps = 100;

// The searches take the day's start in UT, so the place is all they need of the observer.
double rise_set_threshold(Body body, double d);  // h0: the centre is "on the horizon" at -h0
RiseSet iterate_rise_set(const DateRecord& start, const ObserverPlace& place, Body body, double h0);
RiseSet find_rise_set(const DateRecord& day_start, const ObserverPlace& place, Body body,
                      bool check_day);

// The fallback for a day on which the iteration finds no event: the first crossings of
// the threshold within the local day [day_start, day_start + 1), found by sampling the
// height every kScanSamples-th of the day and bisecting. kNoCrossing where there is none.
constexpr int kScanSamples = 144;
constexpr double kNoCrossing = 8e100;
RiseSet scan_rise_set(const DateRecord& day_start, const ObserverPlace& place, Body body);

// Every crossing of the threshold within the local day, in order, for the Sun at the
// edges of the polar day: the same sampling, and where a sample is the least (or the
// greatest) height of its neighbours and lies near the threshold, the turn between them
// is searched too, so that a dip shorter than a sample is not missed.
constexpr int kMaxDayCrossings = 8;
struct DayCrossings {
    bool up_at_start;  // the centre at or above the threshold at the day's start
    int count;
    double at[kMaxDayCrossings];  // day counts, ascending
    bool rising[kMaxDayCrossings];
};
DayCrossings scan_day_crossings(const DateRecord& day_start, const ObserverPlace& place,
                                Body body);

// ---------------------------------------------------------------- phase, lunar day, signs

// Longest lunar-day text is 21 characters; the buffer has room to spare so that the
// bounded formatter can never cut or overrun it.
constexpr std::size_t kLunarDayTextSize = 64;

double find_new_moon(const DateRecord& from);  // day count of the latest new moon at or before
// Current lunar day for the UT instant now on the observer's local day. A day on which
// the Moon stays up or down has no moonrise and begins no lunar day. -1 (text empty)
// when a moonrise is not a number (no valid place).
int lunar_day(const DateRecord& now, const Observer& observer, char* text, std::size_t size);
int zodiac_index(double longitude);            // 0 (Aries) .. 11 (Pisces)

// The phase as a number and a name. Principal phases first, in the order of their
// elongations 0, 90, 180 and 270 degrees; the saver's texts follow this order.
enum MoonPhase {
    kPhaseNewMoon,
    kPhaseFirstQuarter,
    kPhaseFullMoon,
    kPhaseLastQuarter,
    kPhaseWaxingCrescent,
    kPhaseWaxingGibbous,
    kPhaseWaningGibbous,
    kPhaseWaningCrescent,
};
double moon_elongation(double d);           // Moon minus Sun in ecliptic longitude, [0, 360)
double moon_illuminated_fraction(double d); // geocentric, (1 + cos i) / 2 of the phase angle i
// The first instant at or after from at which the elongation has the given value.
double find_moon_phase(double from, double elongation);
// The principal phase whose instant falls within [day_start, day_start + 1), or -1.
int principal_phase_on_day(double day_start);
// The principal phase of the day if there is one, else crescent or gibbous by the
// illuminated fraction, waxing or waning by the elongation.
MoonPhase moon_phase(int principal_today, double illuminated, double elongation);

// Which way the Moon's north points for the observer at instant d, degrees. The globe
// turns counter-clockwise from screen-up by north_turn; librations are left out.
struct MoonOrientation {
    double axis_angle;         // P: position angle of the rotation axis, from celestial north
    double parallactic_angle;  // q: of the Moon's centre, positive west of the meridian
    double north_turn;         // P - q, in (-180, 180]
};
MoonOrientation moon_orientation(double d, const ObserverPlace& place);

// The optical libration: the selenographic longitude l and latitude b of the point at the
// centre of the visible disc, degrees. l > 0 brings the eastern limb (Mare Crisium)
// towards the centre; b > 0 tilts the north pole towards the observer. Geocentric for
// the Earth's centre (l', b'); topocentric for the observer, up to the Moon's parallax
// (about 1 degree) away from it.
struct Libration {
    double longitude;  // l, (-180, 180]
    double latitude;   // b, [-90, 90]
};
Libration geocentric_libration(double d);
Libration topocentric_libration(double d, const ObserverPlace& place);

// Distances between the centres in km, and the Moon's apparent diameter at such a
// distance in arcminutes (31.09 at the mean distance of 384,400 km).
double moon_distance_km(double d);  // from the Earth's centre, by the parallax
double moon_topocentric_distance_km(double d, const ObserverPlace& place);  // from the observer
double moon_apparent_diameter(double distance_km);
// The lit fraction of the Earth's disc seen from the Moon: (1 - cos i) / 2 of the phase
// angle i, the complement of moon_illuminated_fraction.
double earth_lit_fraction(double d);

// ---------------------------------------------------------------- lunar eclipses

// The geocentric Moon against the Earth's shadow at the Moon's distance (the shadow's
// centre is the antisolar point, its radii by Danjon's rule). Never the topocentric Moon:
// the shadow falls on the Moon itself, wherever the observer stands.
enum LunarEclipseKind {
    kEclipseNone,
    kEclipsePenumbral,  // some of the disc in the penumbra, none in the umbra
    kEclipsePartial,    // some of the disc in the umbra
    kEclipseTotal,      // all of the disc in the umbra
};
struct LunarEclipse {
    LunarEclipseKind kind;
    double separation;      // degrees, the Moon's centre from the shadow's centre
    double position_angle;  // degrees [0, 360): of the Moon's centre seen from the shadow's
                            // centre, from celestial north (of date) towards the east
    double umbra_radius;    // degrees, geocentric
    double penumbra_radius;
    double moon_radius;     // the Moon's geocentric semi-diameter, degrees
};
LunarEclipse lunar_eclipse_at(double d);
// The Earth's shadow on the observer's screen, in the Moon's radii: where its centre lies
// from the Moon's centre, which way (degrees counter-clockwise from screen-up, the frame
// of the light and of north_turn) and its two radii. All 0 when there is no eclipse.
struct MoonShadow {
    double offset;
    double turn;
    double umbra;
    double penumbra;
};
MoonShadow moon_shadow_on_screen(const LunarEclipse& e, double parallactic_angle);
// The first greatest eclipse (least separation; penumbral ones included) after the
// instant, and its kind then. Dozens of series evaluations: not for every frame.
// NaN and kEclipseNone if none turns up within two years, which cannot happen.
struct LunarEclipseEvent {
    double greatest;  // day count
    LunarEclipseKind kind;
};
LunarEclipseEvent next_lunar_eclipse(double after);
// "none", "penumbral", "partial" or "total".
const char* lunar_eclipse_name(LunarEclipseKind kind);

// ---------------------------------------------------------------- the almanac

constexpr double kBeforeDay = -1e200;  // rise/set marker: no event, lies before the day
constexpr double kAfterDay = 1e200;    // rise/set marker: no event, lies after the day

struct Almanac {
    double moon_azimuth;      // (-180, 180], from the south, west positive
    double moon_altitude;
    double moon_rise;         // hours after local midnight [0, 24), or a marker
    double moon_set;
    double sun_azimuth;
    double sun_altitude;
    double sun_rise;
    double sun_set;
    double lunar_day_number;  // 1, 2, ... or -1 when it cannot be counted
    char lunar_day_text[kLunarDayTextSize];
    int moon_sign;            // zodiac index of the Moon's longitude
    int sun_sign;
    double moon_illumination; // illuminated fraction 0..1, geocentric
    int moon_phase;           // MoonPhase
    double moon_north_turn;   // MoonOrientation::north_turn
    double moon_libration_lon;   // topocentric optical libration l, degrees
    double moon_libration_lat;   // topocentric b
    double moon_diameter;        // topocentric apparent diameter, arcminutes
    double earth_lit_fraction;   // the Earth seen from the Moon, (1 - cos i) / 2
    double sun_up_hours;      // hours the Sun is up within the local day, 0..24, each span
                              // from its ends on the minute (an ordinary day: set - rise)
    int lunar_eclipse;        // LunarEclipseKind at the instant
    MoonShadow moon_shadow;   // the shadow on the screen while it lasts
    int day_year, day_month, day_day;  // the local calendar day of the rise and set times
};

extern Almanac gAlmanac;  // zero until the first update

// Reads the clock and the zone, then fills gAlmanac for the place.
void update_almanac(const ObserverPlace& place);
// The same for a given UTC instant and observer.
void update_almanac_at(const DateRecord& utc, const Observer& observer);
// Everything that depends only on the local day (rising and setting, the lunar-day
// count) is kept between updates of the same day and observer; this drops it.
void forget_almanac_day();
