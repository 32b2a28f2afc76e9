// The basic-record rules of the component kinds: constant-resistance (C), size-dependent (S),
// parameter-dependent (T) and flow-dependent (W) components. Each rule records its message and
// lets the next one run; a group of rules runs only when the record is long enough for it and,
// for the unit groups, when the unit system is known.
#include "errorchk_components.h"

#include "kcoef.h"

#include <cmath>
#include <limits>

namespace errorchk {

namespace {

const char* const kCategoryBlank = "Component Category Cannot Be Blank.";
const char* const kNameBlank = "Component Name Cannot Be Blank.";
const char* const kInletNotNumber = "Inlet ID Must Be Blank Or A Valid Number";
const char* const kOutletNotNumber = "Outlet ID Must Be Blank Or A Valid Number";
const char* const kOutletWithoutInlet = "Outlet Diameter Cannot Be Specified Without Inlet Diameter";
const char* const kMinParamBlank = "Minimum Parameter Value Cannot Be Blank.";
const char* const kMaxParamBlank = "Maximum Parameter Value Cannot Be Blank.";
const char* const kParamOrder = "Minimum Parameter Value Must Be Less Than Maximum.";
const char* const kSizeOrder = "Minimum Size Must Be Less Than Maximum Size.";
const char* const kInletInches = "Inlet Size Must Be A Valid Number Between 0.001 and 200.0 inches.";
const char* const kOutletInches = "Outlet Size Must Be A Valid Number Between 0.001 and 200.0 inches.";

// Diameters and sizes: 0.001 to 200 inches, the same as 0.00254 to 508 cm.
constexpr double kSizeLowIn = 0.001, kSizeHighIn = 200.0;
constexpr double kSizeLowCm = 0.00254, kSizeHighCm = 508.0;
// Elevations: 1000 ft, the same as 30480 cm.
constexpr double kElevationFt = 1000.0, kElevationCm = 30480.0;
// The lower bounds of the parameter and flow ranges are held as the doubles next above 1e-8 and
// 1e-6, so a text that reads as exactly that next double is refused as well.
const double kParamLow = std::nextafter(1e-8, std::numeric_limits<double>::infinity());
constexpr double kParamHigh = 1e8;
const double kFlowLow = std::nextafter(1e-6, std::numeric_limits<double>::infinity());
constexpr double kFlowHigh = 1e6;

// The field at a position counted from 1; the caller has checked the record's length.
const std::string& at(const Texts& basic, size_t position) { return basic[position - 1]; }

void check_constant(const Texts& b) {
    if (b.size() >= 2) {
        notblank(at(b, 1), kCategoryBlank);
        notblank(at(b, 2), kNameBlank);
    }
    if (b.size() >= 9) {
        validnumber(at(b, 3), kInletNotNumber);
        validnumber(at(b, 4), kOutletNotNumber);
        test_combo(at(b, 3), at(b, 4), kOutletWithoutInlet);
        validnumber(at(b, 5), "Elevation Change Must Be A Valid Numeric Value");
        validnumber(at(b, 7), "Forward Resistance Must Be A Vald Numeric Value");
        notblank(at(b, 7), "Forward Resistance Must Be Specified");
        validnumber(at(b, 9), "Reverse Resistance Must Be A Valid Numeric Value");
    }
}

void check_size_dependent(const Texts& b) {
    if (b.size() >= 2) {
        notblank(at(b, 1), kCategoryBlank);
        notblank(at(b, 2), kNameBlank);
    }
    if (b.size() < 11) return;
    const std::string& units = at(b, 8);
    if (units == "English") {
        withinlimits(at(b, 9), -kElevationFt, kElevationFt,
                     "Elevation Change Must Be A Valid Number With Absolute Value Less Than 1000 ft.");
        withinlimits(at(b, 10), kSizeLowIn, kSizeHighIn, "Minimum Size Must Be Valid Number Between 0.001 and 200 inches.");
        withinlimits(at(b, 11), kSizeLowIn, kSizeHighIn, "Maximum Size Must Be Valid Number Between 0.001 and 200 inches.");
        rightorder(at(b, 10), at(b, 11), kSizeOrder);
    } else if (units == "Metric") {
        withinlimits(at(b, 9), -kElevationCm, kElevationCm,
                     "Elevation Change Must Be A Valid Number With Absolute Value Less Than 304.8 m.");
        withinlimits(at(b, 10), kSizeLowCm, kSizeHighCm, "Minimum Size Must Be Valid Number Between 0.00254 and 508 cm.");
        withinlimits(at(b, 11), kSizeLowCm, kSizeHighCm, "Maximum Size Must Be Valid Number Between 0.00254 and 508 cm.");
        rightorder(at(b, 10), at(b, 11), kSizeOrder);
    }
}

void check_parameter_dependent(const Texts& b) {
    if (b.size() >= 15) {
        notblank(at(b, 1), kCategoryBlank);
        notblank(at(b, 2), kNameBlank);
        notblank(at(b, 12), kMinParamBlank);
        notblank(at(b, 13), kMaxParamBlank);
        rightorder(at(b, 12), at(b, 13), kParamOrder);
        withinlimits(at(b, 12), kParamLow, kParamHigh,
                     "Minimum Parameter Value Must Be Greater Than 1e-8 and Less Than 1e8.");
        withinlimits(at(b, 13), kParamLow, kParamHigh,
                     "Maximum Parameter Value Must Be Greater Than 1e-8 and Less Than 1e8.");
        validnumber(at(b, 9), kInletNotNumber);
        validnumber(at(b, 10), kOutletNotNumber);
        test_combo(at(b, 9), at(b, 10), kOutletWithoutInlet);
        notblank(at(b, 14), "Parameter Description Cannot Be Blank.");
        notblank(at(b, 15), "Paramter Units Cannot Be Blank.");
    }
    if (b.size() < 11) return;
    // Metric diameters are centimetres; their messages keep the inch wording.
    const std::string& units = at(b, 8);
    if (units == "English") {
        withinlimits(at(b, 9), kSizeLowIn, kSizeHighIn, kInletInches);
        withinlimits(at(b, 10), kSizeLowIn, kSizeHighIn, kOutletInches);
        withinlimits(at(b, 11), -kElevationFt, kElevationFt,
                     "Elevation Change Must Be A Valid Number Greater Than -1000 ft AND Less Than 1000 ft.");
    } else if (units == "Metric") {
        withinlimits(at(b, 9), kSizeLowCm, kSizeHighCm, kInletInches);
        withinlimits(at(b, 10), kSizeLowCm, kSizeHighCm, kOutletInches);
        withinlimits(at(b, 11), -kElevationCm, kElevationCm,
                     "Elevation Change Must Be A Valid Number Greater Than -304.8 meters (1000 ft) AND 304.8 m.");
    }
}

void check_flow_dependent(const Texts& b) {
    if (b.size() == 12) {
        notblank(at(b, 1), kCategoryBlank);
        notblank(at(b, 2), kNameBlank);
        notblank(at(b, 9), kMinParamBlank);
        notblank(at(b, 10), kMaxParamBlank);
        rightorder(at(b, 9), at(b, 10), kParamOrder);
        withinlimits(at(b, 9), kFlowLow, kFlowHigh, "Minimum Parameter Value Must Be Greater Than 1e-6 and Less Than 1e6.");
        withinlimits(at(b, 10), kFlowLow, kFlowHigh, "Maximum Parameter Value Must Be Greater Than 1e-6 and Less Than 1e6.");
        notblank(at(b, 6), "Inlet Size Cannot Be Blank.");
        notblank(at(b, 7), "Outlet Size Cannot Be Blank.");
        notblank(at(b, 12), "Density Cannot Be Blank.");

        validnumber(at(b, 6), "Inlet Size Must Be Valid Number.");
        validnumber(at(b, 7), "Outlet Size Must Be Valid Number.");
        validnumber(at(b, 8), "Elevation Must Be Valid Number.");
        validnumber(at(b, 12), "Density Must Be Valid Number.");
        // The test fluid's density divides the pressure drops when they become resistances: zero
        // or a negative density would give no usable curve. A text that is no number has its
        // message already, so this one asks the reading quietly.
        double density = 0.0;
        bool out_of_range = false;
        if (read_number(at(b, 12), density, out_of_range) && !(density > 0.0))
            add_msg("Density Must Be A Valid Number Greater Than 0.");
    }
    // The unit system of the flow editor is its list's current choice, not a field of the record.
    if (b.size() < 7) return;
    if (current_criteria(kcoef::kFlowUnitsControl, "English")) {
        withinlimits(at(b, 6), kSizeLowIn, kSizeHighIn, "Inlet Be Greater Than 0.001 and Less Than 200 in.");
        withinlimits(at(b, 7), kSizeLowIn, kSizeHighIn, "Outlet Be Greater Than 0.001 and Less Than 200 in.");
    }
    if (current_criteria(kcoef::kFlowUnitsControl, "Metric")) {
        withinlimits(at(b, 6), kSizeLowCm, kSizeHighCm, "Inlet Be Greater Than 0.002 and Less Than 508 cm.");
        withinlimits(at(b, 7), kSizeLowCm, kSizeHighCm, "Outlet Be Greater Than 0.002 and Less Than 508 cm.");
    }
}

}  // namespace

void check_component_basic(const std::string& kind, const Texts& basic) {
    if (kind == "C") check_constant(basic);
    else if (kind == "S") check_size_dependent(basic);
    else if (kind == "T") check_parameter_dependent(basic);
    else if (kind == "W") check_flow_dependent(basic);
}

void register_component_rules(Rules& rules) {
    for (const char* kind : {"C", "S", "T", "W"}) {
        rules.basic[kind].push_back(check_component_basic);
        if (std::string(kind) != "C") rules.table[kind].push_back(test_resistance_table);
    }
    rules.basic["D"].push_back([](const std::string&, const Texts& basic) { check_pump_basic(basic); });
    rules.table["D"].push_back(test_pump_table);
}

}  // namespace errorchk
