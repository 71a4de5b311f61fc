// Inside the ephemeris: the lunar-day count split into the part that depends only on
// the local day (searches for new moons and moonrises) and the cheap choice by the
// current instant, so the almanac can keep the first between updates of one day.
#pragma once

#include "ephemeris.h"

// The five forms of the text; n is the lunar day today's moonrise begins.
enum TextShape {
    kNewMoonBeforeRise = 1,  // "n-1/1(new moon)/2(moonrise)": new moon, then day 2 begins
    kNewMoonAfterRise = 2,   // "n-1/n(moonrise)/1(new moon)": a moonrise, then the new moon
    kRiseToday = 3,          // "n-1/n(moonrise)"
    kNoRiseToday = 4,        // "n"
    kNewMoonNoRise = 5,      // "n/1(new moon)": the Moon stays up or down, then the new moon
};

struct LunarDayPlan {
    bool countable;       // false: a moonrise came out as not a number (no valid place)
    TextShape shape;      // set only when countable
    int n;                // lunar day that begins at today's moonrise
    double d_mid;         // today's local midnight, day count
    double rise_hours;    // today's moonrise, hours after local midnight
    double new_moon_hours;// next new moon, hours after local midnight
    char text[kLunarDayTextSize];
};

// The local day is that of now's date after adding the observer's offset.
LunarDayPlan plan_lunar_day(const DateRecord& now, const Observer& observer);
int pick_lunar_day(const LunarDayPlan& plan, double now_days);
