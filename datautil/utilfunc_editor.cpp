// Editor helpers: membership of a control id, blank pipe rows, the resistance-kind code, the
// effective limits of a fitted curve and the English or Metric unit labels.
#include "utilfunc.h"

#include <algorithm>

bool member_ctrl(int ctl, const std::vector<int>& ctls) {
    return std::find(ctls.begin(), ctls.end(), ctl) != ctls.end();
}

bool blank_pipe(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                const std::string& e) {
    return a.empty() && b.empty() && c.empty() && d.empty() && e.empty();
}

bool make_resistype(const std::string& k, const std::string& cv, const std::string& ld, std::string& code) {
    if (k == "X") code = "0";
    else if (cv == "X") code = "1";
    else if (ld == "X") code = "2";
    else return false;
    return true;
}

void conv_and_set_limits(const std::string& umin_text, const std::string& umax_text, double calc_min,
                         double calc_max, double& min, double& max) {
    std::vector<double> user;
    if (!utilfunc::modify_list({umin_text, umax_text}, user, utilfunc::blank_real, utilfunc::blank_real) ||
        user.size() != 2) {
        min = calc_min;
        max = calc_max;
        return;
    }
    utilfunc::set_limits(calc_min, user[0], min, calc_max, user[1], max);
}

bool reset_unit_labels(const std::string& file_type, void* win, const std::string& units) {
    struct Labels {
        const char* kind;
        std::vector<int> controls;
        utilfunc::Texts english, metric;
    };
    static const Labels kLabels[] = {
        {"S",
         {10265, 10267, 10268, 10261},
         {"Elevation\nDifference (ft)", "Min (in)", "Max (in)", "Cv\n(gpm/psi)"},
         {"Elevation\nDifference (cm)", "Min (cm)", "Max (cm)", "Cv\n(m3/hr/bar)"}},
        {"T",
         {10177, 10173, 10198, 10200},
         {"Elevation\nDifference (ft)", "Cv\n(gpm/psi)", "Inlet ID (in)", "Outlet ID (in)"},
         {"Elevation\nDifference (cm)", "Cv\n(m3/hr/bar)", "Inlet ID (cm)", "Outlet ID (cm)"}},
        {"W",
         {10116, 10137, 10139, 10141, 10118, 10119},
         {"Elevation\nDifference (ft)", "Inlet ID (in)", "Outlet ID (in)", "Density Of Test Fluid (lbm/ft3)",
          "Min (gpm)", "Max (gpm)"},
         {"Elevation\nDifference (cm)", "Inlet ID (cm)", "Outlet ID (cm)", "Density Of Test Fluid (gm/cc)",
          "Min (m3/hr)", "Max (m3/hr)"}},
    };
    for (const auto& l : kLabels)
        if (file_type == l.kind) {
            utilfunc::reset_titles(win, l.controls, units == "English" ? l.english : l.metric);
            return true;
        }
    return false;
}
