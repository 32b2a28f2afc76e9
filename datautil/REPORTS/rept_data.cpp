// Value lookup for the report templates.
#include "REPORTS/rept_data.h"

#include "data_desc.h"
#include "datahandling.h"
#include "filedt.h"
#include "rules_db.h"

#include <charconv>

namespace rept_data {

namespace {
std::optional<std::string> current_kind() {
    auto c = datahandling::store().current_data_type.first([](const datahandling::CurrentDataType&) { return true; });
    if (!c) return std::nullopt;
    return c->file_type;
}

// Splits at every separator; a trailing separator adds no empty part, the empty text none at all.
std::vector<std::string> split_parts(const std::string& text, char sep) {
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    size_t start = 0;
    while (true) {
        // Neighbouring separators keep an empty part between them: "a//b" gives "a", "" and "b".
        size_t at = text.find(sep, start);
        if (at == std::string::npos) {
            if (start < text.size()) parts.push_back(text.substr(start));
            break;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    return parts;
}

std::string without_leading_blanks(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

// "%g": six significant digits, trailing zeros dropped, whatever the host's locale.
std::string general(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    // to_chars writes no closing zero, so the text is built from the end pointer it returns.
    return std::string(buf, r.ptr);
}
}  // namespace

// The order matters: an empty value of these three controls becomes "NONE" before the general rule
// for empty values is reached. A code other than 0, 1 or 2 is returned unchanged.
std::string translate_valraw(const std::string& raw, int control_id) {
    if (raw.empty() && (control_id == 10015 || control_id == 10164 || control_id == 10251)) return "NONE";
    if (control_id == 10248 || control_id == 10161) {
        if (raw == "0") return "K";
        if (raw == "1") return "CV";
        if (raw == "2") return "L/D";
    }
    if (raw.empty()) {
        auto kind = current_kind();
        static const std::string named = "PFMCDSTW";
        // Only a kind of exactly one listed letter gets this text; for other kinds an empty value
        // stays empty.
        if (kind && kind->size() == 1 && named.find((*kind)[0]) != std::string::npos) return "Not Specified";
    }
    return raw;
}

// position is the item number of the first value, so with the default 1 item 3 is values[2]. Both
// lists are walked in step and the shorter one ends the search.
std::optional<std::string> get_data_value(int n, const std::vector<std::string>& values,
                                          const std::vector<int>& fields, int position) {
    for (size_t i = 0; i < values.size() && i < fields.size(); ++i, ++position)
        if (position == n) return translate_valraw(values[i], fields[i]);
    return std::nullopt;
}

static std::string format_file_name(const std::string& path) {
    const size_t slash = path.rfind('\\');
    const size_t dot = path.rfind('.');
    // A dot before the last backslash belongs to a folder, so "C:\a.b\file" has no extension and
    // is left alone.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    if (dot > 0 && path[dot - 1] == '.') return path;  // ".." is no extension
    std::string ext = path.substr(dot);
    for (char& c : ext)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return path.substr(0, dot) + ext;
}

// A file outside the drives, which the utility names "/\tmp\x.pmp", is printed as the system
// names it ("/tmp/x.PMP").
std::string format_file(const std::string& path) {
    // The extension is handled while the backslashes still stand, since format_file_name knows no
    // other separator; done later, a dot in a folder name could pass for the extension.
    std::string out = format_file_name(path);
    if (out.size() < 2 || out[0] != '/' || out[1] != '\\') return out;
    out.erase(0, 1);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

// " 3/ 7/1998" becomes "3/7/1998"; a text without exactly three parts is returned as it came.
std::string format_date(const std::string& date) {
    auto parts = split_parts(date, '/');
    if (parts.size() != 3) return date;
    return without_leading_blanks(parts[0]) + "/" + without_leading_blanks(parts[1]) + "/" + parts[2];
}

std::string two_digits(const std::string& part) { return part.size() <= 1 ? "0" + part : part; }

// Blank padding turns into zeros: " 9: 5:30" becomes "09:05:30".
std::string format_time(const std::string& time) {
    auto parts = split_parts(time, ':');
    if (parts.size() != 3) return time;
    std::string out;
    for (size_t i = 0; i < 3; ++i) {
        if (i) out += ":";
        out += two_digits(without_leading_blanks(parts[i]));
    }
    return out;
}

}  // namespace rept_data

// The kind, its values and its field list are fetched before n is looked at, so if one is lacking
// even the file name and date items give nothing.
std::optional<std::string> var(int n) {
    using namespace rept_data;
    auto kind = current_kind();
    if (!kind) return std::nullopt;
    datahandling::Texts values;
    if (!datahandling::basic_data(*kind, values)) return std::nullopt;
    std::vector<int> fields;
    if (!data_desc::table_fields(*kind, fields)) return std::nullopt;

    if (n == 0) {
        std::string path;
        if (datahandling::workingfile_of(*kind, path)) return format_file(path);
        return std::string("New Data File");
    }
    if (n == 1000) {
        auto dt = filedt::filedatetime();
        if (dt) return format_date(dt->date) + " " + format_time(dt->time);
        // A lacking save date gives an empty text, not the absent result that marks an unknown
        // item.
        return std::string();
    }
    // Items 901 to 998 read the numbered facts 1 to 98, so 905 asks for fact 5; a missing one
    // prints as "905 Invalid".
    if (n > 900 && n < 999) {
        auto v = rules_db::fact_r(n - 900);
        if (v) return general(*v);
        return std::to_string(n) + " Invalid";
    }
    if (n == 1001) {
        auto b = rules_db::fact("BASEUNIT");
        return b ? *b : std::string("Not Specified");
    }
    // Zero was answered above, so this catches negative numbers; a number past the lists gives
    // nothing instead.
    if (n < 1) return std::string("Invalid");
    return get_data_value(n, values, fields);
}
