// catdump FILE [KIND]: prints the header, the basic record and the tables of a catalogue file as
// text, read with the utility's own reader. The kind comes from the file's extension unless given.
#include "CORE/w_file.h"
#include "data_desc.h"
#include "datahandling.h"
#include "dbasedom.h"
#include "platform/msgbox.h"
#include "platform/winfile.h"
#include "r_binw.h"
#include "rules_db.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include "tools/command_line.h"

namespace {

std::string kind_from_extension(const std::string& path) {
    static const std::map<std::string, std::string> kinds = {
        {"FLD", "F"}, {"LIB", "C"}, {"LSD", "S"}, {"LPD", "T"}, {"LFD", "W"},
        {"SPC", "P"}, {"MAT", "M"}, {"UNI", "U"}, {"PMP", "D"},
    };
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos) return "";
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto it = kinds.find(ext);
    return it == kinds.end() ? "" : it->second;
}

std::string cell_text(const TableCell& c) {
    char buf[64];
    switch (c.kind) {
    case TableCell::Kind::Real: std::snprintf(buf, sizeof buf, "%.10lg", c.real); return buf;
    case TableCell::Kind::Text: return "\"" + c.text + "\"";
    case TableCell::Kind::Integer:
    case TableCell::Kind::Long: return std::to_string(c.integer);
    case TableCell::Kind::Picture: return "<picture>";
    case TableCell::Kind::Empty: break;
    }
    return "-";
}

void print_header(const std::string& path) {
    w_file::InDevice in;
    if (!in.open(path)) return;
    int16_t version = 0, word = 0;
    char date[21] = {};
    if (!in.i16(version) || !in.i16(word) || !in.read(date, 20)) return;
    date[20] = '\0';
    std::printf("file: %s (%zu bytes)\nversion: %d\nsecond word: %d\nsaved: \"%s\"\n", path.c_str(), in.size(),
                version, word, date);
}

// What a load leaves beside the editor data: the version mark, the hardware label of curve
// files, the pipe density and the facts of a unit file.
void print_facts() {
    bool any = false;
    auto line = [&](const std::string& name, const std::string& text) {
        if (!any) std::printf("\nloaded facts:\n");
        any = true;
        std::printf("  %-14s \"%s\"\n", name.c_str(), text.c_str());
    };
    for (const auto& f : rules_db::facts().items())
        if (f.name == "codever" || f.name == "defden" || f.name == "BASEUNIT" || f.name == "unitnum" ||
            f.name == "standunits" || f.name == "sunits")
            line(f.name, f.text);
    if (auto label = dbasedom::hardware_label()) line("hardware_label", *label);
}

}  // namespace

int main(int argc, char** argv) {
    const tool_cli::Spec spec{"catdump", "FILE [KIND]", {}, {}, 1, 2,
                              "  KIND: one of F C S P T W M U D (default: from the extension)\n"};
    tool_cli::Args args;
    if (const auto done = tool_cli::read(spec, argc, argv, args)) return *done;
    plat::set_console_message_boxes(true);
    std::string path = args.plain[0];
    std::string kind = args.plain.size() == 2 ? args.plain[1] : kind_from_extension(path);
    std::vector<int> fields;
    if (!data_desc::table_fields(kind, fields)) {
        std::fprintf(stderr, "catdump: unknown catalogue kind for %s; give it as the second argument\n", path.c_str());
        return 2;
    }
    if (!read_and_insert_data(kind, path)) {
        std::fprintf(stderr, "catdump: %s could not be read as a catalogue file of kind %s\n", path.c_str(),
                     kind.c_str());
        return 1;
    }
    print_header(path);
    std::printf("kind: %s\n\nbasic record:\n", kind.c_str());
    datahandling::Texts basic;
    datahandling::basic_data(kind, basic);
    for (size_t i = 0; i < basic.size(); ++i) {
        std::string control = i < fields.size() ? std::to_string(fields[i]) : "-";
        std::printf("  %2zu  %-6s \"%s\"\n", i + 1, control.c_str(), basic[i].c_str());
    }
    for (const auto& t : data_desc::tables_of(kind)) {
        TableRows rows;
        datahandling::table_data_read(kind, t.number, rows);
        std::printf("\ntable %d (control %d): %zu rows\n", t.number, t.control, rows.size());
        for (const auto& row : rows) {
            std::printf(" ");
            for (const auto& c : row) std::printf(" %s", cell_text(c).c_str());
            std::printf("\n");
        }
    }
    print_facts();
    return 0;
}
