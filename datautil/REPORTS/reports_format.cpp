// Value formatting of the data reports: value codes "$N|W|D" resolved through var and written by
// width and decimals. Numbers are read and written without the host's locale, so a report looks
// the same on every machine.
#include "REPORTS/reports.h"

#include "REPORTS/rept_data.h"

#include <charconv>
#include <cmath>

namespace reports {

namespace {
bool read_int(const std::string& s, int& v) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto r = std::from_chars(b, e, v);
    return !s.empty() && r.ec == std::errc() && r.ptr == e;
}

// One real number in decimal notation, optionally signed, with an optional exponent, optionally
// surrounded by blanks.
bool read_number(const std::string& text, double& x) {
    size_t b = text.find_first_not_of(' ');
    if (b == std::string::npos) return false;
    size_t e = text.find_last_not_of(' ') + 1;
    std::string t = text.substr(b, e - b);
    bool negative = false;
    if (t[0] == '+' || t[0] == '-') {
        negative = t[0] == '-';
        t.erase(0, 1);
    }
    // from_chars would also take "inf" and "nan"; a report number starts with a digit or a point.
    if (t.empty() || !(std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '.')) return false;
    double v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return false;
    x = negative ? -v : v;
    return true;
}

std::string pad(std::string s, int width) {
    if (width > 0 && static_cast<int>(s.size()) < width) s.append(static_cast<size_t>(width) - s.size(), ' ');
    return s;
}

std::string fixed(double x, int decimals) {
    char buf[512];
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, std::max(decimals, 0));
    if (r.ec != std::errc()) return "0";
    return std::string(buf, r.ptr);
}

std::string general(double x) {
    std::string s = fixed(x, 10);
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

// One digit, the point and the decimals, E, the sign and at least two exponent digits.
std::string exponent(double x, int decimals) {
    char buf[512];
    auto r = decimals >= 0 ? std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, decimals)
                           : std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    std::string s(buf, r.ptr);
    for (char& c : s)
        if (c == 'e') c = 'E';
    return s;
}

bool reads_as_zero(const std::string& s) {
    double v = 1;
    return read_number(s, v) && v == 0;
}
}  // namespace

std::optional<std::string> variable_str(const std::string& piece) {
    if (piece.empty() || piece[0] != '$') return std::nullopt;
    // The parts between the bars, as cp splits them: a bar at the end adds no empty part.
    std::vector<std::string> parts;
    const std::string rest = piece.substr(1);
    size_t start = 0;
    while (start < rest.size()) {
        size_t at = rest.find('|', start);
        if (at == std::string::npos) at = rest.size();
        parts.push_back(rest.substr(start, at - start));
        start = at + 1;
    }
    int n = 0, w = 0, d = 0;
    if (parts.size() != 3 || !read_int(parts[0], n) || !read_int(parts[1], w) || !read_int(parts[2], d))
        return std::nullopt;
    auto text = var(n);
    if (!text) return std::nullopt;
    return format_variable(*text, w, d);
}

std::string format_variable(const std::string& value, int width, int decimals) {
    if (width == -1 && decimals == 0) return value;
    double x = 0;
    if (read_number(value, x)) return format_number(x, width, decimals);
    return value;
}

std::string format_number(double x, int width, int decimals) {
    if (x == 0) return pad(fixed(0.0, decimals), width);
    const double a = std::fabs(x);
    const bool in_range = a > 1e-6 && a < 1e7;
    if (decimals == -1 && in_range) {
        std::string g = pad(general(x), width);
        if (!reads_as_zero(g)) return put_in_commas(x, g);
    }
    if (in_range && decimals >= 0) {
        const std::string f = fixed(x, decimals);
        if (!reads_as_zero(f)) {
            const int widened = adjust_decimals(a, decimals);
            const std::string f2 = pad(fixed(x, widened), width);
            return put_in_commas(x, remove_tz(decimals, widened, f2));
        }
    }
    return exponent(x, decimals);
}

std::string put_in_commas(double x, const std::string& text) {
    if (std::fabs(x) < 1000) return text;
    return comma_loop(find_dec_loc(text) - 4, text);
}

int find_dec_loc(const std::string& text) {
    const size_t dot = text.find('.');
    if (dot != std::string::npos) return static_cast<int>(dot) + 1;
    for (size_t i = text.size(); i > 0; --i)
        if (std::isdigit(static_cast<unsigned char>(text[i - 1]))) return static_cast<int>(i) + 1;
    return static_cast<int>(text.size()) + 1;
}

std::string comma_loop(int n, const std::string& text) {
    std::string s = text;
    while (n > 0 && n <= static_cast<int>(s.size()) && std::isdigit(static_cast<unsigned char>(s[static_cast<size_t>(n) - 1]))) {
        s.insert(static_cast<size_t>(n), ",");
        n -= 3;
    }
    return s;
}

int adjust_decimals(double magnitude, int decimals) {
    if (magnitude > 0 && magnitude < 1) return decimals - static_cast<int>(std::trunc(std::log10(magnitude)));
    return decimals;
}

std::string remove_tz(int decimals, int widened, const std::string& text) {
    std::string s = text;
    for (int removed = 0; removed < widened - decimals && !s.empty() && s.back() == '0'; ++removed) s.pop_back();
    return s;
}

}  // namespace reports
