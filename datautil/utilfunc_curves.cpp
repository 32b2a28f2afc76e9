// The basic record of the resistance-curve kinds (size-, parameter- and flow-dependent
// components) and of the pump: the fitted curves and limits taken from rules_db, the metric
// entries converted to US units, and the fixed 503- and 323-byte layouts.
#include "CORE/gen_util.h"
#include "rules_db.h"
#include "utilfunc_detail.h"
#include "utilfunc_records.h"

#include <cstdio>

namespace utilfunc::records {
namespace {

using detail::lg;

// The fourteen fitted values from the first number on, each as its six-digit text, the way
// the file keeps them. A missing number fails.
bool fitted_texts(int first, Texts& out) {
    out.clear();
    for (int n = first; n < first + 14; ++n) {
        auto v = rules_db::fact_r(n);
        if (!v) return false;
        out.push_back(lg(*v));
    }
    return true;
}

struct CurveRecord {
    std::string cls, name, created, adescr, unit;
    std::string inlet = "1", outlet = "1", elevation, min, max, density = "1";
    std::string text80, text30;
    Texts kind_buttons;          // S and T: K, Cv, L/D
    int16_t second_word = 2;
    int fitted_from = 1;
    // Category of the Min and Max for the effective limits; 0 leaves them as entered.
    int limit_category = 5;
    bool convert_ids = false;
};

bool split_curve_record(const std::string& ft, const Texts& t, CurveRecord& r) {
    if (ft == "S" && t.size() == 11) {
        r.cls = t[0], r.name = t[1], r.created = t[2];
        r.kind_buttons = {t[3], t[4], t[5]};
        r.adescr = t[6], r.unit = t[7], r.elevation = t[8], r.min = t[9], r.max = t[10];
        return true;
    }
    if (ft == "T" && t.size() == 15) {
        r.cls = t[0], r.name = t[1], r.created = t[2];
        r.kind_buttons = {t[3], t[4], t[5]};
        r.adescr = t[6], r.unit = t[7], r.inlet = t[8], r.outlet = t[9], r.elevation = t[10];
        r.min = t[11], r.max = t[12], r.text80 = t[13], r.text30 = t[14];
        r.convert_ids = true;
        // The range of a parameter-dependent component is in its own Parameter Units, which the
        // Unit Type does not relabel: dividing it by 2.54 would compare unlike quantities.
        r.limit_category = 0;
        return true;
    }
    if (ft == "W" && t.size() == 12) {
        r.cls = t[0], r.name = t[1], r.created = t[2], r.adescr = t[3], r.unit = t[4];
        r.inlet = t[5], r.outlet = t[6], r.elevation = t[7], r.min = t[8], r.max = t[9];
        r.text30 = t[10], r.density = t[11];
        r.second_word = get_dtype(t[10]);
        r.fitted_from = 11;
        r.limit_category = 3;
        r.convert_ids = true;
        return true;
    }
    return false;
}

}  // namespace

void write_header(int16_t version, int16_t second_word) {
    w_file::OutDevice* o = detail::out();
    o->seek(0);
    o->i16(version);
    o->i16(second_word);
    o->fixed_text(date_time_text(), 19);
}

void replace_adescr(const std::string& text) {
    rules_db::remove_facts("ADESCR");
    rules_db::add_fact("ADESCR", text);
}

bool write_curve_basic(const std::string& file_type, const Texts& texts) {
    CurveRecord r;
    if (!split_curve_record(file_type, texts, r)) return false;
    Texts fitted;
    if (!fitted_texts(r.fitted_from, fitted)) return false;

    std::string unit = upper_case(r.unit);
    std::string inlet = r.convert_ids ? convertunits(1, unit, r.inlet) : r.inlet;
    std::string outlet = r.convert_ids ? convertunits(1, unit, r.outlet) : r.outlet;
    std::string elevation = convertunits(2, unit, r.elevation);
    std::string conv_min = r.limit_category ? convertunits(r.limit_category, unit, r.min) : r.min;
    std::string conv_max = r.limit_category ? convertunits(r.limit_category, unit, r.max) : r.max;

    std::vector<double> fit, ids, user, conv, density;
    if (!modify_list(fitted, fit, blank_real, blank_real) ||
        !modify_list({inlet, outlet, elevation}, ids, blank_real, blank_real) ||
        !modify_list({r.min, r.max}, user, blank_real, blank_real) ||
        !modify_list({conv_min, conv_max}, conv, blank_real, blank_real) ||
        !modify_list({r.density}, density, blank_real, blank_real))
        return false;

    int16_t kind = 0;
    if (file_type != "W" && !make_etype(r.kind_buttons[0], r.kind_buttons[1], r.kind_buttons[2], kind)) return false;

    double fwd_lo = 0, fwd_hi = 0, rev_lo = 0, rev_hi = 0;
    set_limits(fit[5], conv[0], fwd_lo, fit[6], conv[1], fwd_hi);
    set_limits(fit[12], conv[0], rev_lo, fit[13], conv[1], rev_hi);

    replace_adescr(r.adescr);
    std::string label = get_hlabel("Dummy");

    w_file::OutDevice* o = detail::out();
    write_header(4, r.second_word);
    o->fixed_text(r.cls, 23);
    o->fixed_text(r.name, 23);
    o->fixed_text(r.name, 23);
    o->fixed_text(r.created, 23);
    o->fixed_text(r.unit, 12);
    o->fixed_text(label, 12);
    o->fixed_text("Dummy", 12);
    o->i16(0);
    o->i16(0);
    o->i16(kind);
    write_base({fit[0], fit[1], fit[2], fit[3], fit[4], 1.0, fwd_lo, fwd_hi, user[0], user[1]});
    o->i16(kind);
    write_base({fit[7], fit[8], fit[9], fit[10], fit[11], 1.0, rev_lo, rev_hi, user[0], user[1]});
    write_base({file_type == "S" ? 1.0 : ids[0], file_type == "S" ? 1.0 : ids[1], ids[2], 1.0, 1.0, 1.0, 1.0,
                file_type == "W" ? density[0] : 1.0});
    o->fixed_text(file_type == "T" ? r.text80 : std::string(), 80);
    o->fixed_text(file_type == "S" ? std::string() : r.text30, 30);
    return true;
}

bool write_pump_basic(const Texts& t) {
    if (t.size() < 13) return false;
    Texts six;
    if (!get_coefs(t[2], t[11], t[12], six)) return false;
    std::string unit = upper_case(t[5]);
    Texts texts = {convertunits(1, unit, t[6]), convertunits(1, unit, t[7]), convertunits(2, unit, t[8]), "", "", "",
                   ""};
    texts.insert(texts.end(), six.begin(), six.end());
    // A blower's flows are in m3/hr on a metric sheet and in cfm in the file, like its fitted range.
    const int flow_category = t[2] == "Blower/Compressor" ? 6 : 3;
    texts.push_back(convertunits(flow_category, unit, t[9]));
    texts.push_back(convertunits(flow_category, unit, t[10]));
    texts.push_back(t[9]);
    texts.push_back(t[10]);
    std::vector<double> r;   // r[0] .. r[16] are r1 .. r17
    if (!modify_list(texts, r, blank_real, blank_real)) return false;

    double low = 0, high = 0;
    set_pump_limits(t[2], r[11], r[13], low, r[12], r[14], high);
    replace_adescr(t[4]);

    w_file::OutDevice* o = detail::out();
    write_header(4, 0);
    for (size_t i : {0, 1, 2, 3}) o->fixed_text(t[i], 23);
    o->fixed_text(t[5], 12);
    o->fixed_text("Dummy", 12);
    o->fixed_text("Dummy", 12);
    o->i16(0);
    o->i16(0);
    write_base({r[7], r[8], r[9], r[10], low, high, r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[15], r[16], 1.0, 1.0,
                1.0, 1.0, 1.0});
    return true;
}

}  // namespace utilfunc::records
