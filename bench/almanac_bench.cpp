// Cost of the almanac as the saver pays it: the first update of a local day (every
// search runs) against the updates that follow every 128 ms on the same day, and the
// pieces that dominate the first.
//
//   build/native/bin/almanac_bench --benchmark_repetitions=9
//                                  --benchmark_report_aggregates_only=true
#include "ephemeris.h"

#include <benchmark/benchmark.h>

namespace {

// 17:00 in Moscow, 16th lunar day: the count searches the moonrises of fifteen days,
// as on an average day.
const DateRecord kInstant = {2026, 12, 24, 14, 0, 0, 0};
const Observer kMoscow = {{55.75, 37.62}, 3.0};

// The same update with nothing kept from before: rising and setting of both bodies
// and the lunar-day count are searched afresh.
void BM_AlmanacFull(benchmark::State& state) {
    for (auto _ : state) {
        forget_almanac_day();
        update_almanac_at(kInstant, kMoscow);
        benchmark::DoNotOptimize(gAlmanac);
    }
}
BENCHMARK(BM_AlmanacFull)->Unit(benchmark::kMicrosecond);

// Updates of the same local day after a first one; the instant of update k is second
// seconds_of(k) of the day's 14th hour.
template <typename SecondsOf>
void steady_updates(benchmark::State& state, SecondsOf seconds_of) {
    forget_almanac_day();
    update_almanac_at(kInstant, kMoscow);
    DateRecord now = kInstant;
    long long tick = 0;
    for (auto _ : state) {
        now.second = static_cast<double>(seconds_of(tick++));
        update_almanac_at(now, kMoscow);
        benchmark::DoNotOptimize(gAlmanac);
    }
}

// Updates every 128 ms, as the saver makes them: the clock reads whole seconds, so the
// instant moves on every eighth update or so (within 43 minutes).
void BM_AlmanacSteady(benchmark::State& state) {
    steady_updates(state, [](long long k) { return k % 20000 * 128 / 1000; });
}
BENCHMARK(BM_AlmanacSteady)->Unit(benchmark::kMicrosecond);

// A steady update whose instant has moved on: the bodies' places are recomputed.
void BM_AlmanacNewSecond(benchmark::State& state) {
    steady_updates(state, [](long long k) { return k % 2000; });
}
BENCHMARK(BM_AlmanacNewSecond)->Unit(benchmark::kMicrosecond);

void BM_FindRiseSetMoon(benchmark::State& state) {
    const DateRecord start = local_day_start(2026, 12, 24, kMoscow.offset_hours);
    for (auto _ : state) {
        benchmark::DoNotOptimize(find_rise_set(start, kMoscow.place, kMoon, false));
    }
}
BENCHMARK(BM_FindRiseSetMoon)->Unit(benchmark::kMicrosecond);

void BM_FindRiseSetSun(benchmark::State& state) {
    const DateRecord start = local_day_start(2026, 12, 24, kMoscow.offset_hours);
    for (auto _ : state) {
        benchmark::DoNotOptimize(find_rise_set(start, kMoscow.place, kSun, false));
    }
}
BENCHMARK(BM_FindRiseSetSun)->Unit(benchmark::kMicrosecond);

void BM_MoonLongitude(benchmark::State& state) {
    double d = 9842.5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(moon_longitude(d));
        d += 1e-6;
    }
}
BENCHMARK(BM_MoonLongitude);

}  // namespace

BENCHMARK_MAIN();
