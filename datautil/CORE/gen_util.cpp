// List and text helpers.
#include "CORE/gen_util.h"

#include "platform/winpath.h"

#include <cctype>
#include <charconv>
#include <cstdlib>

// On failure position keeps its old value, so callers must test the result first. Of duplicates
// the first wins: "B" in {"A", "B", "B"} gives 2.
bool member_s(const std::string& text, const std::vector<std::string>& list, int& position) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == text) {
            position = static_cast<int>(i) + 1;
            return true;
        }
    return false;
}

bool member_s(const std::vector<std::string>& list, int position, std::string& element) {
    // The test for values below 1 comes first, so a negative position never reaches the cast to
    // size_t, where it would turn into a huge number.
    if (position < 1 || static_cast<size_t>(position) > list.size()) return false;
    element = list[static_cast<size_t>(position) - 1];
    return true;
}

int min_i(int a, int b) { return b < a ? b : a; }

// An empty list leaves minimum unwritten. A NaN in first place stays the result, since no
// comparison with it is true; a NaN further on is passed over.
bool min_r(const std::vector<double>& list, double& minimum) {
    if (list.empty()) return false;
    double m = list[0];
    for (double v : list)
        if (v < m) m = v;
    minimum = m;
    return true;
}

bool max_r(const std::vector<double>& list, double& maximum) {
    if (list.empty()) return false;
    double m = list[0];
    for (double v : list)
        if (v > m) m = v;
    maximum = m;
    return true;
}

std::vector<double> modify_2d_list(const std::vector<double>& rows) {
    std::vector<double> out;
    // The bound i + 1 < size both drops an unpaired last value and copes with an empty list, where
    // size - 1 would wrap around. The rows 2, 3, 5 give 2, 12.
    for (size_t i = 0; i + 1 < rows.size(); i += 2) {
        double x = rows[i];
        out.push_back(x);
        out.push_back((x * x) * rows[i + 1]);
    }
    return out;
}

std::vector<std::string> qrev_s(const std::vector<std::string>& list) {
    return std::vector<std::string>(list.rbegin(), list.rend());
}

std::vector<std::string> qrev_s_sp(const std::vector<std::string>& list) {
    std::vector<std::string> out;
    for (auto it = list.rbegin(); it != list.rend(); ++it) out.push_back(" " + *it);
    return out;
}

std::vector<std::string> s_merge(const std::vector<std::string>& first, const std::vector<std::string>& second) {
    std::vector<std::string> out = first;
    out.insert(out.end(), second.begin(), second.end());
    return out;
}

// Only the blank character counts, not tabs. "  AB" with count0 3 returns "AB" and sets count to
// 5; a text of blanks alone returns an empty text.
std::string remove_leading_blanks(const std::string& text, int count0, int& count) {
    size_t n = 0;
    while (n < text.size() && text[n] == ' ') ++n;
    count = count0 + static_cast<int>(n);
    return text.substr(n);
}

std::string remove_trailing_blanks(const std::string& text) {
    size_t n = text.size();
    while (n > 0 && text[n - 1] == ' ') --n;
    return text.substr(0, n);
}

std::string remove_trailing_slashes(const std::string& path) {
    size_t n = path.size();
    while (n > 0 && path[n - 1] == '\\') --n;
    return path.substr(0, n);
}

std::vector<std::string> cp(const std::string& text, const std::string& separator) {
    std::vector<std::string> pieces;
    if (text.empty()) return pieces;
    // An empty separator is found at position 0 and cuts nothing off, so the loop below would
    // never end; the text is returned whole instead.
    if (separator.empty()) return {text};
    std::string rest = text;
    while (!rest.empty()) {
        const size_t at = rest.find(separator);
        // Tested on every pass against what is left, so "1,2," gives "1", "2" and an empty piece.
        // With another separator "1/2/" gives just "1" and "2", because the loop stops once the
        // rest is empty.
        if (separator == "," && at != std::string::npos && at + 1 == rest.size()) {
            pieces.push_back(rest.substr(0, at));
            pieces.push_back("");
            return pieces;
        }
        if (at == std::string::npos) {
            pieces.push_back(rest);
            return pieces;
        }
        pieces.push_back(rest.substr(0, at));
        rest = rest.substr(at + separator.size());
    }
    return pieces;
}

// "1.0" and " 1" are equal because both read as the number 1. When either text is no number the
// comparison is exact, so "A" and "A " differ.
bool do_comp(const std::string& a, const std::string& b) {
    double x = 0.0, y = 0.0;
    if (str_to_real(a, x) && str_to_real(b, y)) return x == y;
    return a == b;
}

// Order matters, and the first unequal pair decides. Two empty lists compare equal and give 1.
int compare_SL(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.size() != b.size()) return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (!do_comp(a[i], b[i])) return 0;
    return 1;
}

int compare_SLL(const std::vector<std::vector<std::string>>& a, const std::vector<std::vector<std::string>>& b) {
    if (a.size() != b.size()) return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (compare_SL(a[i], b[i]) != 1) return 0;
    return 1;
}

// The steps run at least once and there is no limit on the tries, so steps that can never return
// true keep the caller here.
void repeat(const std::function<bool()>& steps) {
    while (!steps()) {
    }
}

std::string upper_case(std::string text) {
    // The cast to unsigned char is required: std::toupper is undefined for a negative char, which
    // a byte above 127 can be.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

namespace {
// Scanners over text from position i: each moves i past what it accepts.
void skip_blanks(const std::string& text, size_t& i) {
    while (i < text.size() && text[i] == ' ') ++i;
}
// Passes one sign at most, so "--5" stops at the second sign and fails for want of digits.
void skip_sign(const std::string& text, size_t& i) {
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
}
// The number of digits passed.
size_t skip_digits(const std::string& text, size_t& i) {
    size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    return digits;
}
}  // namespace

// Scans the whole text first and converts only the span from start to end; value is written on
// success alone. For " -1.5E2 " start is 1, end is 7 and the result is -150.
bool str_to_real(const std::string& text, double& value) {
    size_t i = 0;
    const size_t n = text.size();
    skip_blanks(text, i);
    size_t start = i;
    skip_sign(text, i);
    size_t digits = skip_digits(text, i);
    if (i < n && text[i] == '.') {
        ++i;
        digits += skip_digits(text, i);
    }
    // Digits before and after the point are counted together, so ".5" and "5." pass this test
    // while "." and "-" do not.
    if (digits == 0) return false;
    size_t end = i;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        // The exponent is scanned with its own index j, so end can stay before the "E" when no
        // digits follow, while i still moves past it. For "5E+" the converted span is "5" and the
        // tail check still succeeds.
        size_t j = i + 1;
        skip_sign(text, j);
        // An exponent without digits counts as 0 ("5E" is 5), as the editors' validation reads it.
        if (skip_digits(text, j) > 0) end = j;
        i = j;
    }
    skip_blanks(text, i);
    // Anything left after the trailing blanks, as in "12 3" or "12A", rejects the text.
    if (i != n) return false;
    // from_chars reads the C notation whatever the process locale; it takes no '+'.
    if (text[start] == '+') ++start;
    double v = 0.0;
    auto res = std::from_chars(text.data() + start, text.data() + end, v);
    // A magnitude no double holds is no number either: it would be stored as infinity.
    if (res.ec != std::errc() || res.ptr != text.data() + end) return false;
    value = v;
    return true;
}

bool str_to_int(const std::string& text, long& value) {
    size_t i = 0;
    skip_blanks(text, i);
    const size_t start = i;
    skip_sign(text, i);
    const size_t digits = skip_digits(text, i);
    // Nine digits give at most 999999999, which fits even a 32-bit long, so the strtol below
    // cannot overflow. Leading zeros count too: "0000000001" is refused.
    if (digits == 0 || digits > 9) return false;
    const size_t end = i;
    skip_blanks(text, i);
    if (i != text.size()) return false;
    value = std::strtol(text.substr(start, end - start).c_str(), nullptr, 10);
    return true;
}

bool valid_date(const std::string& date) {
    const std::vector<std::string> parts = cp(date, "/");
    if (parts.size() != 3) return false;
    long month = 0, day = 0, year = 0;
    if (!str_to_int(parts[0], month) || !str_to_int(parts[1], day) || !str_to_int(parts[2], year)) return false;
    // The month must be checked before it indexes kDays below.
    if (month < 1 || month > 12 || year <= 1990) return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Divisible by 4 but not by 100, or divisible by 400: 2/29/2000 is accepted, 2/29/2100 is not.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    long last = kDays[month - 1] + ((month == 2 && leap) ? 1 : 0);
    return day >= 1 && day <= last;
}

// The host's root stands where a drive stands in a Windows path, so that the folder rules, which
// cut paths at backslashes, work on it, and the platform's path mapping reads it as the host
// folder it is.
std::string utility_path_text(const std::string& host_or_win) {
    if (host_or_win.empty() || host_or_win[0] != '/') return host_or_win;
    std::string out = "/";
    // "/opt/pvn/" becomes "/\opt\pvn\": each "/" after the root turns into a backslash, and runs
    // of separators shrink to one. A text already in this form comes out unchanged, so converting
    // twice does no harm.
    for (char c : host_or_win.substr(1)) {
        const char sep = c == '/' ? '\\' : c;
        if (sep == '\\' && !out.empty() && out.back() == '\\') continue;   // one separator between parts
        // Puts the backslash between the root and the first part when the input had none there;
        // without it the first part would stick to "/".
        if (out == "/" && sep != '\\') out += '\\';
        out += sep;
    }
    return out;
}

std::string shown_path(const std::string& path) {
    if (path.empty() || path[0] != '/') return path;
    return plat::to_host_path(path);
}
