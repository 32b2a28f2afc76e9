// The files of a report printed to files: the text printout chosen by the user (with the
// overwrite question), the bitmap files named beside it, and the list of saved bitmaps at its end.
#include "REPORTS/reports.h"

#include "CORE/boxes.h"
#include "dbasedom.h"

#include "platform/common_dialogs.h"
#include "platform/winfile.h"
#include "platform/winpath.h"

#include <cstdio>

namespace reports {

namespace {
// Null means no printout is open: printout_write then drops its text, so report code can call it
// whether or not a file is being written.
std::FILE* g_printout = nullptr;

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The file name without its extension: the extension starts at the last dot that no separator
// follows and that no other dot precedes.
std::string base_of(const std::string& file) {
    // For example, "run.1.txt" gives "run.1", while "C:\out.d\run" comes back whole because its
    // last dot belongs to the folder.
    const size_t dot = file.rfind('.');
    if (dot == std::string::npos) return file;
    if (file.find_first_of("\\/", dot) != std::string::npos) return file;
    if (dot > 0 && file[dot - 1] == '.') return file;
    return file.substr(0, dot);
}
}  // namespace

bool printout_open() { return g_printout != nullptr; }

void printout_write(const std::string& text) {
    if (g_printout) std::fwrite(text.data(), 1, text.size(), g_printout);
}

bool open_printout_file(const std::string& file) {
    // The earlier printout is closed before the new one is tried, so after a failed open no
    // printout is open at all.
    close_printout_file();
    // Binary mode keeps the "\r\n" line ends that the report code writes itself from being
    // translated again.
    g_printout = std::fopen(plat::to_host_path(file).c_str(), "wb");
    if (!g_printout) return false;
    auto& o = report_output();
    o.file_to_print = file;
    // Numbering restarts with each printout, so its first bitmap gets number 1.
    o.graphic_file_nums = 0;
    return true;
}

void close_printout_file() {
    if (g_printout) std::fclose(g_printout);
    g_printout = nullptr;
}

// For an unknown type the result is false and max keeps its old value.
bool max_num_of_graph(const std::string& type, int& max) {
    if (type == "S" || type == "T") max = 2;
    else if (type == "W") max = 4;
    else if (type == "D") max = 1;
    else return false;
    return true;
}

bool test_for_overwrite(const std::string& type, const std::string& file) {
    auto& o = report_output();
    o.overwrite_msg.clear();
    if (plat::file_exists(file)) o.overwrite_msg.push_back(upper(file) + " already exists and will be overwritten.");
    int max = 0;
    // Bitmaps are looked for only when saving graphics is switched on and the type has a known
    // number of graphs. For type "S" and "run.txt" the names tried are run1.BMP and run2.BMP.
    if (!dbasedom::store().print_save_graphic.empty() && max_num_of_graph(type, max)) {
        const std::string base = base_of(file);
        for (int i = 1; i <= max; ++i) {
            const std::string bmp = base + std::to_string(i) + ".BMP";
            if (plat::file_exists(bmp))
                o.overwrite_msg.push_back("Graphic file " + upper(bmp) + " already exists and may be overwritten");
        }
    }
    if (o.overwrite_msg.empty()) return true;
    std::string full;
    for (size_t i = 0; i < o.overwrite_msg.size(); ++i) full += (i ? "\n" : "") + o.overwrite_msg[i];
    o.full_msg = full + "\n\nDo You Want To Continue?";
    // Only answer 0, the first button, counts as consent.
    return ask_box("Save Printout", *o.full_msg, {"Yes", "No"}) == 0;
}

bool choose_printout_file(const std::string& type, std::string& file) {
    while (true) {
        plat::FileDialogOptions options;
        options.title = "Save Printout To:";
        options.filter = "Text Files|*.txt";
        options.file_name = "*.txt";
        options.confirm_overwrite = false;  // the overwrite question below names the bitmaps too
        auto chosen = plat::save_file_dialog(nullptr, options);
        if (!chosen) {
            // Cancelling also forgets the file of an earlier printout, so get_graphic_file_to_save
            // then refuses to name bitmaps.
            report_output().file_to_print.reset();
            return false;
        }
        // A refused overwrite brings the dialog back instead of cancelling; file is set only once
        // a choice is accepted.
        if (!test_for_overwrite(type, *chosen)) continue;
        file = *chosen;
        return true;
    }
}

bool get_graphic_file_to_save(std::string& file) {
    auto& o = report_output();
    if (!o.file_to_print) return false;
    // The number and the list entry are taken before the bitmap is written, so a caller whose save
    // fails must undo both. With "run.txt" and a count of 1, the name is "run2.bmp".
    const int n = o.graphic_file_nums.value_or(0) + 1;
    file = base_of(*o.file_to_print) + std::to_string(n) + ".bmp";
    o.graphic_file_nums = n;
    o.graphic_file_saved.push_back(file);
    return true;
}

void write_graphic_file_info() {
    const auto& o = report_output();
    // Without bitmaps not even the heading is written. The list goes through printout_write, so
    // this has to run before close_printout_file.
    if (o.graphic_file_saved.empty()) return;
    printout_write("\r\n\r\nGRAPHIC IMAGES SAVED IN THE FOLLOWING FILES");
    for (const auto& f : o.graphic_file_saved) printout_write("\r\n    " + f);
}

}  // namespace reports
