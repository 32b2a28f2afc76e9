// The clock, the random source and the tick counter, each replaceable so tests can fix them.
#pragma once
#include <cstdint>
#include <functional>

namespace plat {

struct LocalTime {
    int year = 0, month = 0, day = 0;       // month 1..12
    int hour = 0, minute = 0, second = 0;
    int weekday = 0;                          // 0 = Sunday
    int hundredths = 0;                       // of the current second, 0..99
};

LocalTime now_local();
int64_t now_seconds();                        // seconds since the epoch, for elapsed-time figures
void set_clock_for_tests(std::function<LocalTime()> clock);  // empty function: the real clock

// Milliseconds on a clock that only goes forward (for paces and intervals, not dates); tests
// install their own.
int64_t steady_ms();
void set_steady_clock_for_tests(std::function<int64_t()> clock);  // empty function: the real clock

// Waits this many milliseconds (the programs' fixed pauses); tests install their own sleep, which
// sees each pause and takes no time.
void sleep_ms(int ms);
void set_sleep_for_tests(std::function<void(int ms)> sleep);  // empty function: the real sleep

// A C-library-style generator: rand_next() gives 0..rand_max().
void seed_random(unsigned seed);
// Starts the sequence again from the seed last given to seed_random, so that work that begins
// with it draws the same numbers whatever was drawn before.
void restart_random();
int rand_next();
constexpr int rand_max() { return 32767; }
void set_random_for_tests(std::function<int()> source);      // empty function: the real generator

// What pump_waiting_messages (winui_app.h) runs: the window layer's event processing once the
// window layer has started (init_application); nothing before, or in programs without it.
void set_message_pump(void (*pump)());

// The tick counter the solver reads as elapsed time (the main window's 10-second timer raises it).
int64_t tick_count();
void advance_ticks(int64_t n = 1);
void set_tick_count(int64_t value);

}  // namespace plat
