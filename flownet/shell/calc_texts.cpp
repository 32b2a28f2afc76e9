// Supporting-calculation files and the assumption and supporting-calculation pages.
#include "shell/calc_texts.h"

#include "model/branch.h"
#include "model/ext_file_name.h"
#include "model/params.h"
#include "model/settings.h"
#include "platform/winfile.h"
#include "platform/winpath.h"
#include "shell/hardware_pages.h"
#include "shell/report_output.h"
#include "shell/report_seams.h"

#include <cmath>

namespace {

constexpr size_t kCalcLineRead = 100;       // 99 bytes a line at most, as read
constexpr uint16_t kCalcBlockLinesMax = 500;

void item(int code) { emit_report_item(code, "", 0.0, kNotSet, -127); }

bool given_p(const BRANCH* r, int p) { return p < kStatusCount && r->status[p] == kStatusGiven; }
bool set_p(const BRANCH* r, int p) { return is_set(get_param(r, p)); }

void c(int n) { emit_calc_text(n); }

bool two_phase_at(double pressure, double enthalpy) {
    const WaterStateInfo w = report_seams().water_state(pressure, enthalpy);
    return w.known && w.state == 0 && enthalpy > w.liquid_enthalpy && enthalpy < w.vapour_enthalpy;
}

std::string fluid_of(BRANCH* r) {
    const char* f = get_ext_file_name_part(r, 1);
    return f ? std::string(f) : std::string();
}

}  // namespace

std::string calc_text_file() {
    const int style = ProgramSettings.printer_type;
    const char* name = "CALCS.DAT";
    if (style == 2) name = "TCALCS.DAT";
    else if (style == 3) name = ProgramSettings.print_mode == 1 ? "TCALCS.DAT" : "WCALCS.DAT";
    return plat::install_folder() + name;
}

std::vector<std::string> read_calc_block(const std::string& path, int entry) {
    std::vector<std::string> lines;
    if (entry < 1) return lines;
    plat::File f;
    if (!f.open(path, "rb")) return lines;
    uint8_t index[6];
    if (!f.seek(6LL * (entry - 1)) || !f.read_exact(index, sizeof index)) return lines;
    const uint32_t offset = plat::get_le32(index);
    const uint16_t count = plat::get_le16(index + 4);
    if (count == 0 || count > kCalcBlockLinesMax || !f.seek(offset)) return lines;
    for (uint16_t i = 0; i < count; ++i) {
        auto line = f.gets(kCalcLineRead);
        if (!line) break;   // a count that runs past the end stops there
        if (!line->empty() && line->back() == '\n') line->pop_back();
        lines.push_back(*line);
    }
    return lines;
}

std::vector<uint8_t> build_calc_file(const std::vector<std::vector<std::string>>& blocks) {
    std::vector<uint8_t> out(blocks.size() * 6, 0);
    for (size_t k = 0; k < blocks.size(); ++k) {
        plat::put_le32(out.data() + 6 * k, static_cast<uint32_t>(out.size()));
        plat::put_le16(out.data() + 6 * k + 4, static_cast<uint16_t>(blocks[k].size()));
        for (const std::string& line : blocks[k]) {
            out.insert(out.end(), line.begin(), line.end());
            out.push_back('\n');
        }
    }
    return out;
}

namespace {
// The block's lines; a text file that is not there leaves the part out, and the report says so.
std::vector<std::string> calc_block_of_report(int entry) {
    const std::string file = calc_text_file();
    if (!plat::file_exists(file)) note_report_part_missing();
    return read_calc_block(file, entry);
}
}  // namespace

void emit_calc_text(int n) {
    if (n < 1 || n > kCalcTextEntries) return;
    for (const std::string& line : calc_block_of_report(n))
        emit_report_item(kItemComment, line, 0.0, kNotSet, -127);
    item(kItemEmptyLine);
}

void emit_assumption_text(int n) {
    if (n < 1) return;
    for (const std::string& line : calc_block_of_report(kCalcTextEntries + n))
        emit_report_item(kItemComment, line, 0.0, kNotSet, -127);
}

void report_assumptions(BRANCH* record, int mode) {
    if (!record) return;
    bool pipe = false, other = false, orifice = false, elevation = false, diameter_change = false;
    auto examine = [&](const BRANCH* r) {
        const int k = r->kind;
        const bool library = k >= 9994 && k <= 9998;
        const double dz = get_param(r, 46);
        if (k == 100) pipe = true;
        else if (k == 300 || k == 400) orifice = true;
        else if (k != 500 && k != 600 && !library) other = true;
        if (k == 500 || k == 600 || (library && outlet_diameter_differs(r))) diameter_change = true;
        if ((k == 100 || library) && is_set(dz) && dz != 0.0) elevation = true;
    };
    if (mode == 1) {
        examine(record);
    } else {
        for (const BRANCH* r = record->next; r && r->kind != 10; r = r->next) examine(r);
    }
    supporting_calculations_report(record, pipe, other, orifice, elevation, diameter_change);
}

void branch_assumptions_report(BRANCH* r, bool pipe, bool other, bool orifice, bool, bool diameter_change) {
    item(kItemTopBorder);
    emit_report_title_line(1);
    item(kItemSeparator);
    emit_report_item(kItemTitle, r->kind == 10 ? "BRANCH ASSUMPTIONS" : "ASSUMPTIONS", 0.0, kNotSet, -127);
    item(kItemSeparator);
    const std::string fluid = fluid_of(r);
    const int fs = static_cast<int>(get_param(r, 114));
    if (!fluid.empty()) {
        if (fs == 3) {
            emit_assumption_text(1);
        } else if (ProgramSettings.gas_method == 0) {
            emit_assumption_text(4);
        } else {
            emit_assumption_text(3);
            if (r->kind == 10 && get_param(r, 24) > 0.1) {
                item(kItemEmptyLine);
                emit_assumption_text(14);
            }
        }
    }
    if (pipe) {
        item(kItemEmptyLine);
        emit_assumption_text(fluid == "CUSTOMGAS" ? 5 : 6);
    }
    if (other) {
        item(kItemEmptyLine);
        emit_assumption_text(7);
    }
    if (diameter_change) {
        item(kItemEmptyLine);
        emit_assumption_text(8);
    }
    const double v4 = get_param(r, 4);
    if (r->kind == 200 && set_p(r, 76) && v4 >= 0.0 && set_p(r, 15) &&
        get_param(r, 15) < get_param(r, 76) * std::sqrt(v4)) {
        item(kItemEmptyLine);
        emit_assumption_text(10);
    }
    if (r->kind == 300 && get_param(r, 86) < 10000.0) {
        item(kItemEmptyLine);
        emit_assumption_text(9);
    }
    (void)orifice;
    if (fluid == "WATER" && set_p(r, 1) && set_p(r, 26) && set_p(r, 7) && set_p(r, 32)) {
        if (two_phase_at(get_param(r, 1), get_param(r, 7)) || two_phase_at(get_param(r, 26), get_param(r, 32))) {
            item(kItemEmptyLine);
            emit_assumption_text(11);
        }
    }
    item(kItemBottomBorder);
}

void emit_component_calc_texts(BRANCH* r) {
    const double theta = get_param(r, 73);
    const bool steep = theta > 0.7853981625;
    const bool beta = set_p(r, 72);
    switch (r->kind) {
    case 100: c(7); c(11); return;
    case 300: case 400: c(7); c(22); c(12); return;
    case 500: c(steep ? 28 : 27); return;
    case 600: c(steep ? 30 : 29); return;
    case 1000: case 1010: case 1100: case 10: return;
    case 200:
        switch (r->sub_kind) {
        case 10: case 30:
            if (beta) c(steep ? 34 : 33);
            else c(31);
            return;
        case 40: c(31); return;
        case 20: case 60: case 70: c(beta ? 32 : 31); return;
        case 50: c(beta ? 35 : 31); return;
        default: return;
        }
    default: c(31); return;
    }
}

void supporting_calculations_report(BRANCH* r, bool pipe, bool other, bool orifice, bool elevation,
                                    bool diameter_change) {
    branch_assumptions_report(r, pipe, other, orifice, elevation, diameter_change);
    item(kItemTopBorder);
    emit_report_item(kItemTitle, "SUPPORTING CALCULATIONS", 0.0, kNotSet, -127);
    item(kItemSeparator);
    const std::string fluid = fluid_of(r);
    if (!fluid.empty()) {
        const bool custom = fluid == "CUSTOMGAS";
        const bool adiabatic = ProgramSettings.gas_method == 1;
        const int fs = static_cast<int>(get_param(r, 114));
        const bool velocity = given_p(r, 15) || given_p(r, 40);
        const bool mass = given_p(r, 13) || given_p(r, 38);
        const bool volume = given_p(r, 14) || given_p(r, 39);
        const bool flow_given = velocity || mass || volume;
        auto flow_texts = [&] {
            if (velocity) { c(2); c(3); }
            else if (mass) { c(4); c(2); }
            else if (volume) { c(1); c(3); }
        };
        auto friction_texts = [&] {
            if (!custom) c(7);
            if (pipe) c(11);
        };
        auto component_texts = [&] {
            if (pipe) {
                if (!custom) c(7);
                c(11);
            } else if (orifice) {
                if (!custom) c(7);
                c(22);
                c(12);
            } else {
                emit_component_calc_texts(r);
            }
        };
        if (fs == 3 && flow_given) {
            flow_texts();
            component_texts();
            if (!orifice) {
                if (diameter_change && elevation) { c(5); c(18); }
                else if (diameter_change) c(17);
                else if (elevation) c(14);
                else c(10);
            }
        } else if (fs == 3) {
            const bool dp = given_p(r, 91);
            if (!diameter_change && !elevation) {
                c(dp ? 12 : 10);
                c(6);
            } else if (dp) {
                c(21);
                if (diameter_change) c(elevation ? 18 : 20);
                else c(19);
                c(6);
            } else if (diameter_change) {
                c(6);
                c(elevation ? 18 : 17);
            } else {
                c(14);
                c(6);
            }
            c(orifice ? 15 : 3);
            c(2);
            if (pipe || orifice) friction_texts();
            else emit_component_calc_texts(r);
        } else {
            const bool inlet_known = given_p(r, 13) || given_p(r, 14) || given_p(r, 15);
            const bool outlet_known = given_p(r, 38) || given_p(r, 39) || given_p(r, 40);
            if ((fs == 2 && inlet_known) || (fs == 1 && outlet_known)) c(adiabatic ? 24 : 23);
            if (flow_given) {
                flow_texts();
                if (pipe || orifice) friction_texts();
                else emit_component_calc_texts(r);
                c(adiabatic ? 13 : 25);
            } else {
                c(adiabatic ? 13 : 25);
                c(4);
                c(2);
                if (!pipe && !orifice) emit_component_calc_texts(r);
                else friction_texts();
            }
        }
    }
    item(kItemBottomBorder);
}
