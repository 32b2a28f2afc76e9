// The basic-record rules of a pump: its identity, its diameters and elevation change in the
// ranges of its unit system, and the flows that belong to its pump type (the applicable range of a
// centrifugal pump or a blower, the flow and maximum pressure of a positive-displacement pump).
#include "errorchk_components.h"

namespace errorchk {

namespace {

// The flow and pressure limits of one pump type in one unit system, with their messages.
struct FlowRule {
    const char* pump_type;
    const char* unit_type;
    double low, high;
    const char* min_message;
    const char* max_message;
};

// Metric flows are m3/hr: 2.271e-7 and 227100 m3/hr are 1e-6 and 1e6 gpm.
const FlowRule kFlowRules[] = {
    {"Centrifugal", "English", 1e-6, 1e6, "Min Flow Must Be Greater Than 1e-6 and Less Than 1e6 gpm.",
     "Max Flow Must Be Greater Than 1e-6 and Less Than 1e6 gpm."},
    {"Centrifugal", "Metric", 2.271e-7, 227100, "Min Flow Must Be Greater Than 2.271e-7 and Less Than 227,100 m3/hr.",
     "Max Flow Must Be Greater Than 2.271e-7 and Less Than 227,100 mr/hr."},
    {"Blower/Compressor", "English", 1e-6, 1e6, "Min Flow Must Be Greater Than 1e-6 and Less Than 1e6 cfm.",
     "Max Flow Must Be Greater Than 1e-6 and Less Than 1e6 cfm."},
    {"Blower/Compressor", "Metric", 2.271e-7, 227100,
     "Min Flow Must Be Greater Than 2.271e-7 and Less Than 227,100 m3/hr.",
     "Max Flow Must Be Greater Than 2.271e-7 and Less Than 227,100 mr/hr."},
};

struct DisplacementRule {
    const char* unit_type;
    double flow_low, flow_high;
    const char* flow_message;
    double pressure_low, pressure_high;
    const char* pressure_message;
};

// Metric pressures are bars: 6.9e-8 and 68950 bar are 1e-6 and 1e6 psi.
const DisplacementRule kDisplacementRules[] = {
    {"English", 1e-6, 1e6, "PD Pump Flow Must Be Greater Than 1e-6 and Less Than 1e6 gpm.", 1e-6, 1e6,
     "PD Pump Max Press Must Be Greater Than 1e-6 and Less Than 1e6 psia"},
    {"Metric", 2.271e-7, 227100, "PD Pump Flow Must Be Greater Than 2.271e-5 and Less Than 227,100 m3/hr.", 6.9e-8,
     68950, "PD Pump Max Press Must Be Greater Than 6.9e-8 and Less Than 68,950 bars abs."},
};

// The fields of the pump editor's record, counted from 1.
enum Field : size_t {
    kClass = 1, kName, kPumpType, kCreatedBy, kDescription, kUnitType, kInlet, kOutlet, kElevation,
    kMinFlow, kMaxFlow, kDisplacementFlow, kMaxPressure,
};

}  // namespace

void check_pump_basic(const Texts& b) {
    auto at = [&](Field f) -> const std::string& { return b[f - 1]; };
    if (b.size() < kInlet) return;
    notblank(at(kClass), "Pump Class(Component Category) Cannot Be Blank.");
    notblank(at(kName), "Pump Name Cannot Be Blank.");
    validnumber(at(kInlet), "Inlet Size Must Be Valid Number.");

    if (b.size() < kElevation) return;
    const std::string& units = at(kUnitType);
    const std::string& type = at(kPumpType);
    if (units == "English") {
        withinlimits(at(kInlet), 0.001, 200, "Inlet Be Greater Than 0.001 and Less Than 200 in.");
        withinlimits(at(kOutlet), 0.001, 200, "Outlet Be Greater Than 0.001 and Less Than 200 in.");
        withinlimits(at(kElevation), -1000, 1000,
                     "Elevation Change Must Be A Valid Number Greater Than -1000 ft AND Less Than 1000 ft.");
    } else if (units == "Metric") {
        withinlimits(at(kInlet), 0.00254, 508, "Inlet Be Greater Than 0.002 and Less Than 508 cm.");
        withinlimits(at(kOutlet), 0.00254, 508, "Outlet Be Greater Than 0.002 and Less Than 508 cm.");
        withinlimits(at(kElevation), -30480, 30480,
                     "Elevation Change Must Be A Valid Number Greater Than -304.8 meters (1000 ft) AND 304.8 m.");
    }

    if (b.size() >= kMaxFlow) {
        for (const auto& r : kFlowRules) {
            if (type != r.pump_type || units != r.unit_type) continue;
            notblank(at(kMinFlow), "Min Applicable Flow Cannot Be Blank.");
            withinlimits(at(kMinFlow), r.low, r.high, r.min_message);
            notblank(at(kMaxFlow), "Max Applicable Flow Cannot Be Blank.");
            withinlimits(at(kMaxFlow), r.low, r.high, r.max_message);
            rightorder(at(kMinFlow), at(kMaxFlow), "Min Flow Must Be Less Than Max Flow");
        }
    }

    if (b.size() >= kMaxPressure && type == "Positive Displacement") {
        for (const auto& r : kDisplacementRules) {
            if (units != r.unit_type) continue;
            notblank(at(kDisplacementFlow), "PD Pump Flow Flow Cannot Be Blank.");
            notblank(at(kMaxPressure), "PD Pump Max Pressure Cannot Be Blank.");
            withinlimits(at(kDisplacementFlow), r.flow_low, r.flow_high, r.flow_message);
            withinlimits(at(kMaxPressure), r.pressure_low, r.pressure_high, r.pressure_message);
        }
    }
}

}  // namespace errorchk
