// Corrections made while a file is saved: values that do not apply are dropped, metric entries
// are converted to US units, fitted ranges are narrowed by the user's limits, and a few codes are
// derived from texts. Also the checks made before a file is overwritten.
#include "CORE/gen_util.h"
#include "datahandling.h"
#include "dbasedom.h"
#include "platform/msgbox.h"
#include "rules_db.h"
#include "utilfunc.h"
#include "errorchk.h"
#include "utilfunc_detail.h"

#include <cstdio>

namespace utilfunc {

namespace {
bool g_quiet = false;

using detail::lg;

}  // namespace

namespace detail {
bool quiet_notes() { return g_quiet; }
void set_quiet_notes(bool quiet) { g_quiet = quiet; }
}  // namespace detail

std::function<std::string(const std::string&)> get_name_for_Y = [](const std::string& equation) -> std::string {
    std::string name, row_kind;
    ::get_name_for_Y(equation, name, row_kind);
    return name;
};

Texts make_correction_to_base(const std::string& file_type, const Texts& basic) {
    Texts out = basic;
    if (file_type == "F" && basic.size() >= 10 && basic[2] == "Incompressible")
        for (size_t i = 4; i < 10; ++i) out[i].clear();
    return out;
}

void do_special(const std::string& file_type, const Texts& basic) {
    if (file_type == "F") {
        datahandling::replace_fluid_type(basic.size() > 2 ? basic[2] : std::string());
    } else if (file_type == "M") {
        datahandling::remove_fluid_type();
        if (get_name_for_Y(basic.size() > 3 ? basic[3] : std::string()).empty())
            datahandling::replace_fluid_type("NO_Y");
    }
}

std::string delete_type_for_unknown(const std::string& type_text, const Texts& block) {
    for (size_t i = 1; i < block.size() && i < 10; ++i)
        if (!block[i].empty()) return type_text;
    return "";
}

void make_resis_data(const std::string& kind, const std::string& value, std::string& ld, std::string& k,
                     std::string& cv) {
    ld.clear();
    k.clear();
    cv.clear();
    if (kind == "EL") ld = value;
    else if (kind == "K") k = value;
    else cv = value;
}

bool make_etype(const std::string& k_text, const std::string& cv_text, const std::string& ld_text, int16_t& kind) {
    if (k_text == "X") kind = 0;
    else if (cv_text == "X") kind = 1;
    else if (ld_text == "X") kind = 2;
    else return false;
    return true;
}

std::string convertunits(int category, const std::string& unit_type, const std::string& text) {
    double r = 0.0;
    if (unit_type != "METRIC" || !str_to_real(text, r)) return text;
    switch (category) {
    case 1: return lg(r / 2.54);
    case 2: return lg((r / 2.54) / 12);
    case 3: return lg(r * 4.402867288);
    case 4: return lg(r * 62.477);
    case 5: return lg(r / 2.54);
    case 6: return lg(r * 35.3146667 / 60);   // m3/hr to cfm
    default: return text;
    }
}

bool max_r_sp(const std::vector<double>& calc_user, double blank, double& result) {
    if (calc_user.size() != 2) return false;
    result = calc_user[1] == blank ? calc_user[0] : (calc_user[1] > calc_user[0] ? calc_user[1] : calc_user[0]);
    return true;
}

bool min_r_sp(const std::vector<double>& calc_user, double blank, double& result) {
    if (calc_user.size() != 2) return false;
    result = calc_user[1] == blank ? calc_user[0] : (calc_user[1] < calc_user[0] ? calc_user[1] : calc_user[0]);
    return true;
}

void set_limits(double fitted_lower, double user_lower, double& lower, double fitted_upper, double user_upper,
                double& upper) {
    double lo = fitted_lower, hi = fitted_upper;
    max_r_sp({fitted_lower, user_lower}, blank_real, lo);
    min_r_sp({fitted_upper, user_upper}, blank_real, hi);
    if (lo < hi) {
        lower = lo;
        upper = hi;
        return;
    }
    lower = fitted_lower;
    upper = fitted_upper;
    if (!detail::quiet_notes())
        plat::message_box(nullptr,
                          "User Specified Limits Would Be Less Restrictive Than Calculated Limits.\n"
                          "The User Specified Limits Will Not Be Used.",
                          "Note", plat::MB_OK | plat::MB_ICONINFORMATION);
}

void set_pump_limits(const std::string& pump_type, double fit_low, double user_low, double& low_limit,
                     double fit_high, double user_high, double& high_limit) {
    if (pump_type == "Positive Displacement") {
        low_limit = fit_low;
        high_limit = fit_high;
        return;
    }
    set_limits(fit_low, user_low, low_limit, fit_high, user_high, high_limit);
}

bool get_coefs(const std::string& pump_type, const std::string& pd_flow, const std::string& pd_pressure,
               Texts& six) {
    if (pump_type == "Centrifugal" || pump_type == "Blower/Compressor") {
        Texts out;
        for (int n = 1; n <= 6; ++n) {
            auto v = rules_db::fact_r(n);
            if (!v) return false;
            out.push_back(lg(*v));
        }
        six = out;
        return true;
    }
    if (pump_type == "Positive Displacement") {
        six = {pd_flow, pd_pressure, "", "", "", ""};
        return true;
    }
    return false;
}

std::string get_hlabel(const std::string& default_label) {
    auto label = dbasedom::hardware_label();
    if (!label) return default_label;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%-12.12s", label->c_str());
    return buf;
}

int16_t get_dtype(const std::string& fluid_type) { return fluid_type == "Compressible" ? 0 : 1; }

bool display_version_save_warning() {
    if (!rules_db::has_fact("codever")) return false;
    char text[512];
    std::snprintf(text, sizeof text, "%s  %s  %s\n\n%s",
                  "The file you are about to overwrite was created with an earlier version of the utilites.",
                  "The curve fit algorithms have been changed.",
                  "The change may not or may not result in a noticeable difference in component behavior.",
                  "Do You Want To Continue?");
    return plat::message_box(nullptr, text, "Data File Version Warning", plat::MB_YESNO | plat::MB_ICONQUESTION) ==
           plat::IDYES;
}

bool test_for_ver_warn(const std::string& file_type, const std::string& path) {
    if (!rules_db::has_fact("codever")) return true;
    for (const auto& w : datahandling::store().workingfile.items())
        if (w.file_type == file_type && upper_case(w.path) == upper_case(path)) return display_version_save_warning();
    return true;
}

bool writeopenfail(const std::string& path) {
    std::string text = "The file (" + shown_path(path) + ") could not be opened.  The save process will be aborted";
    plat::message_box(nullptr, text, "File Open Failure", plat::MB_OK | plat::MB_ICONINFORMATION);
    return false;
}

}  // namespace utilfunc
