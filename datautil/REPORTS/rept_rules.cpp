// The rule tables of the report templates.
#include "REPORTS/rept_rules.h"

#include "CORE/gen_util.h"
#include "REPORTS/rept_data.h"

#include <array>

namespace rept_defs {

namespace {
// Compared as exact text, so a change in case or spacing would make such values count as given.
const std::string kNotSpecified = "Not Specified";
// Wildcard for UnitRow::item; it must stay outside the range of real item numbers.
constexpr int kAny = -1;

enum class Test { none, not_specified, english, metric };

// Order matters, as the first fitting row wins: rows for one item must stand before the kAny row
// of the same kind, and an english row before the none row it is paired with.
struct UnitRow {
    const char* kinds;  // the kind letters the row serves; "" serves every kind
    int item;
    Test test;
    const char* unit;
    bool italic;
};

// Units that follow the file's unit type. Pump, size- and parameter-dependent rows test only
// for "English"; the flow-dependent rows name both systems, so any other text gets no unit.
constexpr std::array<UnitRow, 33> kUnitsMorE{{
    {"DSTW", kAny, Test::not_specified, "", true},
    {"D", 8, Test::english, " inches", false},
    {"D", 8, Test::none, " cm", false},
    {"D", 9, Test::english, " ft", false},
    {"D", 9, Test::none, " cm", false},
    {"D", 10, Test::english, " gpm", false},
    {"D", 10, Test::none, " m3/hr", false},
    {"D", 100, Test::english, " cfm", false},  // flow range of a blower or compressor
    {"D", 100, Test::none, " m3/hr", false},
    {"D", 12, Test::english, " gpm", false},
    {"D", 12, Test::none, " m3/hr", false},
    {"D", 13, Test::english, " psia", false},
    {"D", 13, Test::none, " bar", false},
    {"S", 7, Test::english, " ft", false},
    {"S", kAny, Test::english, " inches", false},
    {"S", kAny, Test::none, " cm", false},
    {"T", 7, Test::english, " inches", false},
    {"T", 8, Test::english, " inches", false},
    {"T", 9, Test::english, " ft", false},
    {"T", kAny, Test::none, " cm", false},
    {"W", 6, Test::english, " inches", false},
    {"W", 7, Test::english, " inches", false},
    {"W", 8, Test::english, " ft", false},
    {"W", 9, Test::english, " gpm", false},
    {"W", 10, Test::english, " gpm", false},
    {"W", 12, Test::english, " lbm/ft3", false},
    {"W", 6, Test::metric, " cm", false},
    {"W", 7, Test::metric, " cm", false},
    {"W", 8, Test::metric, " cm", false},
    {"W", 9, Test::metric, " m3/hr", false},
    {"W", 10, Test::metric, " m3/hr", false},
    {"W", 12, Test::metric, " gm/cc", false},
    {"", kAny, Test::none, "", false},
}};

// The length test keeps an empty kind from being indexed and a longer one such as "ST" from
// passing on its first letter alone.
bool kind_in(const char* kinds, const std::string& kind) {
    if (*kinds == '\0') return true;
    return kind.size() == 1 && std::string(kinds).find(kind[0]) != std::string::npos;
}

// All three conditions must hold: kind, item and test. For "S", item 8, value "2.5" and "English",
// the not_specified row fails on the value and the item 7 row on the item, so the " inches" row is
// the first to fit.
bool fits(const UnitRow& r, const std::string& kind, int item, const std::string& value, const std::string& unit_type) {
    if (!kind_in(r.kinds, kind)) return false;
    if (r.item != kAny && r.item != item) return false;
    switch (r.test) {
        case Test::none: return true;
        case Test::not_specified: return value == kNotSpecified;
        case Test::english: return unit_type == "English";
        case Test::metric: return unit_type == "Metric";
    }
    // Reached only if test holds a value outside the enumeration; the switch has no default, so a
    // compiler can warn when a new enumerator is not handled.
    return false;
}

std::vector<int> style_of(const UnitRow& r) { return r.italic ? std::vector<int>{2} : std::vector<int>{}; }

// The headers run across the columns line by line: four texts are two lines of two columns, while
// the two texts of "T" with "K" are a single line.
struct HeaderRow {
    const char* kind;
    const char* kind_text;
    bool english_only;  // false: any unit type that no earlier row took
    std::vector<std::string> headers;
};

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const std::vector<HeaderRow>& header_rows() {
    static const std::vector<HeaderRow> rows = {
        {"D", "Centrifugal", true, {"Flow", "Head", "(gpm)", "(ft)"}},
        {"D", "Centrifugal", false, {"Flow", "Head", "(m3/hr)", "(meters)"}},
        {"D", "Blower/Compressor", true, {"Flow", "Head", "(cfm)", "(psi)"}},
        // Without this row a metric blower's report would leave out its data points.
        {"D", "Blower/Compressor", false, {"Flow", "Head", "(m3/hr)", "(bar)"}},
        {"S", "CV", true, {"Size", "Cv", "(in)", "(gpm/psi)"}},
        {"S", "CV", false, {"Size", "Cv", "(cm)", "(m3/hr/bar)"}},
        {"S", "K", true, {"Size", "", "(in)", "K"}},
        {"S", "K", false, {"Size", "", "(cm)", "K"}},
        {"S", "L/D", true, {"Size", "L/D", "(in)", "(diameters)"}},
        {"S", "L/D", false, {"Size", "L/D", "(cm)", "(diameters)"}},
        {"T", "CV", true, {"", "Cv", "Parameter", "(gpm/psi)"}},
        {"T", "CV", false, {"", "Cv", "Parameter", "(m3/hr/bar)"}},
        {"T", "K", true, {"Parameter", "K"}},
        {"T", "K", false, {"Parameter", "K"}},
        {"T", "L/D", true, {"", "L/D", "Parameter", "(diameters)"}},
        {"T", "L/D", false, {"", "L/D", "Parameter", "(diameters)"}},
        {"W", "", true, {"FLOW", "DP", "(gpm)", "(psid)"}},
        {"W", "", false, {"FLOW", "DP", "(m3/hr)", "(bars)"}},
    };
    return rows;
}

// Has no kind letter: the kind text alone selects the labels, so one text cannot have different
// labels in two kinds of report.
struct LabelRow {
    const char* kind_text;
    bool english_only;
    EqLabels labels;
};

// Each English row must stand before its general partner, which would otherwise take English files
// as well. Units carry their own leading blank because they are appended directly to the printed
// text; "K" has no value unit and so leaves no stray blank.
const std::vector<LabelRow>& label_rows() {
    static const std::vector<LabelRow> rows = {
        {"Centrifugal", true, {"TDH", " Ft of fluid", " gpm"}},
        {"Centrifugal", false, {"TDH", " Meters of fluid", " m3/hr"}},
        {"Blower/Compressor", true, {"DP", " psid", " cfm"}},
        {"Blower/Compressor", false, {"DP", " bar", " m3/hr"}},
        {"CV", true, {"Cv", " gpm/psi", " inches"}},
        {"CV", false, {"Cv", " m3/hr/bar", " cm"}},
        {"K", true, {"K", "", " inches"}},
        {"K", false, {"K", "", " cm"}},
        {"L/D", true, {"L/D", " diameters", " inches"}},
        {"L/D", false, {"L/D", " diameters", " cm"}},
    };
    return rows;
}

// Returns whether the text could be read; callers use value only after a true result.
bool number(const std::string& text, double& value) { return str_to_real(text, value); }
}  // namespace

// The last table row fits every call, so the loop finds an answer as long as that row stays last.
// A "W" file whose unit type is neither "English" nor "Metric" ends there, with no unit and plain
// style.
UnitAndStyle no_units_m_or_e(const std::string& kind, int item, const std::string& value,
                             const std::string& unit_type) {
    for (const auto& r : kUnitsMorE)
        if (fits(r, kind, item, value, unit_type)) return {r.unit, style_of(r)};
    return {};
}

// Rows of another style are passed over and do not end the search. For "S", item 8, "Not
// Specified", "English" and an empty style, the italic row is skipped and " inches" is returned;
// with style {2} and a value of "4" nothing fits.
std::optional<std::string> no_units_m_or_e(const std::string& kind, int item, const std::string& value,
                                           const std::string& unit_type, const std::vector<int>& style) {
    for (const auto& r : kUnitsMorE)
        if (style_of(r) == style && fits(r, kind, item, value, unit_type)) return std::string(r.unit);
    return std::nullopt;
}

// An empty unit gives an empty exponent, which is an answer, unlike nullopt. That test comes
// first, so item 4 of kind "P" without a unit gets no "3".
std::optional<std::string> expon(const std::string& kind, int item, const std::string& unit) {
    if (unit.empty()) return std::string();
    if (kind == "P" && item == 4) return std::string("3");
    return std::nullopt;
}

UnitAndStyle get_yn(const std::string& equation, const std::string& flag) {
    if (equation == "B31.1") return {flag, {}};
    return {"Not Applicable", {2}};
}

// An empty upper header is still an answer: it leaves the first header line of that column blank.
// Only nullopt makes the calling table row drop out.
std::optional<std::pair<std::string, std::string>> pick_hdr(const std::string& equation) {
    if (equation == "B31.1" || equation == "B31.3 Low Pressure") return std::pair<std::string, std::string>{"", "Y Coeff"};
    if (equation == "Plastic") return std::pair<std::string, std::string>{"Temp. Corr.", "Factor"};
    return std::nullopt;
}

// Identical texts leave early, before any parsing. "1.50" and "1.5" differ as text but both read
// as 1.5, so they are not different; "4" and "4.5" are. If either text is not a number, the
// difference in text decides.
bool not_same(const std::string& a, const std::string& b) {
    if (a == b) return false;
    if (a == kNotSpecified || b == kNotSpecified) return false;
    double x = 0, y = 0;
    if (number(a, x) && number(b, y)) return x != y;
    return true;
}

bool elev_not_zero(const std::string& elevation) {
    if (elevation == kNotSpecified) return false;
    // Starts at a value other than 0, and is compared only when the text was read as a number.
    // Text that is neither a number nor "Not Specified" therefore counts as an elevation change.
    double v = 1;
    if (elevation == "0" || (number(elevation, v) && v == 0.0)) return false;
    return true;
}

// The forward value is left unnamed because it has no influence: a forward kind of "CV" is enough
// for false. The reverse value matters only for a reverse kind of "CV": with "12" the result is
// false, with unreadable text true.
bool neither_is_cv(const std::string& forward_kind, const std::string&, const std::string& reverse_kind,
                   const std::string& reverse_value) {
    if (forward_kind == "CV") return false;
    if (reverse_kind != "CV") return true;
    double v = 0;
    // A number followed by blanks only; blanks before it are allowed too.
    return !number(reverse_value, v);
}

// Uses items 3 and 4 as the two sizes, 5 as the elevation, 6 and 7 as kind and value of one
// direction, 8 and 9 of the other. An item that var does not supply makes its part false, so
// incomplete records do not trigger the condition.
bool cv_and_elev() {
    // A direction counts when its kind is "CV" and its value is given; items are read as needed.
    auto direction = [](int kind_item, int value_item) {
        auto kind = var(kind_item);
        if (!kind || *kind != "CV") return false;
        auto value = var(value_item);
        return value && *value != kNotSpecified;
    };
    auto sizes_differ = [] {
        auto in = var(3);
        if (!in) return false;
        auto out = var(4);
        return out && not_same(*in, *out);
    };
    auto elevation = [] {
        auto e = var(5);
        return e && elev_not_zero(*e);
    };
    // Sizes are tried for both directions before elevation. The short circuit means that sizes and
    // elevation are read only once a direction counts; with items 6 "CV", 7 "12", 3 "2" and 4 "3"
    // the first line already answers.
    if (direction(6, 7) && sizes_differ()) return true;
    if (direction(8, 9) && sizes_differ()) return true;
    if (direction(6, 7) && elevation()) return true;
    if (direction(8, 9) && elevation()) return true;
    return false;
}

// Both texts must match exactly. "S", "L/D", "Metric" passes over the English row and takes the
// next one, giving Size, L/D, (cm), (diameters). An unknown kind text finds no row, and the caller
// then leaves out the whole table.
std::optional<std::vector<std::string>> table_headers(const std::string& kind, const std::string& kind_text,
                                                      const std::string& unit_type) {
    for (const auto& r : header_rows())
        if (kind == r.kind && kind_text == r.kind_text && (!r.english_only || unit_type == "English"))
            return r.headers;
    return std::nullopt;
}

// Same search as table_headers but without the kind. "CV" with "English" gives the label "Cv",
// which the equation rows print before the equals sign, and " inches" for the diameter and the
// valid range.
std::optional<EqLabels> eq_labels(const std::string& kind_text, const std::string& unit_type) {
    for (const auto& r : label_rows())
        if (kind_text == r.kind_text && (!r.english_only || unit_type == "English")) return r.labels;
    return std::nullopt;
}

}  // namespace rept_defs
