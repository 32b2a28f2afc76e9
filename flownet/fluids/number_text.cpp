// Number-text helpers of the value entry, the messages and the reports.
#include "fluids/number_text.h"

#include "fluids/value_format.h"

#include <cctype>

void tidy_number_text(std::string& text, int keep_exponent) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (text.empty() || text.find('.') == std::string::npos) return;
    const bool exponent = text.find("E+") != std::string::npos || text.find("E-") != std::string::npos;
    if (!(keep_exponent != 0 && exponent))
        while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
}

void group_thousands(std::string& text) { group_thousand_digits(text); }

std::string& strip_number_separators(std::string& text) {
    std::string out;
    bool point_seen = false;
    for (char c : text) {
        if (c == ',') continue;
        if (c == '.') {
            if (point_seen) continue;
            point_seen = true;
        }
        out += c;
    }
    text = out;
    return text;
}
