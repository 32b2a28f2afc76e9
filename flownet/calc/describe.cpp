// Description texts, type codes and drawing symbols of every component kind. Sizes are in
// inches and angles in degrees; the degree sign is the DOS byte 0xF8, which the stored text
// carries as a blank.
#include "calc/describe.h"

#include "calc/text_format.h"
#include "fluids/param_units.h"
#include "fluids/pipe_specs.h"
#include "fluids/units.h"
#include "model/branch.h"
#include "model/ext_file_name.h"
#include "model/params.h"
#include "model/record_fields.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

#define DEG "\xF8"

// What get_param_text gives for the record's own text fields, read in line: every description
// reads several of them (the size, the schedule, the name). Other ids go through it.
const char* param_text(BRANCH* rec, int id) {
    if (rec) {
        switch (id) {
        case 88: terminate_branch_texts(rec); return rec->nominal_size;
        case 89: terminate_branch_texts(rec); return rec->schedule;
        case 106: terminate_branch_texts(rec); return rec->component_name;
        default: break;
        }
    }
    return get_param_text(rec, id);
}

// Whether the user gave the component's bore. A turn exchanges the inlet and outlet diameters with
// their marks, so a one-bore component the solution or the user turned round carries the mark on
// its outlet diameter, the same value: it is described by the bore it was given, as before the turn.
bool bore_given(const BRANCH* rec) {
    if (rec->status[11] == kStatusGiven) return true;
    return rec->status[36] == kStatusGiven && get_param(rec, 36) == get_param(rec, 11);
}

std::string text_of(BRANCH* rec, int id) {
    const char* t = param_text(rec, id);
    return t ? std::string(t, short_text_length(t)) : std::string();
}

// text_of into a string the caller keeps, without a new one.
void read_text(std::string& out, BRANCH* rec, int id) {
    const char* t = param_text(rec, id);
    if (t) out.assign(t, short_text_length(t));
    else out.clear();
}

std::string three_decimals(double v) {
    std::string text;
    append_fixed(text, v, 3);
    return text;
}

// A value of parameter id in its display unit, with the unit's name.
double to_display(int id, double value) {
    const ParamUnitEntry& u = ParameterUnits[id];
    return convert_units(u.category, u.base_row, u.display_row, value, 1);
}
std::string display_unit_name(int id) {
    const ParamUnitEntry& u = ParameterUnits[id];
    return get_unit_name(u.category, u.display_row, 1);
}

// The position of a valve within its group.
int valve_position(int sub_kind) {
    int g = 10 * (sub_kind / 10);
    return g == 70 ? sub_kind - g + 2 : sub_kind - g - 1;
}

const char* pick(const char* const* words, int n, int i) { return i >= 0 && i < n ? words[i] : ""; }

// The name of a named component without a count prefix left from an earlier description (the
// stored name loses the prefix too). Read in place in the record's field; a name that loses its
// prefix is kept in keep.
std::string_view bare_name(DescribeWork& w, const std::string& prefix, std::string& keep) {
    const char* t = param_text(w.rec, 106);
    if (!t) return {};
    const std::string_view name(t, short_text_length(t));
    if (!prefix.empty() && name.compare(0, prefix.size(), prefix) == 0) {
        keep.assign(name.substr(prefix.size()));
        set_param_text(w.rec, 106, keep.c_str());
        return keep;
    }
    return name;
}

// Appends what "%s" of text appends (up to its first NUL).
void add_text(std::string& out, const std::string& text) { out.append(text.c_str()); }
void add_text(std::string& out, std::string_view text) { out.append(text.substr(0, text.find('\0'))); }

// What text_of reads, in place: the record's own text field stays where it is while it is used.
std::string_view field_text(BRANCH* rec, int id) {
    const char* t = param_text(rec, id);
    return t ? std::string_view(t, short_text_length(t)) : std::string_view();
}

// True for a name that storing it as the description leaves as it is: not empty, no longer than
// the field, without a character above 127.
bool stands_as_text(std::string_view name) {
    if (name.empty() || name.size() > static_cast<size_t>(kDescriptionChars)) return false;
    for (const char c : name)
        if (static_cast<unsigned char>(c) >= 128) return false;
    return true;
}

// A described piece ends where snprintf into the descriptions' 512-byte buffer ended it.
void end_piece(std::string& out, size_t start) {
    if (out.size() - start > 511) out.resize(start + 511);
}

// A fitting's text as the formats "%s<name>, %s\" <form>" make it: the count prefix, the name,
// the size in inches and, when there is one, the form word.
void fitting_text(DescribeWork& w, const std::string& P, const char* name, const char* form) {
    if (!w.with_text) return;
    std::string& t = w.text;
    t.clear();
    add_text(t, P);
    t += name;
    t += ", ";
    add_text(t, w.size_text);
    t += '"';
    if (form) {
        t += ' ';
        t += form;
    }
    end_piece(t, 0);
}

// The pipe text is the text of the commonest component, built straight into the description
// without a format to read: what the formats "%s%sPipe, NPS %s, sched %s" and the others make.
void describe_pipe(DescribeWork& w, const std::string& P, const std::string& U) {
    BRANCH* r = w.rec;
    set_type_code(r, "P");
    w.symbol = 0;
    if (!w.with_text) return;
    // The schedule and size are read where the record keeps them.
    const std::string_view sched = field_text(r, 89);
    const std::string_view nps = field_text(r, 88);
    std::string& t = w.text;
    t.clear();
    add_text(t, P);
    add_text(t, U);
    t += "Pipe, ";
    if (bore_given(r) && nps.empty()) {
        append_fixed(t, get_param(r, 11), 3);
        t += "\" custom";
    } else if (r->status[66] == kStatusGiven || w.size_text == "NONE") {
        append_fixed(t, get_param(r, 66), 3);
        t += "\" OD";
        if (sched != "NONE") {
            t += ", class ";
            add_text(t, sched);
        }
    } else {
        t += "NPS ";
        add_text(t, w.size_text);
        if (sched != "NONE") {
            t += ", sched ";
            add_text(t, sched);
        }
    }
    end_piece(t, 0);
    const double length = get_param(r, 80);
    if (is_set(length) && !w.short_form) {
        const size_t start = t.size();
        t += ", ";
        append_fixed(t, to_display(80, length), 2);
        t += ' ';
        add_text(t, display_unit_name(80));
        end_piece(t, start);
    }
}

void describe_valve(DescribeWork& w, const std::string& P, const std::string& Z) {
    static const char* const kPositions[] = {"inline", "angle", "Y-ptrn", "inline", "angle", "Y-ptrn"};
    static const char* const kPlug[] = {"2-way", "3-way, thru", "3-way, angle"};
    static const char* const kSwing[] = {"vert disc", "angled disc"};
    static const char* const kTilt[] = {"5", "15"};
    static const char kGlobe[] = {'I', 'A', 'Y'};
    BRANCH* r = w.rec;
    const int s = r->sub_kind, g = 10 * (s / 10), p = valve_position(s);
    // Built straight into the text, as the formats "%sGate valve%s", "%sGlobe valve%s, %s" and the
    // others make it: the count prefix, the name, the size and the position word, if any.
    auto say = [&](const char* lead, const char* name, const char* position) {
        if (!w.with_text) return;
        std::string& t = w.text;
        t.clear();
        add_text(t, P);
        t += lead;
        t += name;
        add_text(t, Z);
        if (position) {
            t += ", ";
            t += position;
        }
        end_piece(t, 0);
    };
    bool reducible = false;
    switch (g) {
    case 10: say("", "Gate valve", nullptr); set_type_code(r, "Va"); w.symbol = 11; reducible = true; break;
    case 20: {
        say("", "Globe valve", pick(kPositions, 6, p));
        char code[5] = {'V', 'G', p >= 0 && p < 3 ? kGlobe[p] : '\0', '\0', '\0'};
        set_type_code(r, code);
        w.symbol = static_cast<int16_t>(8 + p);
        reducible = true;
        break;
    }
    case 30: say("", "Ball valve", nullptr); set_type_code(r, "VB"); w.symbol = 12; reducible = true; break;
    case 40: say("", "Butterfly valve", nullptr); set_type_code(r, "Vu"); w.symbol = 13; break;
    case 50:
        say("", "Plug valve", pick(kPlug, 3, p));
        set_type_code(r, p == 0 ? "VPT" : "VPe");
        w.symbol = static_cast<int16_t>(14 + p);
        reducible = true;
        break;
    case 60:
        say("", "Stop check valve", pick(kPositions, 6, p));
        set_type_code(r, "VCS");
        w.symbol = static_cast<int16_t>(17 + p);
        reducible = true;
        break;
    case 70:
        say("", "Lift check valve", pick(kPositions, 6, p));
        set_type_code(r, "VCL");
        w.symbol = static_cast<int16_t>(17 + p);
        reducible = true;
        break;
    case 80:
        say("", "Swing check valve", pick(kSwing, 2, p));
        set_type_code(r, "VCW");
        w.symbol = static_cast<int16_t>(22 + p);
        break;
    case 90:
        say(pick(kTilt, 2, p), DEG " tilt disc check valve", nullptr);
        set_type_code(r, "VCT");
        w.symbol = static_cast<int16_t>(24 + p);
        break;
    case 100: say("", "Poppet foot check valve", nullptr); set_type_code(r, "VCP"); w.symbol = 26; break;
    case 110: say("", "Hinged foot check valve", nullptr); set_type_code(r, "VCH"); w.symbol = 27; break;
    default: break;
    }
    if (reducible && w.reduced_seat && w.with_text) w.text += ", rdc st";
}

void describe_orifice(DescribeWork& w, const std::string& P) {
    BRANCH* r = w.rec;
    const int s = r->sub_kind;
    if (w.with_text) {
        const char* m = s >= 310 && s <= 319 ? "Meter " : s >= 320 && s <= 329 ? "Flow " : "";
        const std::string e = orifice_edge_word(s);
        const std::string throat =
            describe_format("%.3f %s", to_display(104, get_param(r, 104)), display_unit_name(104).c_str());
        if (!text_of(r, 88).empty())
            w.text = describe_format("%s%sOrifice%s NPS %s X %s", P.c_str(), m, e.c_str(), w.size_text.c_str(), throat.c_str());
        else
            w.text = describe_format("%s%sOrifice%s %.3f %s X %s", P.c_str(), m, e.c_str(), to_display(11, get_param(r, 11)),
                                     display_unit_name(11).c_str(), throat.c_str());
    }
    set_type_code(r, s == 322 ? "FOB" : s == 323 ? "FOT" : s == 324 ? "FOR" : "FO");
    w.symbol = s == 322 ? 50 : s == 323 ? 52 : s == 324 ? 51 : s == 310 ? 28 : 29;
}

void describe_reducer(DescribeWork& w, const std::string& P, bool enlarger) {
    BRANCH* r = w.rec;
    const char* word = enlarger ? "Enlarger" : "Reducer";
    const double length = get_param(r, 90);
    const bool graded = is_set(length) && length > 1e-12;
    set_type_code(r, enlarger ? (graded ? "FEG" : "FES") : (graded ? "FRG" : "FRS"));
    w.symbol = enlarger ? 32 : 31;
    if (!w.with_text) return;
    // Built straight into the text, as the formats "%s%s, %s X %s\" X %-.0f" DEG, "%s%s, %s X %s\" sud"
    // and their shorter forms make it.
    std::string& t = w.text;
    t.clear();
    add_text(t, P);
    t += word;
    if (!w.inlet_text.empty() && !w.outlet_text.empty()) {
        t += ", ";
        add_text(t, w.inlet_text);
        t += " X ";
        add_text(t, w.outlet_text);
        if (graded) {
            t += "\" X ";
            append_fixed(t, get_param(r, 73) * 180.0 * 0.3183098865475127, 0);
            t += DEG;
        } else {
            t += "\" sud";
        }
    } else if (!w.inlet_text.empty()) {
        t += ", ";
        add_text(t, w.inlet_text);
        t += graded ? "\"" : "\" sud";
    } else if (!graded) {
        t += ", sud";
    }
    end_piece(t, 0);
}

void describe_bend(DescribeWork& w, const std::string& P) {
    BRANCH* r = w.rec;
    const double a = get_param(r, 75), x = get_param(r, 74);
    const char* pc = P.c_str();
    const char* f = w.size_text.c_str();
    switch (r->sub_kind) {
    case 0:
        if (w.with_text && is_set(a) && is_set(x)) w.text = describe_format("%sBend, %s\" X %-.0f" DEG ", r/d= %.1f", pc, f, a, x);
        set_type_code(r, "FBS");
        w.symbol = 1;
        break;
    case 1:
        if (w.with_text && is_set(a)) w.text = describe_format("%sBend, %s\" %2.0f" DEG " mitre", pc, f, a);
        set_type_code(r, "FBM");
        w.symbol = 2;
        break;
    case 2:
        if (w.with_text) w.text = describe_format("%sBend, %s\" 180" DEG " close ptrn", pc, f);
        set_type_code(r, "FBC");
        w.symbol = 3;
        break;
    default: break;
    }
}

void describe_elbow(DescribeWork& w, const std::string& P) {
    static const char* const kForms[] = {"45" DEG " Thr/SW", "90" DEG " Thr/SW", "90" DEG " SR flg/BW", "90" DEG " LR flg/BW"};
    static const char* const kCodes[] = {"FL4", "FL9", "FLFS", "FLFL"};
    const int s = w.rec->sub_kind;
    if (s < 0 || s > 3) return;
    fitting_text(w, P, "Elbow", kForms[s]);
    set_type_code(w.rec, kCodes[s]);
    w.symbol = static_cast<int16_t>(4 + s);
}

void describe_tee(DescribeWork& w, const std::string& P) {
    const int s = w.rec->sub_kind;
    if (s < 1 || s > 4) return;
    const bool run = s == 1 || s == 3;
    if (w.short_form)
        fitting_text(w, s == 4 ? std::string() : P, "Tee", nullptr);
    else
        fitting_text(w, P, "Tee", run ? "Thru Run" : "Thru Branch");
    set_type_code(w.rec, run ? "FTR" : "FTB");
    if (s == 1) w.symbol = 33;
    if (s == 2) w.symbol = 34;
}

void describe_entrance_exit(DescribeWork& w, const std::string& P) {
    const int kind = w.rec->kind, s = w.rec->sub_kind;
    if (kind == 1000) {
        fitting_text(w, P, "Entrance", "proj");
        set_type_code(w.rec, "II");
        w.symbol = 37;
    } else if (kind == 1010 && (s == 1 || s == 2)) {
        fitting_text(w, P, "Entrance", s == 1 ? "sharp-edged" : "rnd flsh");
        set_type_code(w.rec, s == 1 ? "IS" : "IR");
        w.symbol = static_cast<int16_t>(37 + s);
    } else if (kind == 1100 && s >= 0 && s <= 2) {
        static const char* const kForms[] = {"proj", "sharp-edged", "flush"};
        static const char* const kCodes[] = {"OP", "OS", "OR"};
        fitting_text(w, P, "Exit", kForms[s]);
        set_type_code(w.rec, kCodes[s]);
        w.symbol = static_cast<int16_t>(37 + s);
    }
}

void describe_named(DescribeWork& w, const std::string& P, const std::string& Z) {
    BRANCH* r = w.rec;
    const int kind = r->kind;
    // The library tag is made where it is used: the commonest named components carry none.
    switch (kind) {
    case 1200: {
        if (w.with_text) {
            std::string name = text_of(r, 106);
            w.text = name.empty() ? "Custom Pump" + Z : name + Z;
        }
        set_type_code(r, r->sub_kind == 1210 ? "uP" : "uC");
        w.symbol = r->sub_kind == 1210 ? 36 : 35;
        break;
    }
    case 1300: {
        const int s = r->sub_kind;
        const char* base = control_valve_text(s);
        if (!base) break;
        if (w.with_text) {
            std::string name = text_of(r, 106);
            w.text = name.empty() ? base + Z : name;
        }
        set_type_code(r, s == 1 ? "PCV" : s == 320 ? "FCV" : "BPCV");
        w.symbol = s == 1 ? 54 : s == 320 ? 53 : 55;
        break;
    }
    case 9994:
    case 9995:
    case 9997: {
        if (w.with_text) {
            std::string keep;
            const std::string_view name = bare_name(w, P, keep);
            w.text.assign(library_tag(w.short_form, kind));
            w.text += P;
            w.text += name;
            if (kind == 9994) w.text += Z;
        }
        set_type_code(r, kind == 9994 ? "LSD" : kind == 9995 ? "LPD" : "LFD");
        w.symbol = kind == 9994 ? 49 : kind == 9995 ? 48 : 46;
        break;
    }
    case 9996: {
        w.symbol = 47;
        if (!w.with_text) break;
        std::string keep;
        const std::string_view name = bare_name(w, P, keep);
        if (name.empty()) {
            w.text.assign(P);
            w.text += "Library Pump";
        } else {
            w.text.assign(library_tag(w.short_form, kind));
            w.text += P;
            w.text += name;
        }
        break;
    }
    case 9998:
    case 9999: {
        if (w.with_text && P.empty() && Z.empty() && stands_as_text(field_text(r, 106))) {
            // The solver reads the tee-leg items' names (a good part of a network's records)
            // in their descriptions: a name already stored as it stands is kept, not rebuilt.
            w.text_in_place = true;
        } else if (w.with_text) {
            std::string keep;
            const std::string_view name = bare_name(w, P, keep);
            if (P.empty() && Z.empty() && !name.empty()) {
                w.text.assign(name);   // the name as it stands, the commonest text of all
            } else {
                w.text.assign(P);
                if (name.empty()) w.text += "Custom Component";
                else w.text += name;
                w.text += Z;
            }
        }
        set_type_code(r, kind == 9998 ? "L" : "s");
        w.symbol = kind == 9998 ? 45 : 40;
        break;
    }
    default: break;
    }
}

}  // namespace

std::string component_count_prefix(const BRANCH* rec) {
    if (!rec || rec->count < 2) return "";
    return describe_format("[%d] ", rec->count);
}

std::string size_suffix(int short_form, const std::string& size_text) {
    return short_form ? describe_format(", %s\"", size_text.c_str()) : "";
}

std::string length_unit_prefix(int short_form) {
    return short_form ? display_unit_name(80) + " " : "";
}

std::string library_tag(int short_form, int kind) {
    if (!short_form) return "";
    switch (kind) {
    case 9994: return "[Size Dependent] ";
    case 9995: return "[Parameter Dependent] ";
    case 9996: return "[Library Pump] ";
    case 9997: return "[Flow Dependent] ";
    default: return "";
    }
}

std::string orifice_edge_word(int sub_kind) {
    switch (sub_kind) {
    case 322: return " [Beveled],";
    case 323: return " [Thick],";
    case 324: return " [Rounded],";
    default: return ",";
    }
}

bool is_tee_leg_name(const char* name) {
    return name && (std::strcmp(name, "TEE_LEG BCH1-4") == 0 || std::strcmp(name, "TEE_LEG\xDE" "BCH1-4") == 0);
}

const char* control_valve_text(int sub_kind) {
    switch (sub_kind) {
    case 1: return "Pressure Regulator";
    case 320: return "Flow Control Valve";
    case 1310: return "Back-Pressure Regulator";
    default: return nullptr;
    }
}

void name_control_valve_by_kind(BRANCH* rec) {
    if (!rec || rec->kind != 1300 || rec->component_name[0] != '\0') return;
    const char* text = control_valve_text(rec->sub_kind);
    if (!text) return;
    set_param_text(rec, 106, text);
    rec->status[106] = kStatusGiven;
}

void subkind_from_description(BRANCH* rec) {
    if (!rec) return;
    const std::string d = text_of(rec, 106);
    auto has = [&](const char* word) { return d.find(word) != std::string::npos; };
    int16_t& s = rec->sub_kind;
    switch (rec->kind) {
    case 100:
        if (s == 100) break;
        if (s == 9999)
            for (int id = 144; id <= 148; ++id) set_param(rec, id, kNotSet);
        if (has("Circular")) s = 1;
        else if (has("Rectangular")) s = 2;
        else if (has("Triangular")) s = 3;
        else if (has("Trapizoidal")) s = 4;
        break;
    case 200:
        if (has("Poppet")) s = 100;
        else if (has("Hinged")) s = 110;
        else if (has("Globe")) s = has("inline") ? 21 : has("angle") ? 22 : 23;
        else if (has("Plug")) s = has("2-way") ? 51 : has("thru") ? 52 : 53;
        else if (has("Stop")) s = has("inline") ? 61 : has("angle") ? 62 : 63;
        else if (has("Lift")) s = has("inline") ? 71 : 72;
        else if (has("Swing")) s = has("Vertical") ? 81 : 82;
        else if (has("Tilt")) s = has("15") ? 92 : 91;
        break;
    case 700: s = has("mitre") ? 1 : has("180") ? 2 : 0; break;
    case 800: s = has("45") ? 0 : has("threaded/SW") ? 1 : has("SR") ? 2 : 3; break;
    case 900: s = has("run") ? 1 : 2; break;
    case 1010: s = has("sharp") ? 1 : 2; break;
    case 1100: s = has("projecting") ? 0 : has("sharp") ? 1 : 2; break;
    default: break;
    }
}

std::string nominal_size_of(BRANCH* rec, double inside_diameter) {
    std::string nps, schedule;
    double od = -127.0, wall = -127.0;
    const std::string spec = ext_file_name_part(rec, 3);
    if (diameter_to_nps(spec.c_str(), inside_diameter, nps, od, schedule, wall)) return nps;
    return "";
}

void determine_size_text(DescribeWork& w, double outlet_diameter_at_start) {
    BRANCH* r = w.rec;
    const double id = get_param(r, 11);
    // Read in place: nothing below reads another catalogue name while the size is worked out.
    const std::string& spec = ext_file_name_part(r, 3);
    // The size is worked out in the description's own size text; a failed look-up leaves the
    // nominal size it started from there, which is then the text when the diameter is not given.
    std::string& s = w.size_text;
    read_text(s, r, 88);
    std::string schedule;
    double od = -127.0, wall = -127.0;
    if (outlet_diameter_at_start != id && diameter_to_nps(spec.c_str(), id, s, od, schedule, wall)) return;
    if (bore_given(r)) {
        if (diameter_to_nps(spec.c_str(), id, s, od, schedule, wall)) {
            // The size found goes with its schedule: a nominal size alone reads "sched " with
            // nothing after it.
            set_param_text(r, 88, s.c_str());
            if (!schedule.empty()) set_param_text(r, 89, schedule.c_str());
        } else {
            s.clear();
            append_fixed(s, id, 3);
        }
    }
}

void determine_end_texts(DescribeWork& w) {
    BRANCH* r = w.rec;
    // The description is read where the record keeps it: nothing below writes it.
    const std::string_view d = field_text(r, 106);
    const double id = get_param(r, 11), d2 = get_param(r, 36);
    size_t comma = d.find(", ");
    if (comma != std::string::npos) {
        size_t start = comma + 2;
        w.inlet_text = d.substr(start, d.find(' ', start) - start);
    } else {
        w.inlet_text = nominal_size_of(r, id);
    }
    if (w.inlet_text == "NONE" || w.inlet_text.empty()) w.inlet_text = three_decimals(id);
    size_t x = d.find("X ");
    if (x != std::string::npos) {
        size_t start = x + 2;
        size_t end = d.find('"', start);
        if (end == std::string::npos) end = d.find(" inch", start);
        w.outlet_text = d.substr(start, end == std::string::npos ? std::string::npos : end - start);
    } else {
        w.outlet_text = nominal_size_of(r, d2);
    }
    if (w.inlet_text == "-127.000" || w.outlet_text == "-127.000") {
        std::string in = nominal_size_of(r, id);
        if (!in.empty()) {
            w.inlet_text = in;
            set_param_text(r, 88, w.size_text.c_str());
        } else {
            w.inlet_text = three_decimals(id);
        }
        std::string out = nominal_size_of(r, d2);
        w.outlet_text = out.empty() ? three_decimals(d2) : out;
    }
    if (w.outlet_text == "NONE" || w.outlet_text.empty()) w.outlet_text = three_decimals(d2);
}

void build_tee_leg_description(DescribeWork& w) {
    BRANCH* r = w.rec;
    const double id = get_param(r, 11);
    std::string nps = nominal_size_of(r, id);
    if (!nps.empty()) w.text = describe_format("Tee, %s\"", nps.c_str());
    else if (is_set(id)) w.text = describe_format("Tee, %0.3f\"", id);
    else w.text = "Tee, Size Not Determined";
    w.symbol = r->kind == 9998 ? 45 : 40;
}

void build_description(DescribeWork& w) {
    BRANCH* r = w.rec;
    // Without a count or the bill-of-materials form these are empty, as their helpers make them.
    const bool parts = w.with_text;
    const std::string P = r->count < 2 || !parts ? std::string() : component_count_prefix(r);
    const std::string Z = w.short_form && parts ? size_suffix(w.short_form, w.size_text) : std::string();
    const std::string U = w.short_form && parts ? length_unit_prefix(w.short_form) : std::string();
    w.text.clear();
    switch (r->kind) {
    case 100:
        if (r->sub_kind == 100) {
            describe_pipe(w, P, U);
        } else if (r->sub_kind >= 1 && r->sub_kind <= 4) {
            static const char* const kShapes[] = {"Circular", "Rectangular", "Triangular", "Trapizoidal"};
            if (w.conduit_complete && w.with_text) w.text = "Conduit" + U + ", " + kShapes[r->sub_kind - 1] + Z;
            set_type_code(r, "C");
            w.symbol = static_cast<int16_t>(40 + r->sub_kind);
        }
        break;
    case 200: describe_valve(w, P, Z); break;
    case 300: describe_orifice(w, P); break;
    case 400: {
        const double id = get_param(r, 11), throat = id * get_param(r, 72);
        if (w.with_text)
            w.text = text_of(r, 88).empty() ? describe_format("%sNozzle, %s X %.3f\"", P.c_str(), w.size_text.c_str(), throat)
                                            : describe_format("%sNozzle, %.3f X %.3f\"", P.c_str(), id, throat);
        set_type_code(r, "FN");
        w.symbol = 30;
        break;
    }
    case 500: describe_reducer(w, P, false); break;
    case 600: describe_reducer(w, P, true); break;
    case 700: describe_bend(w, P); break;
    case 800: describe_elbow(w, P); break;
    case 900: describe_tee(w, w.short_form && r->sub_kind == 4 ? std::string() : P); break;
    case 1000:
    case 1010:
    case 1100: describe_entrance_exit(w, P); break;
    default: describe_named(w, P, Z); break;
    }
}

void store_description(DescribeWork& w) {
    // The record's field holds 39 characters: a longer description is cut, never overrun. Written
    // straight into the field, characters above 127 as blanks, up to a NUL: what blanking a copy
    // and setting parameter 106 from it writes, without the copy (every component calculation
    // stores one).
    static_assert(kDescriptionChars == kComponentNameWidth - 1);
    if (w.text_in_place) {
        w.rec->status[106] = kStatusGiven;
        return;
    }
    char* field = w.rec->component_name;
    const char* text = w.text.data();
    size_t n = std::min(w.text.size(), static_cast<size_t>(kDescriptionChars));
    if (const void* nul = std::memchr(text, '\0', n)) n = static_cast<size_t>(static_cast<const char*>(nul) - text);
    std::memcpy(field, text, n);
    // Eight characters at a time: a description rarely holds a character above 127.
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t chunk;
        std::memcpy(&chunk, text + i, sizeof chunk);
        if ((chunk & 0x8080808080808080ull) == 0) continue;
        for (size_t k = i; k < i + 8; ++k)
            if (static_cast<unsigned char>(text[k]) >= 128) field[k] = ' ';
    }
    for (; i < n; ++i)
        if (static_cast<unsigned char>(text[i]) >= 128) field[i] = ' ';
    field[n] = '\0';
    w.rec->status[106] = kStatusGiven;
}
