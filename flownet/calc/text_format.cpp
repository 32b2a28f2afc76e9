// Description texts without the C library's format parser. std::to_chars with a precision writes
// the digits printf writes (the exact decimal value of the double, rounded to the nearest, halves
// to even), the sign of a negative zero and of NaN included.
#include "calc/text_format.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>

namespace {

// snprintf into the 512-byte buffer the descriptions always used.
constexpr size_t kLimit = 511;
constexpr int kMaxPrecision = 100;

// Whether every conversion of fmt is one made here exactly as printf makes it: %%, %s, %d and
// %f with an optional precision. The flags '-' and '0' change nothing without a width.
bool plain_format(const char* fmt) {
    for (const char* p = fmt; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p == '-' || *p == '0') ++p;
        if (*p == '.') {
            ++p;
            int precision = 0;
            if (*p < '0' || *p > '9') return false;
            while (*p >= '0' && *p <= '9') precision = precision * 10 + (*p++ - '0');
            if (*p != 'f' || precision > kMaxPrecision) return false;
            continue;
        }
        if (*p != 's' && *p != 'd' && *p != 'f') return false;
    }
    return true;
}

}  // namespace

void append_fixed(std::string& out, double v, int precision) {
    char buf[512];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, precision);
    if (r.ec == std::errc()) {
        out.append(buf, r.ptr);
        return;
    }
    std::snprintf(buf, sizeof buf, "%.*f", precision, v);
    out += buf;
}

std::string describe_format(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    if (!plain_format(fmt)) {
        char buf[kLimit + 1];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        std::vsnprintf(buf, sizeof buf, fmt, ap);
#pragma GCC diagnostic pop
        va_end(ap);
        return buf;
    }
    std::string out;
    for (const char* p = fmt; *p; ++p) {
        if (*p != '%') {
            const char* literal = p;
            while (p[1] && p[1] != '%') ++p;
            out.append(literal, p + 1);
            continue;
        }
        ++p;
        if (*p == '%') {
            out += '%';
            continue;
        }
        while (*p == '-' || *p == '0') ++p;
        int precision = 6;
        if (*p == '.') {
            precision = 0;
            ++p;
            while (*p >= '0' && *p <= '9') precision = precision * 10 + (*p++ - '0');
        }
        switch (*p) {
        case 's': {
            const char* s = va_arg(ap, const char*);
            out += s ? s : "(null)";
            break;
        }
        case 'd': {
            char buf[16];
            const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, va_arg(ap, int));
            out.append(buf, r.ptr);
            break;
        }
        default:
            append_fixed(out, va_arg(ap, double), precision);
            break;
        }
    }
    va_end(ap);
    if (out.size() > kLimit) out.resize(kLimit);
    return out;
}
