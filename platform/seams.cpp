// Real clock, a portable linear-congruential generator and the program's tick counter.
#include "platform/seams.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace plat {
namespace {
std::function<LocalTime()> g_clock;
std::function<int()> g_random;
std::function<void(int)> g_sleep;
std::function<int64_t()> g_steady;
uint32_t g_seed = 1;
uint32_t g_start_seed = 1;   // the seed last given: restart_random goes back to it
int64_t g_ticks = 0;
}  // namespace

LocalTime now_local() {
    if (g_clock) return g_clock();
    struct timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    time_t t = ts.tv_sec;
    struct tm tmv{};
    localtime_r(&t, &tmv);
    LocalTime lt;
    lt.year = tmv.tm_year + 1900;
    lt.month = tmv.tm_mon + 1;
    lt.day = tmv.tm_mday;
    lt.hour = tmv.tm_hour;
    lt.minute = tmv.tm_min;
    lt.second = tmv.tm_sec;
    lt.weekday = tmv.tm_wday;
    lt.hundredths = static_cast<int>(ts.tv_nsec / 10000000);
    return lt;
}

int64_t now_seconds() { return static_cast<int64_t>(std::time(nullptr)); }

void set_clock_for_tests(std::function<LocalTime()> clock) { g_clock = std::move(clock); }

int64_t steady_ms() {
    if (g_steady) return g_steady();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void set_steady_clock_for_tests(std::function<int64_t()> clock) { g_steady = std::move(clock); }

void sleep_ms(int ms) {
    if (g_sleep) {
        g_sleep(ms);
        return;
    }
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void set_sleep_for_tests(std::function<void(int)> sleep) { g_sleep = std::move(sleep); }

void seed_random(unsigned seed) { g_seed = g_start_seed = seed; }

void restart_random() { g_seed = g_start_seed; }

int rand_next() {
    if (g_random) return g_random();
    // The same sequence on every host for a given seed, so solutions are reproducible.
    g_seed = g_seed * 1103515245u + 12345u;
    return static_cast<int>((g_seed / 65536u) % 32768u);
}

void set_random_for_tests(std::function<int()> source) { g_random = std::move(source); }

int64_t tick_count() { return g_ticks; }
void advance_ticks(int64_t n) { g_ticks += n; }
void set_tick_count(int64_t value) { g_ticks = value; }

namespace {
void (*g_message_pump)() = nullptr;
}

void set_message_pump(void (*pump)()) { g_message_pump = pump; }

void pump_waiting_messages() {
    if (g_message_pump) g_message_pump();
}

}  // namespace plat
