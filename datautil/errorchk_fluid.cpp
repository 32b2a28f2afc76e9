// The rules of a fluid before it is saved: its basic record (identity, the data a gas needs, the
// density and viscosity equations, the two "Warning!" questions about data the file will not
// keep) and its table of data points (a way to get density and viscosity, the temperatures of the
// rows, values running in one direction per column).
#include "errorchk.h"
#include "errorchk_fluid.h"

#include <initializer_list>

namespace errorchk {

namespace {

// The basic record's fields by their 1-based position in the fluid dialog's order.
enum Field {
    kClass = 1, kName = 2, kType = 3, kMolecularWeight = 4, kSpecificHeatRatio = 5, kCriticalTemperature = 6,
    kCriticalPressure = 7, kSutherland = 8, kReferenceTemperature = 9, kReferenceViscosity = 10,
    kDensityMinT = 12, kDensityMaxT = 13, kDensityA = 14, kDensityG = 20,
    kViscosityMinT = 22, kViscosityMaxT = 23, kViscosityA = 24, kViscosityG = 30,
};

const char* const kCompressible = "Compressible";
const char* const kIncompressible = "Incompressible";

// A field the record does not reach reads as blank.
const std::string& at(const Texts& basic, int position) {
    static const std::string blank;
    return position >= 1 && size_t(position) <= basic.size() ? basic[size_t(position) - 1] : blank;
}

bool all_blank(const Texts& basic, int first, int last) {
    for (int p = first; p <= last; ++p)
        if (!at(basic, p).empty()) return false;
    return true;
}

bool holds(const Texts& basic, int count) { return basic.size() >= size_t(count); }

// ---- the basic record ----

void identity(const Texts& basic) {
    notblank(at(basic, kClass), "Fluid Class Cannot Be Blank.");
    notblank(at(basic, kName), "Fluid Name Cannot Be Blank.");
    notblank(at(basic, kType), "Fluid Type Cannot Be Blank.");
}

void gas_data(const Texts& basic) {
    const std::string& mw = at(basic, kMolecularWeight);
    notblank(mw, "Molecular Weight Required For Compressible Fluid.");
    validnumber(mw, "Molecular Weight Must Be A Valid Number.");
    // PVN4 divides by the molecular weight in every gas property, so a number that is not
    // positive is refused as well. The plain reading: a number out of range has had its message.
    double weight = 0.0;
    bool out_of_range = false;
    if (!mw.empty() && read_number(mw, weight, out_of_range) && !(weight > 0.0))
        add_msg("Molecular Weight Must Be A Valid Number Greater Than 0.");
    tgreaterthan0(at(basic, kCriticalTemperature),
                  "Critical Temperature Must Be A Valid Number And Greater Than Absolute 0.");
    tgreaterthan0(at(basic, kReferenceTemperature),
                  "Reference Temperature Must Be A Valid Number And Greater Than Absolute 0.");
    pgreaterthan0(at(basic, kCriticalPressure), "Critical Pressure Must Be A Valid Number And Greater Than 0.");
    notblank(at(basic, kSpecificHeatRatio), "Specific Heat Ratio Required For Compressible Fluid.");
    withinlimits(at(basic, kSpecificHeatRatio), 1.0, 1000000.0, "Specific Heat Must Be A Valid Number Greater Than 1.");
    validnumber(at(basic, kSutherland), "Sutherlands Constant Must Be A Valid Number.");
    validnumber(at(basic, kReferenceViscosity), "Reference Viscosity Must Be A Valid Number.");
}

// Temperatures of an equation given without any of its coefficients.
void temperatures_without_coefficients(const Texts& basic, int min_t, int first_coef, const std::string& message) {
    if (all_blank(basic, first_coef, first_coef + 6) &&
        (!at(basic, min_t).empty() || !at(basic, min_t + 1).empty()))
        add_msg(message);
}

// The coefficients of an equation must be numbers; when any is given, its temperature pair is
// tested and the marker keeps the pair from being tested again in this run.
void coefficients(const Texts& basic, int min_t, int first_coef, const std::string& coef_message,
                  const std::string& marker, const std::string& temperature_message) {
    add_msg(coef_message);
    for (int p = first_coef; p <= first_coef + 6; ++p)
        if (!str_realmod(at(basic, p))) return;
    remove_msg(coef_message);
    if (all_blank(basic, first_coef, first_coef + 6)) return;
    add_testdone(marker);
    validnumberordered(at(basic, min_t), at(basic, min_t + 1), temperature_message, 1);
}

void temperatures_alone(const Texts& basic, int min_t, const std::string& marker, const std::string& message) {
    if (!has_testdone(marker) && !at(basic, min_t).empty() && !at(basic, min_t + 1).empty())
        validnumberordered(at(basic, min_t), at(basic, min_t + 1), message, 1);
}

const char* const kDensityTemperatures =
    "Min And Max Temperatures For Density Equation Must Both Be Valid Numbers Greater Than -459.67 F With Max > Min.";
const char* const kViscosityTemperatures =
    "Min And Max Temperatures For Viscosity Equation Must Both Be Valid Numbers Greater Than -459.67 F With Max > "
    "Min.";

void fluid_basic(const std::string&, const Texts& basic) {
    const std::string& type = at(basic, kType);
    const bool gas = type == kCompressible;
    const bool liquid = type == kIncompressible;

    if (holds(basic, 3)) identity(basic);
    if (holds(basic, 10) && gas) gas_data(basic);
    // A liquid's molecular weight is optional, but what is typed there is written to the file as a
    // number: a text that is not one is named here rather than failing the save without a field.
    if (holds(basic, 4) && liquid) validnumber(at(basic, kMolecularWeight), "Molecular Weight Must Be A Valid Number.");
    if (holds(basic, 20) && liquid)
        temperatures_without_coefficients(
            basic, kDensityMinT, kDensityA,
            "Min And Max Temperatures For Density Equaiton Not Allowed Without Equation Coefficients.");
    if (holds(basic, 20) && liquid)
        coefficients(basic, kDensityMinT, kDensityA, "Density Equation Coefficients Must Be Valid Numbers", "Dtemp",
                     kDensityTemperatures);
    if (holds(basic, 13) && liquid) temperatures_alone(basic, kDensityMinT, "Dtemp", kDensityTemperatures);
    if (holds(basic, 30))
        temperatures_without_coefficients(
            basic, kViscosityMinT, kViscosityA,
            "Min And Max Temperatures Not Allowed Without Viscosity Equation Coefficients.");
    if (holds(basic, 30))
        coefficients(basic, kViscosityMinT, kViscosityA, "Viscosity Equation Coefficients Must Be Valid Numbers",
                     "Vtemp", kViscosityTemperatures);
    if (holds(basic, 23)) temperatures_alone(basic, kViscosityMinT, "Vtemp", kViscosityTemperatures);

    // Data the file will not keep: the user says whether to go on. Cancel ends the check with
    // the save refused; OK keeps the messages recorded so far.
    if (gas) {
        if (holds(basic, 20) && all_blank(basic, kDensityMinT, kDensityG)) return;
        if (holds(basic, 3))
            warning("Density Equation Cannot Be Used For A Compressible Fluid AND Will Not Be Included In The Data "
                    "File.\n\nClick OK To Continue or Cancel To Return To Edit");
        return;
    }
    if (liquid) {
        if (holds(basic, 10) && all_blank(basic, kSpecificHeatRatio, kReferenceViscosity)) return;
        if (holds(basic, 3))
            warning("Basic Data Starting With Specific Heat Ratio Is Not Applicable To An Incompressible Fluid AND "
                    "Will Not Be Included In The Data File.\n\nClick OK To Continue or Cancel To Return To Edit");
    }
}

// ---- the data points ----

const std::string& cell(const Texts& row, size_t position) {   // 1-based; a missing cell is blank
    static const std::string blank;
    return position >= 1 && position <= row.size() ? row[position - 1] : blank;
}

// A compressible fluid keeps no density points; false when the user cancels the save.
bool densitydatapts(const TextTable& rows, const std::string& question) {
    for (const auto& row : rows)
        if (!cell(row, 2).empty()) return warning(question);
    return true;
}

// An equation counts when both its temperatures and at least one coefficient are given; whether
// they are numbers is the basic-record rules' business.
bool complete_equation(const Texts& basic, int min_t, int first_coef) {
    return !at(basic, min_t).empty() && !at(basic, min_t + 1).empty() &&
           !all_blank(basic, first_coef, first_coef + 6);
}

void waytogetdensity(const Texts& basic, const TextTable& rows) {
    if (complete_equation(basic, kDensityMinT, kDensityA)) return;
    if (atleasttwodensitypts(rows, 0)) return;
    add_msg("Insufficient Data To Calculate Density: Either At Least Two Density Data Points\n  OR Density Equation "
            "Needed For Incompressible Fluid.");
}

void waytogetviscosity(const Texts& basic, const TextTable& rows, char kind) {
    if (complete_equation(basic, kViscosityMinT, kViscosityA)) return;
    if (atleasttwoviscositypts(rows, 0)) return;
    if (kind == 'C' && !at(basic, kSutherland).empty() && !at(basic, kReferenceTemperature).empty() &&
        !at(basic, kReferenceViscosity).empty())
        return;
    if (kind == 'I')
        add_msg("Insufficient Data To Calculate Viscosity; Either At Least Two Viscosity Data Points\n  OR Viscosity "
                "Equation Needed For Incompressible Fluid");
    else
        add_msg("Insufficient Data To Calculate Viscosity. One Of The Following Is Required\n At Least Two Viscosity "
                "Data Points OR A Viscosity Equation OR\n Sutherlands Constant, Ref Temp And Ref Viscosity\n Needed "
                "For Compressible Fluid");
}

// Counts the rows whose cell 1 and the given cell are both filled; true at the second.
bool two_points(const TextTable& rows, size_t other, int count) {
    for (const auto& row : rows) {
        if (row.size() < other) continue;
        if (!row[0].empty() && !row[other - 1].empty() && ++count >= 2) return true;
    }
    return count >= 2;
}

void t_is_there_and_unique(const std::string& temperature, const Texts& values) {
    if (temperature.empty()) {
        record_once("One Or More Data Points Do Not Have A Temperature Specified.");
        return;
    }
    double t = 0.0;
    if (str_realt(temperature, t)) {
        auto& held = store().last_t;
        if (!held.empty() && held.front() == t)
            record_once("One Or More Rows Are For The Same Temperature.  This Is Not Acceptable.");
        held.assign(1, t);
    }
    if (values[0].empty() && values[1].empty() && values[2].empty())
        record_once(
            "One Or More Temperatures Specified Without One Other Parameter (Density, Viscosity or Saturation "
            "Pressure).");
}

// The column's direction so far and the value the next one is compared with; none yet: (0, x).
void getslope(int column, int& sign, double& compare, double x) {
    for (const auto& s : store().slope)
        if (s.a == column) {
            sign = s.b;
            compare = s.value;
            return;
        }
    sign = 0;
    compare = x;
}

int get_sign(double difference) { return difference < 0.0 ? -1 : difference > 0.0 ? 1 : 0; }

// A value of exactly 0 is tested but never becomes the value the next one is compared with.
double pickv(double compare, double x) { return x == 0.0 ? compare : x; }

void set_slope(int column, int sign, double value) {
    auto& slopes = store().slope;
    std::erase_if(slopes, [&](const Slope& s) { return s.a == column; });
    slopes.push_back({column, sign, value});
}

// False when the value runs against the direction the column has taken.
bool match(int column, double compare, double x, int step, int stored) {
    const double v = pickv(compare, x);
    if (step == 0) {
        set_slope(column, stored, v);
        return true;
    }
    if (stored == 0 || stored == step) {
        set_slope(column, step, v);
        return true;
    }
    return false;
}

void test_mono_inner(int column, const std::string& value, const std::string& message) {
    if (value.empty()) return;
    double x = 0.0;
    if (!str_realt(value, x)) {
        record_once(message);
        return;
    }
    int stored = 0;
    double compare = 0.0;
    getslope(column, stored, compare, x);
    if (!match(column, compare, x, get_sign(compare - x), stored)) record_once(message);
}

void test_for_monotonic(const TextTable& rows) {
    for (const auto& row : rows) {
        if (row.size() != 4) continue;
        if (row[0].empty() && row[1].empty() && row[2].empty() && row[3].empty()) continue;
        t_is_there_and_unique(row[0], {row[1], row[2], row[3]});
        test_mono_inner(1, row[1], "Density Data Points Must Be Monotonically Increasing Or Decreasing");
        test_mono_inner(2, row[2], "Viscocity Data Points Must Be Monotonically Increasing Or Decreasing");
        test_mono_inner(3, row[3], "Saturation Pressure Data Points Must Be Monotonically Increasing Or Decreasing");
    }
}

void fluid_points(const Texts& basic, const TextTable& rows) {
    const std::string& type = at(basic, kType);
    if (type == kCompressible &&
        !densitydatapts(rows, "Density Data Points Were Entered But Cannot Be Used For Compressible Fluids AND Will "
                              "Not Be Saved In The Data File\n\nClick OK To Continue;Click Cancel To Return To Edit"))
        return;
    if (type == kIncompressible) {
        waytogetdensity(basic, rows);
        waytogetviscosity(basic, rows, 'I');
    }
    if (type == kCompressible) waytogetviscosity(basic, rows, 'C');
    store().slope.clear();
    store().last_t.clear();
    test_for_monotonic(rows);
}

}  // namespace

bool atleasttwodensitypts(const TextTable& rows, int count) { return two_points(rows, 2, count); }
bool atleasttwoviscositypts(const TextTable& rows, int count) { return two_points(rows, 3, count); }

void register_fluid_rules(Rules& r) {
    r.basic["F"].push_back(fluid_basic);
    r.points.push_back(fluid_points);
}

}  // namespace errorchk
