// Global size change of a branch, pipe diameter sizing and orifice throat sizing.
#include "calc/geometry.h"
#include "calc/sizing.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "calc/branch_change.h"
#include "calc/branch_solver.h"
#include "calc/calc_fields.h"
#include "calc/calc_seams.h"
#include "calc/derive.h"
#include "calc/describe.h"
#include "calc/geometry.h"
#include "model/branch.h"
#include "model/diag_log.h"
#include "model/ext_file_name.h"
#include "model/params.h"
#include "model/settings.h"
#include "platform/msgbox.h"

ReducerSizeTextsRecord ReducerSizeTexts;
int SizingPointMode = 1;
int SizingDirection = 1;
BRANCH* SizedOrifice = nullptr;

namespace {

constexpr const char* kNoSolutions = "There are no solutions within the size range permitted.";

SizingSeams make_defaults() {
    SizingSeams s;
    s.size_dialog = [](BRANCH*) { return false; };
    s.diameter_to_nps = [](BRANCH* rec, double d) { return nominal_size_of(rec, d); };
    s.current_spec_file = [] { return std::string("B36_10.SPC"); };
    s.load_pipe_spec = [](const std::string&) {};
    s.busy_cursor = [](bool) {};
    return s;
}
SizingSeams g_seams = make_defaults();

void release_owned_texts_of(BRANCH* r) {
    for (int n = 1; n <= 6; ++n) {
        release_owned_text(owned_text(*r, n));
        owned_text(*r, n) = nullptr;
    }
}

void unset(BRANCH* r, int id) { set_param(r, id, kNotSet); }
bool given(const BRANCH* r, int id) { return r->status[id] == kStatusGiven; }

std::string three_places(double d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", d);
    return buf;
}

// The text after `marker` up to the first of the stop characters.
std::string text_after(const char* text, const char* marker, const char* stop) {
    const char* p = std::strstr(text, marker);
    if (!p) return "";
    p += std::strlen(marker);
    size_t n = std::strcspn(p, stop);
    return std::string(p, n);
}

void read_reducer_texts(BRANCH* c) {
    make_stale_description(c);
    const char* desc = c->component_name;
    std::string in = g_seams.diameter_to_nps(c, get_param(c, 11));
    if (in.empty()) in = text_after(desc, ", ", " ");
    std::string out = g_seams.diameter_to_nps(c, get_param(c, 36));
    if (out.empty()) {
        const char* x = std::strstr(desc, "X ");
        if (x) {
            std::string rest = x + 2;
            size_t inch = rest.find('"');
            if (inch == std::string::npos) inch = rest.find(" inch");
            out = rest.substr(0, inch);
        }
    }
    if (in.empty() || in == "NONE") in = three_places(get_param(c, 11));
    if (out.empty() || out == "NONE") out = three_places(get_param(c, 36));
    ReducerSizeTexts.inlet = in;
    ReducerSizeTexts.outlet = out;
    c->component_name[0] = '\0';
}

void become(BRANCH* c, int kind, double beta) {
    c->kind = static_cast<int16_t>(kind);
    set_param(c, 72, beta);
}

bool fixed_resistance(const BRANCH* c) {
    return (c->kind == 9998 || c->kind == 9999) && (given(c, 81) || given(c, 83));
}

void copy_outside_diameter(BRANCH* c, const BRANCH* n) {
    set_param(c, 66, get_param(n, 66));
    c->status[66] = n->status[66];
}

}  // namespace

SizingSeams& sizing_seams() { return g_seams; }
void reset_sizing_seams() { g_seams = make_defaults(); }
void reset_sizing_state() {
    ReducerSizeTexts = ReducerSizeTextsRecord{};
    SizingPointMode = 1;
    SizingDirection = 1;
    SizedOrifice = nullptr;
}

double fixed_throat_diameter(const BRANCH* c) {
    if (c->kind == 200 && (given(c, 103) || given(c, 104))) return get_param(c, 104);
    if ((c->kind == 300 || c->kind == 400) && given(c, 104)) return get_param(c, 104);
    if (c->kind == 9994) return control_value(c, 7);
    return 0.0;
}

double largest_fixed_throat(BRANCH* c) {
    double best = fixed_throat_diameter(c);
    for (BRANCH* k = c->previous; k && k->kind != -127 && k->kind != 10; k = k->previous) {
        double v = fixed_throat_diameter(k);
        if (v < 0) break;
        if (v > best) best = v;
    }
    for (BRANCH* k = c->next; k && k->kind != -127 && k->kind != 10; k = k->next) {
        double v = fixed_throat_diameter(k);
        if (v < 0) break;
        if (v > best) best = v;
    }
    return best;
}

int size_change_component(BRANCH* c, BRANCH* n, int d) {
    if (c->kind == 9997 || c->kind == 9995 || c->kind == 9996) return 2;
    double d1 = get_param(n, 11), d2 = get_param(n, 36);
    std::string s = get_param_text(n, 88) ? get_param_text(n, 88) : "";
    std::string k = get_param_text(n, 89) ? get_param_text(n, 89) : "";
    const std::string spec = get_ext_file_name_part(n, 3);
    const uint8_t st11 = n->status[11], st36 = n->status[36], st88 = n->status[88], st89 = n->status[89];
    const bool reducer = c->kind == 500, enlarger = c->kind == 600;
    if (reducer || enlarger) read_reducer_texts(c);
    const bool beta_given = given(c, 72);
    const double beta = get_param(c, 72);
    int result = 0;
    if (d < 0) {
        if (reducer && beta_given) {
            d2 = d1;
            d1 = get_param(n, 11) / beta;
            ReducerSizeTexts.outlet = s;
            s = ReducerSizeTexts.inlet;
            set_param(n, 66, kNotSet);
            n->status[66] = kStatusNotSet;
        } else if (reducer) {
            d2 = d1;
            d1 = get_param(c, 11);
            if (d2 <= d1)
                set_param(c, 72, d2 / d1);
            else
                become(c, 600, d1 / d2);
            ReducerSizeTexts.outlet = s;
            unset(c, 90);
            result = 2;
        } else if (enlarger && beta_given) {
            d2 = d1;
            d1 = get_param(n, 11) * beta;
            ReducerSizeTexts.outlet = s;
            s = three_places(d1);
            ReducerSizeTexts.inlet = s;
            set_param(n, 66, kNotSet);
            n->status[66] = kStatusNotSet;
        } else if (enlarger) {
            d2 = d1;
            d1 = get_param(c, 11);
            if (d1 <= d2)
                set_param(c, 72, d1 / d2);
            else
                become(c, 500, d2 / d1);
            ReducerSizeTexts.outlet = s;
            unset(c, 90);
            result = 2;
        } else if (c->kind == 300 || c->kind == 400) {
            copy_outside_diameter(c, n);
        } else if (fixed_resistance(c)) {
            return 2;
        }
    } else {
        if (enlarger && beta_given) {
            d2 = get_param(n, 11) / beta;
            ReducerSizeTexts.inlet = s;
            s = three_places(d2);
            k.clear();
            ReducerSizeTexts.outlet = s;
            s.clear();
            set_param(n, 66, kNotSet);
            n->status[66] = kStatusNotSet;
        } else if (enlarger) {
            d2 = get_param(c, 36);
            if (d1 <= d2)
                set_param(c, 72, d1 / d2);
            else
                become(c, 500, d2 / d1);
            ReducerSizeTexts.inlet = s;
            unset(c, 90);
            result = 1;
        } else if (reducer && beta_given) {
            ReducerSizeTexts.inlet = s;
            d2 = get_param(n, 11) * beta;
            s = three_places(d2);
            ReducerSizeTexts.outlet = s;
            s.clear();
            k.clear();
            set_param(n, 66, kNotSet);
            n->status[66] = kStatusNotSet;
        } else if (reducer) {
            d2 = get_param(c, 36);
            if (d2 <= d1)
                set_param(c, 72, d2 / d1);
            else
                become(c, 600, d1 / d2);
            ReducerSizeTexts.inlet = s;
            unset(c, 90);
            result = 1;
        } else if (c->kind == 300 || c->kind == 400) {
            copy_outside_diameter(c, n);
        } else if (fixed_resistance(c)) {
            return 2;
        }
    }
    if (result == 0) {
        set_param_text(c, 88, s.c_str());
        set_param_text(c, 89, k.c_str());
        c->status[88] = st88;
        c->status[89] = st89;
        set_param_text(n, 88, s.c_str());
        set_param_text(n, 89, k.c_str());
    }
    set_param(c, 11, d1);
    set_param(c, 36, d2);
    c->status[11] = st11;
    c->status[36] = st36;
    if (c->kind != 300 && c->kind != 400) copy_outside_diameter(c, n);
    set_ext_file_name_part(c, 3, spec.c_str());
    c->status[105] = kStatusNotSet;
    derive_dependent_parameters(c, c->kind == 9994 ? 11 : 113, 0);
    describe_component(c, 0);
    set_param(n, 11, d <= 0 ? d1 : d2);
    return result;
}

void global_size_change(const plat::Window*, BRANCH* start, BRANCH* size, int size_given, int warn) {
    BRANCH saved, fresh;
    init_blank_record(&saved, 1);
    init_blank_record(&fresh, 1);
    BRANCH* head = &current_branch_head;
    if (!size_given) {
        copy_branch_record(&saved, head);
        const double throat = largest_fixed_throat(start);
        double& smallest = PermittedDiameterRange.smallest;
        if (!is_set(smallest) || throat > smallest) smallest = throat;
        if (g_seams.current_spec_file().empty()) g_seams.load_pipe_spec("B36_10.SPC");
        BRANCH* next = head->next;
        BRANCH* prev = head->previous;
        clear_branch_record(head);
        std::string spec = get_ext_file_name_part(start, 3);
        set_ext_file_name_part(head, 3, spec.c_str());
        const bool ok = g_seams.size_dialog(head);
        if (ok) copy_branch_record(&fresh, head);
        release_owned_texts_of(head);
        copy_branch_record(head, &saved);
        head->next = next;
        head->previous = prev;
        if (!ok) return;
    } else {
        copy_branch_record(&fresh, size);
    }
    set_param(&fresh, 36, get_param(&fresh, 11));
    fresh.status[36] = fresh.status[11];
    release_owned_texts_of(&saved);
    copy_branch_record(&saved, &fresh);
    const int first_result = size_change_component(start, &fresh, 0);
    if (first_result == 2) return;
    bool stopped = false;
    BRANCH* k = start->previous;
    BRANCH* after = start;
    while (k && k->kind != -127 && k->kind != 10) {
        const int r = size_change_component(k, &fresh, -1);
        describe_component(k, 0);
        if (r != 0) {
            stopped = true;
            break;
        }
        after = k;
        k = k->previous;
    }
    if (!stopped) set_param(head, 11, get_param(after, 11));
    if (first_result == 0) {
        release_owned_texts_of(&fresh);
        copy_branch_record(&fresh, &saved);
        BRANCH* passed = start;
        bool down_stopped = false;
        for (BRANCH* c = start->next; c && c->kind != -127 && c->kind != 10; c = c->next) {
            const int r = size_change_component(c, &fresh, 1);
            describe_component(c, 0);
            if (r != 0) {
                down_stopped = true;
                break;
            }
            passed = c;
        }
        if (down_stopped)
            stopped = true;
        else
            set_param(head, 36, get_param(passed, 36));
    }
    if (warn && stopped)
        plat::message_box(nullptr,
                          "The global size change was stopped prematurely due to either a size change or a library "
                          "component with a fixed size.",
                          "Warning", plat::MB_OK | plat::MB_ICONWARNING);
}

// ---- pipe sizing ----

int exceeds_limit(BRANCH* a, int p, BRANCH* b, int q) {
    const double x = get_param(a, p), y = get_param(b, q);
    if (!is_set(x) || !is_set(y) || x <= y) return 0;
    if (x == 0.0) return 1;
    return (x - y) / std::fabs(x) >= 0.0001 ? 1 : 0;
}

bool any_parameter_given(const BRANCH* rec, int a, int b, int c, int d) {
    for (int id : {a, b, c, d})
        if (id > 0 && rec->status[id] == kStatusGiven) return true;
    return false;
}

void copy_given_value(BRANCH* sizing, BRANCH* branch, int source, int target) {
    if (!given(sizing, source)) return;
    set_param(branch, target, get_param(sizing, source));
    branch->status[target] = kStatusGiven;
    propagate_branch_change(branch, target);
}

void copy_given_flow(BRANCH* sizing, BRANCH* branch, int id) {
    if (!given(sizing, id)) return;
    set_param(branch, id, get_param(sizing, id));
    branch->status[id] = kStatusGiven;
}

void relink_branch(BRANCH* branch) {
    BRANCH* prev = branch;
    BRANCH* k = branch->next;
    while (k && k != branch && k->kind != 10) {
        k->previous = prev;
        prev = k;
        k = k->next;
    }
    if (!k) branch->previous = prev;
}

void sizing_trial(int mode, BRANCH* sizing, BRANCH* branch, double d) {
    BRANCH size;
    init_blank_record(&size, 1);
    set_param(&size, 11, d);
    size.status[11] = kStatusGiven;
    global_size_change(nullptr, branch->next, &size, 1, 0);
    propagate_branch_change(branch, 11);
    if (mode == 1 || mode == 4) {
        copy_given_value(sizing, branch, 38, 13);
        copy_given_value(sizing, branch, 39, 14);
        copy_given_value(sizing, branch, 40, 15);
        copy_given_value(sizing, branch, 120, 34);
    } else {
        for (int id : {13, 14, 15, 34}) copy_given_value(sizing, branch, id, id);
    }
    g_seams.busy_cursor(true);
    solve_branch(nullptr, branch, 0, 0);
    g_seams.busy_cursor(false);
}

int compare_with_limits(int flag, int mode, BRANCH* q, BRANCH* r) {
    auto against = [&](int dp, int head) {
        if (exceeds_limit(r, 91, q, dp) || exceeds_limit(r, 92, q, head)) return 1;
        if (exceeds_limit(q, dp, r, 91) || exceeds_limit(q, head, r, 92)) return -1;
        return 0;
    };
    auto minimum = [&] { return against(91, 92); };
    auto maximum = [&] { return against(118, 119); };
    switch (mode) {
    case 1: return minimum();
    case 2: return maximum();
    case 3: return flag == 1 ? minimum() : maximum();
    case 4: return flag == 1 ? maximum() : minimum();
    default: return 0;
    }
}

namespace {

// One of the four bisections of the pipe sizing.
struct Search {
    BRANCH* sizing;
    BRANCH* branch;
    double dlo, dhi;
    int mode, flag;
    bool lower_bound;    // a lower-bound search (it watches the largest permitted diameter)
    bool second;         // a second ("4 Point") search
    bool second_will_run;
    // 1 a value in *out (or not set), 0 ended without a result, -1 calculation error (return 0),
    // -2 no solutions (return 1).
    int run(double* out);
};

int Search::run(double* out) {
    double lo = dlo, hi = dhi;
    const double width = hi - dlo;
    double f = lo;
    int r = 1;
    // The bracket can stop narrowing before r reaches 0 (a limit met only between two trials that
    // round to the same diameter); a pass cap and a stalled bracket end the search as met.
    double last_width = -1.0;
    for (int pass = 0; r != 0; ++pass) {
        f = (lo + hi) / 2;
        sizing_trial(mode, sizing, branch, f);
        r = compare_with_limits(flag, mode, sizing, branch) * SizingDirection;
        if (r > 0) lo = f;
        if (r < 0) hi = f;
        const double largest = PermittedDiameterRange.largest;
        if (lower_bound && is_set(largest) && largest - f < 1e-6) {
            plat::message_box(nullptr, kNoSolutions, "Error", plat::MB_OK | plat::MB_ICONERROR);
            PermittedDiameterRange.smallest = PermittedDiameterRange.largest = kNotSet;
            return -2;
        }
        const bool upper_counts = !lower_bound || !is_set(largest);
        const bool at_low = std::fabs(f - dlo) < 1e-6 && r < 0;
        const bool at_high = upper_counts && std::fabs(f - dhi) < 1e-6 && r > 0;
        if (at_low || at_high) {
            if (at_low && dlo > SolutionSettings.min_sizing_limit) {
                f = dlo;
                r = 0;
                if (lower_bound) lo = hi = dlo;
                break;
            }
            if (!second) {
                if (second_will_run) return 0;
                const bool high = f - dlo >= 0.0001 || (!lower_bound && SizingDirection == -1);
                calc_error_text(high ? 11 : 10, 0);
                return -1;
            }
            const double bound = lower_bound ? PermittedDiameterRange.smallest : PermittedDiameterRange.largest;
            if (!is_set(bound)) {
                calc_error_text(f - dlo >= 0.0001 ? 11 : 10, 0);
                return -1;
            }
            return 0;
        }
        const double now = hi - lo;
        if (r != 0 && (now == last_width || pass >= 200)) {
            r = 0;
            break;
        }
        last_width = now;
    }
    *out = hi - lo < width - 0.0001 ? f : kNotSet;
    return 1;
}

}  // namespace

int size_pipe_diameter(const plat::Window*, BRANCH* q, BRANCH* branch) {
    g_seams.busy_cursor(true);
    relink_branch(branch);
    const double min_limit = SolutionSettings.min_sizing_limit;
    const double dlo = min_limit > 0.01 ? min_limit : largest_fixed_throat(branch) + 0.01;
    const double dhi = SolutionSettings.max_sizing_limit;
    SizingDirection = 1;
    const bool c1 = any_parameter_given(q, 38, 39, 40, 120) && any_parameter_given(q, 91, 92, 0, 0);
    const bool c2 = any_parameter_given(q, 13, 14, 15, 34) && any_parameter_given(q, 118, 119, 0, 0);
    const bool c1b = any_parameter_given(q, 13, 14, 15, 34) && any_parameter_given(q, 91, 92, 0, 0);
    const bool c2b = any_parameter_given(q, 38, 39, 40, 120) && any_parameter_given(q, 118, 119, 0, 0);
    const bool four = SizingPointMode == 1;
    auto first_dp = [&] { return get_param(branch->next, 91); };
    auto probe_direction = [&](int mode) {
        sizing_trial(mode, q, branch, dlo);
        const double at_lo = first_dp();
        sizing_trial(mode, q, branch, dhi);
        const double at_hi = first_dp();
        if (is_set(at_lo) && is_set(at_hi) && at_lo < at_hi) SizingDirection = -1;
    };
    if (c1) probe_direction(1);
    if (c2) probe_direction(2);
    auto fail = [&] {
        g_seams.busy_cursor(false);
        plat::message_box(nullptr, kNoSolutions, "Error", plat::MB_OK | plat::MB_ICONERROR);
        return 0;
    };
    const int s = SizingDirection;
    if (c1) {
        sizing_trial(1, q, branch, s == 1 ? dlo : dhi);
        if (compare_with_limits(0, 1, q, branch) < 0) return fail();
    }
    if (c2) {
        sizing_trial(2, q, branch, s == 1 ? dhi : dlo);
        if (compare_with_limits(0, 2, q, branch) > 0) return fail();
    }
    double& upper_slot = s == 1 ? PermittedDiameterRange.largest : PermittedDiameterRange.smallest;
    double& lower_slot = s == 1 ? PermittedDiameterRange.smallest : PermittedDiameterRange.largest;
    auto tighter = [&](double candidate, double current, bool is_largest) {
        if (!is_set(current)) return true;
        return is_largest ? candidate < current : candidate > current;
    };
    if (!is_set(upper_slot)) {
        double bound = kNotSet;
        if (c1) {
            Search a{q, branch, dlo, dhi, 4, 0, false, false, four && c1b};
            int rc = a.run(&bound);
            if (rc == -1) return g_seams.busy_cursor(false), 0;
            if (rc == -2) return g_seams.busy_cursor(false), 1;
            if (rc == 0) bound = kNotSet;
        }
        upper_slot = bound;
        if (four && c1b) {
            double second = kNotSet;
            Search b{q, branch, dlo, dhi, 3, 1, false, true, false};
            int rc = b.run(&second);
            if (rc == -1) return g_seams.busy_cursor(false), 0;
            if (rc == -2) return g_seams.busy_cursor(false), 1;
            if (rc == 1 && is_set(second) && tighter(second, upper_slot, s == 1)) upper_slot = second;
        }
    }
    if (!is_set(lower_slot)) {
        const double top = is_set(PermittedDiameterRange.largest) ? PermittedDiameterRange.largest : dhi;
        double bound = kNotSet;
        if (c2) {
            Search a{q, branch, dlo, top, 3, 0, true, false, four && c2b};
            int rc = a.run(&bound);
            if (rc == -1) return g_seams.busy_cursor(false), 0;
            if (rc == -2) return g_seams.busy_cursor(false), 1;
            if (rc == 0) bound = kNotSet;
        }
        lower_slot = bound;
        if (four && c2b) {
            double second = kNotSet;
            Search b{q, branch, dlo, top, 4, 1, true, true, false};
            int rc = b.run(&second);
            if (rc == -1) return g_seams.busy_cursor(false), 0;
            if (rc == -2) return g_seams.busy_cursor(false), 1;
            if (rc == 1 && is_set(second) && tighter(second, lower_slot, s != 1)) lower_slot = second;
        }
    }
    g_seams.busy_cursor(false);
    auto& range = PermittedDiameterRange;
    if (is_set(range.smallest) && is_set(range.largest) && range.largest < range.smallest) {
        range.smallest = range.largest = kNotSet;
        plat::message_box(nullptr, kNoSolutions, "Error", plat::MB_OK | plat::MB_ICONERROR);
    }
    return 1;
}

// ---- orifice sizing ----

int size_orifice_throat(const plat::Window*, BRANCH* q, BRANCH* branch) {
    BRANCH* orifice = SizedOrifice;
    const double id = orifice ? get_param(orifice, 11) : kNotSet;
    if (!orifice || !is_set(id) || id <= 0.0002) {
        plat::message_box(nullptr, "The orifice needs an inside diameter before its throat can be sized.", "Error",
                          plat::MB_OK | plat::MB_ICONERROR);
        unset(q, 139);
        return 0;
    }
    const double target = get_param(q, 91);
    double lo = 0.0001, hi = id - 0.0001;
    double d = kNotSet;
    // The search halves the bracket each pass; the cap only guards a tolerance too fine for the
    // diameter to resolve.
    for (int pass = 0; std::fabs(lo - hi) > SolutionSettings.solution_tolerance && pass < 200; ++pass) {
        for (int p : {13, 14, 15, 38, 39, 40, 34}) copy_given_flow(q, branch, p);
        unset(branch, 91);
        d = (lo + hi) / 2;
        set_param(orifice, 72, d / id);
        set_param(orifice, 104, d);
        set_param(orifice, 103, 3.14159265 / 4 * d * d);
        derive_dependent_parameters(orifice, 11, 0);
        propagate_branch_change(branch, 113);
        g_seams.busy_cursor(true);
        solve_branch(nullptr, branch, 0, 0);
        g_seams.busy_cursor(false);
        const double dp = get_param(branch, 91);
        if (!is_set(dp)) {
            plat::message_box(nullptr, "No solutions are possible.", "Error", plat::MB_OK | plat::MB_ICONERROR);
            return 0;
        }
        if (dp <= target) {
            hi = d;
            if (branch->limited_flow == 1) {
                plat::message_box(nullptr, "Sonic velocity has been reached.  No solutions are possible", "Error",
                                  plat::MB_OK | plat::MB_ICONERROR);
                return 0;
            }
        } else {
            lo = d;
        }
    }
    if (!is_set(d)) {
        unset(q, 139);
        return 0;
    }
    const double delta = get_param(branch, 91) - target;
    if (delta >= -0.5 * target && delta <= 0.5 * target) {
        set_param(q, 139, d);
        return 1;
    }
    plat::message_box(nullptr,
                      delta > 0.5 * target
                          ? "No solutions are possible.  DP is too small for the given pipe size and flow rate."
                          : "No solutions are possible.  The orifice throat size would be too small for the "
                            "specified flow rate and DP.",
                      "Error", plat::MB_OK | plat::MB_ICONERROR);
    unset(q, 139);
    return 0;
}
