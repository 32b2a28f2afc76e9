// Number-text helpers of the reports.
#include "shell/report_text.h"

#include "fluids/value_format.h"
#include "model/branch.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>

void trim_right(std::string& text) {
    size_t n = text.size();
    while (n > 0 && text[n - 1] == ' ') --n;
    text.resize(n);
}

void trim_left(std::string& text) { trim_left_blanks(text); }

int pump_or_regulator_kind(const BRANCH* record) {
    if (!record) return 0;
    for (const BRANCH* r = record->next; r && r->kind != 0 && r->kind != 10; r = r->next) {
        if (r->kind == 1200 || r->kind == 9996) return r->sub_kind == 1210 ? 1 : 2;
        if (r->kind == 1300 && r->opening > 0.0) return 1;
    }
    return 0;
}

std::string format_text(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<size_t>(n));
    }
    va_end(args);
    return out;
}
