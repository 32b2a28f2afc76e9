// Description texts without the C library's format parser. std::to_chars with a precision writes
// the digits printf writes (the exact decimal value of the double, rounded to the nearest, halves
// to even), the sign of a negative zero and of NaN included.
#include "calc/text_format.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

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

// The common case without the library's general conversion: a double is m * 2^e exactly, so
// v * 10^precision is m * 10^precision * 2^e, worked out in 128-bit integers and rounded to the
// nearest with halves to even on its exact remainder, as printf rounds. False where the figure
// would not fit (huge or tiny values, long precisions, NaN and infinities): the caller converts
// those the general way.
bool append_fixed_exact(std::string& out, double v, int precision) {
    static constexpr uint64_t kPow10[] = {1,      10,      100,      1000,      10000,
                                          100000, 1000000, 10000000, 100000000, 1000000000};
    if (precision < 0 || precision > 9 || !std::isfinite(v)) return false;
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
    int exponent = -1074;
    if (biased != 0) {
        mantissa |= uint64_t{1} << 52;
        exponent = biased - 1075;
    }
    using u128 = unsigned __int128;
    const u128 product = static_cast<u128>(mantissa) * kPow10[precision];   // below 2^83
    u128 units;
    if (exponent >= 0) {
        if (exponent > 40) return false;
        units = product << exponent;
    } else {
        const int shift = -exponent;
        if (shift > 120) return false;
        units = product >> shift;
        const u128 rest = product - (units << shift);
        const u128 half = u128{1} << (shift - 1);
        if (rest > half || (rest == half && (units & 1) != 0)) ++units;
    }
    if ((units >> 64) != 0) return false;
    uint64_t q = static_cast<uint64_t>(units);
    char buf[40];
    char* const end = buf + sizeof buf;
    char* p = end;
    for (int i = 0; i < precision; ++i) {
        *--p = static_cast<char>('0' + q % 10);
        q /= 10;
    }
    if (precision > 0) *--p = '.';
    do {
        *--p = static_cast<char>('0' + q % 10);
        q /= 10;
    } while (q != 0);
    if (negative) *--p = '-';
    out.append(p, end);
    return true;
}

// The figures of the descriptions come back with every description of the same component (its
// length, its diameter): the last texts are kept under the exact value (its bits) and precision.
struct KeptFigure {
    uint64_t bits = 0;
    int8_t precision = -1;   // -1: empty
    uint8_t length = 0;
    char text[22] = {};
};
constexpr int kKeptFigures = 64;
KeptFigure kept_figures[kKeptFigures];

}  // namespace

void append_fixed(std::string& out, double v, int precision) {
    if (precision >= 0 && precision <= 9) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        KeptFigure& kept =
            kept_figures[(bits ^ (bits >> 21) ^ (bits >> 43) ^ static_cast<uint64_t>(precision)) % kKeptFigures];
        if (kept.precision == precision && kept.bits == bits) {
            out.append(kept.text, kept.length);
            return;
        }
        const size_t start = out.size();
        if (append_fixed_exact(out, v, precision)) {
            const size_t n = out.size() - start;
            if (n <= sizeof kept.text) {
                kept.bits = bits;
                kept.precision = static_cast<int8_t>(precision);
                kept.length = static_cast<uint8_t>(n);
                std::memcpy(kept.text, out.data() + start, n);
            }
            return;
        }
    } else if (append_fixed_exact(out, v, precision)) {
        return;
    }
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
