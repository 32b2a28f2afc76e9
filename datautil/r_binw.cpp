// The catalogue reader: the load entry, the field reader and its conversions, and the table
// machinery that turns stored rows into table-editor rows.
#include "r_binw.h"
#include "r_binw_kinds.h"

#include "CORE/gen_util.h"
#include "CORE/w_file.h"
#include "datahandling.h"
#include "platform/msgbox.h"
#include "rules_db.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace r_binw {
namespace {

// The one device behind every load. openthedatafile makes it the current input, from which the
// field readers take their bytes, and closethedatafile withdraws it.
w_file::InDevice g_file;
// Scratch rows of four texts whose meaning depends on the row kind. For the F table they are key,
// D value, V value and P value; a DATA row holds its row kind, the unit name and two numbers.
std::vector<TdvpRow> g_tdvp;
std::vector<PipeRow> g_pipe;
std::string g_damage_note;   // what the reader found out of range, for the damaged-file note

std::string fmt(const char* format, double v) {
    // Room enough for any finite double: "%8.2f" of the largest one takes 309 digits, a point and
    // two decimals, 312 characters in all, or 313 with a sign.
    char buf[512];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

bool read_reals(int count, Texts& out) {
    for (int i = 0; i < count; ++i) {
        std::string t;
        if (!readblock_c(8, "R", t)) return false;
        out.push_back(t);
    }
    return true;
}

// Bytes of one row of each row kind, to check a count against the bytes left before reading.
long row_size(const std::string& row_kind) {
    // These sizes must agree with what gather_row reads: 36 bytes for PIPE, 37 for a DATA row, 40
    // for TOL, 16 for the two-real kinds. The 0 for an unknown kind makes gather_terms refuse it.
    if (row_kind == "PIPE") return 6 + 6 + 3 * 8;
    if (row_kind.size() > 4 && row_kind.compare(row_kind.size() - 4, 4, "DATA") == 0) return 8 + 8 + 21;
    if (row_kind == "TOL") return 5 * 8;
    if (row_kind == "STRESS" || row_kind == "Y" || row_kind == "V" || row_kind == "D" || row_kind == "X" ||
        row_kind == "P")
        return 16;
    return 0;
}

// A stored pipe size as the editor lets one be saved: an outside diameter above 0, a wall above
// 0 and below half the outside diameter (an inside diameter above 0), a weight of 0 or more; a
// blank value is left to the table (a row without diameter or wall is not shown).
bool pipe_row_in_range(const std::string& od_text, const std::string& wall_text, const std::string& weight_text) {
    double od = 0.0, wall = 0.0, weight = 0.0;
    const bool has_od = !od_text.empty() && str_to_real(od_text, od);
    const bool has_wall = !wall_text.empty() && str_to_real(wall_text, wall);
    if (has_od && !(od > 0.0)) return false;
    if (has_wall && !(wall > 0.0)) return false;
    // With an outside diameter of 4.5, a wall of 2.25 would leave an inside diameter of 0 and is
    // refused; 2.24 passes. The test needs both values, so a row with one of them blank is not
    // judged by it.
    if (has_od && has_wall && !(wall < od / 2)) return false;
    return weight_text.empty() || !str_to_real(weight_text, weight) || weight >= 0.0;
}

bool gather_row(const std::string& row_kind) {
    std::string t1, t2, t3, t4, t5;
    if (row_kind == "PIPE") {
        if (!readblock_c(6, "S", t1) || !readblock_c(6, "S", t2) || !readblock_c(8, "R", t3) ||
            !readblock_c(8, "R", t4) || !readblock_c(8, "R", t5))
            return false;
        if (!pipe_row_in_range(t3, t4, t5)) {
            // The row has not been stored yet, so the size plus one is its number counted from 1:
            // with two sizes kept, the note speaks of Pipe Size 3.
            g_damage_note = "Pipe Size " + std::to_string(g_pipe.size() + 1) +
                            " Has An Outside Diameter, Wall Or Weight Out Of Range.";
            return false;
        }
        g_pipe.push_back({find_sched(t1), find_sched(t2), t3, t4, t5});
        return true;
    }
    if (row_kind == "TOL") {
        // TOL rows borrow the five texts of a pipe row for five numbers. Only the first is written
        // with four decimals; the others take the short form.
        if (!readblock_c(8, "R4", t1) || !readblock_c(8, "R", t2) || !readblock_c(8, "R", t3) ||
            !readblock_c(8, "R", t4) || !readblock_c(8, "R", t5))
            return false;
        g_pipe.push_back({t1, t2, t3, t4, t5});
        return true;
    }
    if (row_kind.size() > 4 && row_kind.compare(row_kind.size() - 4, 4, "DATA") == 0) {
        if (!readblock_c(8, "R", t1) || !readblock_c(8, "R", t2) || !readblock_c(21, "S", t3)) return false;
        set_base_unit(t1, t3);
        // The row kind carries a prefix before "DATA": "ODATA" passes "O" on to record_stnd, which
        // records the name only for that prefix.
        record_stnd(row_kind.substr(0, row_kind.size() - 4), t3);
        // Kept in file order (appending stays linear in the rows); the unit table is built from
        // the last row back, as if each row had gone in front of those before it.
        g_tdvp.push_back({row_kind, t3, t1, t2});
        return true;
    }
    // Two reals: a key read as the row kind wants it, then the value.
    const char* key_kind = row_kind == "X" ? "R" : "Rf";
    if (!readblock_c(8, key_kind, t1) || !readblock_c(8, "R", t2)) return false;
    if (row_kind == "STRESS") g_tdvp.push_back({t1, t2, "", ""});
    else if (row_kind == "V") g_tdvp.push_back({t1, "", t2, ""});
    else if (row_kind == "Y") insert_value("Y", t1, t2);
    else if (row_kind == "D" || row_kind == "X") insert_value("D", t1, t2);
    else if (row_kind == "P") insert_value("P", t1, t2);
    else return false;
    return true;
}

}  // namespace

// Both accessors give the live scratch lists, not copies. They are emptied at the start and end of
// each load, so a caller must take what it needs before then.
const std::vector<TdvpRow>& tdvp_data() { return g_tdvp; }
const std::vector<PipeRow>& pipe_data() { return g_pipe; }
void clear_scratch() {
    g_tdvp.clear();
    g_pipe.clear();
}

// -127 is the stored form of an unknown value. It becomes a blank text here, which converttoreal
// later turns into an empty cell.
std::string convert_unknowns(double value) { return value == -127.0 ? std::string() : fmt("%lg", value); }
std::string convert_format_unknowns(double value) { return value == -127.0 ? std::string() : fmt("%8.2f", value); }
std::string convert_format_unknowns4(double value) { return value == -127.0 ? std::string() : fmt("%9.4f", value); }

std::string convert_to_type(const std::string& kind, int code) {
    if (kind == "Dtype") {
        if (code == 3) return "Incompressible";
        if (code == 0) return "Compressible";
    } else if (kind == "Etype") {
        if (code == 0) return "Polynomial";
        if (code == 1) return "Variable Powers";
    } else if (kind == "Eqtype") {
        if (code == 26) return "B31.1";
        if (code == 36) return "B31.3 Low Pressure";
        if (code == 37) return "B31.3 High Pressure";
        if (code == 38) return "Plastic";
    } else if (kind == "Corr") {
        // Any code but 1 reads as "N", while the other kinds answer an unlisted code with an empty
        // text.
        return code == 1 ? "Y" : "N";
    }
    return "";
}

bool readblock_c(size_t length, const std::string& kind, std::string& text) {
    w_file::InDevice* in = w_file::current_input();
    if (!in) return false;
    if (kind == "S") {
        // The whole field is read even when its text is short, so the position moves on by the
        // full length and the next field starts where it should.
        std::vector<char> block(length);
        if (!in->read(block.data(), length)) return false;
        // A block without a NUL gives all its bytes, never more.
        size_t n = 0;
        while (n < length && block[n] != '\0') ++n;
        text = remove_trailing_blanks(std::string(block.data(), n));
        return true;
    }
    if (kind == "I" || kind == "Dtype" || kind == "Etype" || kind == "Eqtype" || kind == "Corr") {
        int16_t v = 0;
        // The length is tested before the read, so a call with the wrong length fails without
        // consuming a byte.
        if (length != 2 || !in->i16(v)) return false;
        text = kind == "I" ? std::to_string(v) : convert_to_type(kind, v);
        return true;
    }
    if (kind == "R" || kind == "Rf" || kind == "R4") {
        double v = 0.0;
        if (length != 8 || !in->f64(v)) return false;
        // The writer stores no infinity and no not-a-number: such a value is damage, never a text
        // that could pass for a number.
        if (!std::isfinite(v)) return false;
        text = kind == "R" ? convert_unknowns(v) : kind == "Rf" ? convert_format_unknowns(v) : convert_format_unknowns4(v);
        return true;
    }
    return false;
}

bool read_variable_text(std::string& text) {
    w_file::InDevice* in = w_file::current_input();
    int16_t length = 0;
    if (!in) return false;
    // The start is kept because a failed read puts the position back before the length word. On
    // success it moves past the two length bytes and the whole text, even if a NUL ends the text
    // early.
    size_t start = in->pos();
    // A text that runs past the end of the file is a file cut short.
    if (!in->i16(length) || length < 1 || !in->has(static_cast<size_t>(length))) {
        in->seek(start);
        return false;
    }
    std::vector<char> block(static_cast<size_t>(length));
    in->read(block.data(), block.size());
    size_t n = 0;
    while (n < block.size() && block[n] != '\0') ++n;
    text.assign(block.data(), n);
    return true;
}

bool openthedatafile(const std::string& path) {
    std::string note = "File (" + path + ") Cannot Be Opened!.";
    if (!g_file.open(path)) {
        plat::message_box(nullptr, note, "Note", plat::MB_OK | plat::MB_ICONINFORMATION);
        return false;
    }
    w_file::set_current_input(&g_file);
    return true;
}

void closethedatafile() {
    g_file.close();
    // The current input is cleared only if it is still this device, so another one set in the
    // meantime stays in place.
    if (w_file::current_input() == &g_file) w_file::set_current_input(nullptr);
}

void find_type(std::string& kind, std::string& value, const std::string& ld, const std::string& k,
               const std::string& cv) {
    // K wins over CV, and EL is the fallback even when its value is blank. With k empty and cv
    // "12" the result is "CV" and "12".
    if (!k.empty()) {
        kind = "K";
        value = k;
    } else if (!cv.empty()) {
        kind = "CV";
        value = cv;
    } else {
        kind = "EL";
        value = ld;
    }
}

Texts make_list(const std::string& equation_type, const Texts& reals) {
    // Ten blanks stand for the equation type and the nine reals that readcurve reads, so an
    // unrecognised type yields as many texts as a known one.
    if (equation_type.empty()) return Texts(10, "");
    Texts out{equation_type};
    out.insert(out.end(), reals.begin(), reals.end());
    return out;
}

bool readcurve(const std::string& file_type, Texts& texts) {
    if (file_type != "F") return false;
    std::string type;
    Texts reals;
    if (!readblock_c(2, "Etype", type) || !read_reals(9, reals)) return false;
    texts = make_list(type, reals);
    return true;
}

bool readbasic(const std::string& file_type, Texts& texts) {
    w_file::InDevice* in = w_file::current_input();
    if (!in) return false;
    std::string date, cls, name, type;
    Texts reals;
    if (file_type == "F") {
        // The date is read only to move past it. From offset 4, the fields of 20, 36, 36 and 2
        // bytes put the first real at 98, and six reals of 8 bytes further on lies 146.
        if (!in->seek(4) || !readblock_c(20, "S", date) || !readblock_c(36, "S", cls) || !readblock_c(36, "S", name) ||
            !readblock_c(2, "Dtype", type) || !read_reals(8, reals))
            return false;
        // The seventh real is the reserved field at offset 146, never shown.
        texts = {cls, name, type, reals[0], reals[1], reals[2], reals[3], reals[4], reals[5], reals[7]};
        return true;
    }
    if (file_type == "C") {
        if (!in->seek(4) || !readblock_c(20, "S", date) || !readblock_c(31, "S", cls) || !readblock_c(31, "S", name) ||
            !read_reals(9, reals))
            return false;
        std::string fwd_kind, fwd_value, rev_kind, rev_value;
        // The reals alternate between forward and reverse: 2, 4 and 6 are the forward EL, K and CV
        // values, and 3, 5 and 7 the reverse ones.
        find_type(fwd_kind, fwd_value, reals[2], reals[4], reals[6]);
        find_type(rev_kind, rev_value, reals[3], reals[5], reals[7]);
        texts = {cls, name, reals[0], reals[1], reals[8], fwd_kind, fwd_value, rev_kind, rev_value};
        return true;
    }
    if (file_type == "S" || file_type == "T" || file_type == "W") return kinds::read_curve_basic(file_type, texts);
    if (file_type == "D") return kinds::read_pump_basic(texts);
    if (file_type == "P") return kinds::read_pipe_basic(texts);
    if (file_type == "M") return kinds::read_material_basic(texts);
    if (file_type == "U") return kinds::read_unit_basic(texts);
    return false;
}

bool insert_basic(const std::string& file_type) {
    Texts record;
    if (file_type == "F") {
        Texts basic, density, viscosity;
        // The three reads must run in this order, since each curve is read from where the one
        // before ended: the basic part ends at offset 162 and each curve takes 2 + 9 * 8 = 74
        // bytes, which leaves the position at 310 for insert_data.
        if (!readbasic("F", basic) || !readcurve("F", density) || !readcurve("F", viscosity)) return false;
        record = s_merge(s_merge(basic, density), viscosity);
    } else if (file_type == "S" || file_type == "T" || file_type == "C" || file_type == "W" || file_type == "P" ||
               file_type == "M" || file_type == "U" || file_type == "D") {
        if (!readbasic(file_type, record)) return false;
    } else {
        return false;
    }
    // The old record is dropped only once the new one has been read in full, so a failed read
    // leaves the store as it was.
    datahandling::store().basic_data.clear();
    datahandling::store().basic_data.add({file_type, record});
    return true;
}

bool insert_data(const std::string& file_type) {
    // The other file types succeed here without moving the file position; only F has its row
    // counts and table read at this point.
    if (file_type != "F") return true;
    clear_scratch();
    w_file::InDevice* in = w_file::current_input();
    uint16_t nv = 0, nd = 0, np = 0;
    if (!in || !in->u16(nv) || !in->u16(nd) || !in->u16(np)) return false;
    // The three counts come before the rows. V must be gathered first: it lays down a row for each
    // key, and the D and P values then join those rows. Gathered after them, V would append second
    // rows for the same keys.
    if (!gather_terms("V", nv) || !gather_terms("D", nd) || !gather_terms("P", np)) return false;
    assemble_data("F", 1);
    return true;
}

bool gather_terms(const std::string& row_kind, long count) {
    if (count == 0) return true;
    long size = row_size(row_kind);
    w_file::InDevice* in = w_file::current_input();
    if (count < 0 || size == 0 || !in) return false;
    // Rows that would run past the end of the file: the file is cut short.
    if (static_cast<unsigned long>(count) > in->remaining() / static_cast<unsigned long>(size)) {
        // The answer is not used: asking for one byte more than is left is meant to register the
        // shortage with the device, which read_and_insert_data consults through ran_out to word
        // its note.
        in->has(in->remaining() + 1);
        return false;
    }
    for (long i = 0; i < count; ++i)
        if (!gather_row(row_kind)) return false;
    return true;
}

void insert_value(const std::string& column, const std::string& key, const std::string& value) {
    TdvpRow row{key, "", "", ""};
    // A matching row is taken out, given the new value and put back at the end, so its other
    // values survive but its place in the list changes. Without a match, a row with only the key
    // and this value is added.
    for (auto it = g_tdvp.begin(); it != g_tdvp.end(); ++it)
        if (it->a == key) {
            row = *it;
            g_tdvp.erase(it);
            break;
        }
    if (column == "D") row.b = value;
    else if (column == "Y") row.c = value;
    else if (column == "P") row.d = value;
    g_tdvp.push_back(row);
}

bool converttoreal(const std::string& text, TableCell& cell) {
    if (text.empty()) {
        cell = TableCell::empty();
        return true;
    }
    double v = 0.0;
    // A text that is no number leaves the cell untouched and returns false, which makes
    // assemble_data drop the whole row. A blank is not a failure.
    if (!str_to_real(text, v)) return false;
    cell = TableCell::r(v);
    return true;
}

void add_to_table_list(const std::string& file_type, int table_number, const TableRow& row) {
    add_rows_to_table_list(file_type, table_number, {row});
}

void add_rows_to_table_list(const std::string& file_type, int table_number, const TableRows& fresh) {
    if (fresh.empty()) return;
    // Each row read goes in front of those read before it, so the table holds the rows last
    // read first, then what the table held already. One pass, not one table copy per row: a
    // file of a few thousand rows would otherwise take seconds.
    TableRows rows(fresh.rbegin(), fresh.rend());
    auto& tables = datahandling::store().table_data_read;
    for (const auto& t : tables.items())
        if (t.file_type == file_type && t.table == table_number) {
            rows.insert(rows.end(), t.rows.begin(), t.rows.end());
            break;
        }
    // The old table goes only after its rows have been copied above; the replacement is then added
    // under the same file type and number.
    tables.remove_if([&](const datahandling::TableDataRead& t) {
        return t.file_type == file_type && t.table == table_number;
    });
    tables.add({file_type, table_number, std::move(rows)});
}

void assemble_data(const std::string& file_type, int table_number) {
    auto cells = [](const Texts& texts, TableRow& row) {
        for (const auto& t : texts) {
            TableCell c;
            if (!converttoreal(t, c)) return false;
            row.push_back(c);
        }
        return true;
    };
    TableRows fresh;
    if ((file_type == "F" && table_number == 1) || file_type == "S" || file_type == "T" || file_type == "W" ||
        file_type == "D" || (file_type == "M" && table_number == 2)) {
        for (const auto& r : g_tdvp) {
            Texts texts = file_type == "F" ? Texts{r.a, r.b, r.c, r.d}
                          : file_type == "M" ? Texts{r.a, r.b, r.c}
                                             : Texts{r.a, r.b};
            TableRow row;
            if (cells(texts, row)) fresh.push_back(std::move(row));
        }
    } else if (file_type == "U" && table_number == 1) {
        // Walking backwards here cancels the reversal in add_rows_to_table_list: units u1, u2, u3
        // are collected as u3, u2, u1 and reach an empty table in file order.
        for (auto it = g_tdvp.rbegin(); it != g_tdvp.rend(); ++it) {
            const TdvpRow& r = *it;
            TableRow row{TableCell::s(r.b)};
            if (!cells({r.c, r.d}, row)) continue;
            row.push_back(TableCell::s(upper_case(r.b)));
            fresh.push_back(std::move(row));
        }
    } else if (file_type == "P" && table_number == 1) {
        for (const auto& r : g_pipe) {
            double od = 0.0, wall = 0.0;
            if (!str_to_real(r.c, od) || !str_to_real(r.d, wall)) continue;
            TableRow row{TableCell::s(r.a), TableCell::s(r.b)};
            TableRow rest;
            if (!cells({r.c}, row) || !cells({r.d, r.e}, rest)) continue;
            // The inside diameter is worked out, not stored: 4.5 with a wall of 0.237 gives 4.026.
            // It sits between the outside diameter and the wall, which is why the cells are
            // converted in two parts.
            row.push_back(TableCell::r(od - 2 * wall));
            row.insert(row.end(), rest.begin(), rest.end());
            char key[128];
            // Fixed widths line the keys up: 4.5 with schedule "40" gives "  4.5000   40", so
            // compared as text they follow the diameter up to 999.9999, and then the schedule.
            std::snprintf(key, sizeof key, "%8.4f%5s", od, upper_case(r.b).c_str());
            row.push_back(TableCell::s(key));
            fresh.push_back(std::move(row));
        }
    } else if (file_type == "M" && table_number == 1) {
        for (const auto& r : g_pipe) {
            TableRow row;
            if (cells({r.a, r.b, r.c, r.d, r.e}, row)) fresh.push_back(std::move(row));
        }
    }
    add_rows_to_table_list(file_type, table_number, fresh);
}

std::string find_sched(const std::string& text) { return text == "NONE" ? std::string() : text; }

void set_base_unit(const std::string& multiplier_text, const std::string& name) {
    // The comparison is on text, which works because convert_unknowns writes 1.0 as "1". The first
    // such unit is kept; later ones with the same multiplier change nothing.
    if (multiplier_text == "1" && !rules_db::has_fact("BASEUNIT")) rules_db::add_fact("BASEUNIT", name);
}

void record_stnd(const std::string& prefix, const std::string& name) {
    if (prefix == "O") rules_db::add_fact("sunits", name);
}

void writefactforwarning(const std::string& file_type, const std::string& version_text) {
    long version = 0;
    // The mark is cleared on every call, so the latest call decides. A version that is no number,
    // or is 4 or more, leaves no mark.
    rules_db::remove_facts("codever");
    if ((file_type == "S" || file_type == "W" || file_type == "T") && str_to_int(version_text, version) && version < 4)
        rules_db::add_fact("codever", version_text);
}

void display_version_warning() {
    if (!rules_db::has_fact("codever")) return;
    char text[2048];
    std::snprintf(text, sizeof text, "%s  %s  %s\n\n%s\n\n%s\n\n%s  %s",
                  "The file you have opened was created with an earlier version of the utilites.",
                  "The curve fit algorithms have been changed and will result in different curve fits.",
                  "The change may not or may not result in a noticeable difference in component behavior.",
                  "This change can cause two effects.",
                  "First, the data and curves shown will reflect the new algorithms and may not reflect the what is "
                  "stored in the original file.",
                  "Second, if you save the file with this version of the program, the component behavior may differ "
                  "from the previous data file",
                  "This new behavior may be seen in new PVN models OR if a component in an existing model is replaced "
                  "with this newly saved component file.");
    plat::message_box(nullptr, text, "Data File Version Change Warning", plat::MB_OK | plat::MB_ICONINFORMATION);
}

}  // namespace r_binw

bool read_and_insert_data(const std::string& file_type, const std::string& path) {
    using namespace r_binw;
    // Version "0" marks an S, T or W file as older from the start; the mark stays unless a later
    // call with version 4 or above removes it. Other types begin unmarked.
    writefactforwarning(file_type, "0");
    clear_scratch();
    // The note outlives a load, so it is emptied here; otherwise the damage of an earlier file
    // would be reported for this one.
    g_damage_note.clear();
    if (!openthedatafile(path)) return false;
    // A load that fails part-way must leave nothing of itself behind in the store.
    auto& store = datahandling::store();
    // Both lists are copied before anything is read, because insert_basic replaces the basic
    // record before insert_data has had its chance to fail.
    auto basic_before = store.basic_data;
    auto tables_before = store.table_data_read;
    bool ok = insert_basic(file_type);
    bool tables_ok = ok && insert_data(file_type);
    // What is left and whether the file ran out must be asked before the device is closed below.
    const size_t left = g_file.remaining();
    const bool cut = g_file.ran_out();
    // The file ends where its data does. Curve files of the older versions (marked "codever")
    // are read with today's layout, and whatever else they carried after it stays unread.
    const bool older = rules_db::has_fact("codever");
    const bool ends = left == 0 || older;
    closethedatafile();
    clear_scratch();
    if (!ok || !tables_ok || !ends) {
        store.basic_data = basic_before;
        store.table_data_read = tables_before;
        // The file is there: the note says what is wrong with it.
        std::string damage;
        // The most exact cause is named first. A value out of range also makes the basic record or
        // table fail, and so does a file cut short, so the general notes come after those two.
        if (!g_damage_note.empty()) damage = g_damage_note;
        else if (cut) damage = "It Ends Before Its Data Is Complete.";
        else if (!ok) damage = "Its Basic Record Cannot Be Read.";
        else if (!tables_ok) damage = "Its Data Table Cannot Be Read.";
        else damage = std::to_string(left) + " Bytes Follow The End Of Its Data.";
        plat::message_box(nullptr, "File (" + shown_path(path) + ") Is Damaged: " + damage, "Note",
                          plat::MB_OK | plat::MB_ICONINFORMATION);
        return false;
    }
    display_version_warning();
    return true;
}

bool convert_to_type_pr(const std::string& kind, const std::string& code_text, std::string& text) {
    long code = 0;
    // Only a text that is no whole number fails, leaving the output as it was. A number with no
    // name for its kind still returns true, with an empty text.
    if (!str_to_int(code_text, code)) return false;
    text = r_binw::convert_to_type(kind, static_cast<int>(code));
    return true;
}
