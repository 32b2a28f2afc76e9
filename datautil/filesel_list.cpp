// The file list of the file-selection dialog: one folder's sub-folders and the catalogue files of
// the dialog's kind, each file shown by the name its header holds, with its details; the order
// of the entries; and how an entry is drawn.
#include "CORE/boxes.h"
#include "CORE/gen_util.h"
#include "CORE/w_file.h"
#include "filedt.h"
#include "filesel.h"
#include "r_binw.h"

#include "platform/bitmap.h"
#include "platform/gdi.h"
#include "platform/rcscript.h"
#include "platform/winfile.h"
#include "platform/winui_dialog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace filesel {
namespace {

constexpr int kFileList = 10332;
const std::string kMark(1, kFieldMark);

std::string format_entry(const char* format, const std::vector<std::string>& args) {
    // The formats hold only %s conversions; the arguments are filled in order.
    std::string out;
    size_t next = 0;
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            if (next < args.size()) out += args[next++];
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

bool load_picture(int id, plat::Bitmap& picture) {
    const plat::FileResource* r = plat::resources().bitmap(id);
    return r && picture.load(r->host_path());
}

}  // namespace

bool strip_mask(const std::string& file_type, const std::string& kind_mask, std::string& folder) {
    std::string letter = file_type, extension, type_folder;
    if (!file_ext(letter, extension, type_folder)) return false;
    const std::string tail = "*." + extension;
    if (kind_mask.size() < tail.size() || kind_mask.compare(kind_mask.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    folder = kind_mask.substr(0, kind_mask.size() - tail.size());
    return true;
}

bool getdetails(const std::string& file_type, const std::string& file_path, std::string& display_name,
                std::vector<std::string>& details) {
    w_file::InDevice file;
    bool ok = file.open(file_path);
    if (ok) {
        w_file::InDevice* previous = w_file::set_current_input(&file);
        ok = readdetails(file_type, display_name, details);
        w_file::set_current_input(previous);
        file.close();
    }
    if (!ok) note_box("Failed Reading Data From File: " + shown_path(file_path));
    return ok;
}

std::string formatinfo(const std::string& file_type, const std::string& file_name, const std::string& display_name,
                       const std::vector<std::string>& d) {
    const std::string& A = display_name;
    const std::string& B = file_name;
    const std::string head = "%s" + kMark + "%s" + kMark + "%s" + kMark + "\nFILE INFO:\n\n";
    const std::string tail = "\n\nFile Last Modified:\n%s" + kMark + "%s" + kMark + "%s";
    const bool component = file_type == "C" || file_type == "S" || file_type == "T" || file_type == "W";
    if (file_type == "F" && d.size() >= 4)
        return format_entry((head + "Fluid Class:\n%s" + tail).c_str(), {A, B, d[0], d[0], d[1], d[1], d[3]});
    if (component && d.size() >= 3)
        return format_entry((head + "Component Category:\n%s" + tail).c_str(), {A, B, d[0], d[0], d[1], d[1], d[2]});
    if (file_type == "D" && d.size() >= 4)
        return format_entry((head + "Pump Category:\n%s" + tail).c_str(), {A, B, d[0], d[0], d[2], d[2], d[3]});
    if (file_type == "M" && d.size() >= 3)
        return format_entry((head + "Basic Specification:\n%s" + tail).c_str(), {A, B, d[0], d[0], d[1], d[1], d[2]});
    if ((file_type == "P" || file_type == "U") && d.size() >= 3)
        return format_entry((head + "File Last Modified:\n%s" + kMark + "%s" + kMark + "%s").c_str(),
                            {A, B, d[0], d[1], d[1], d[2]});
    return format_entry(("%s" + kMark + "%s" + kMark + "Unknown" + kMark + "\nFILE INFO:\n\nNot Found For ").c_str(),
                        {A, B});
}

int whattowrite(const std::string& entry) {
    const size_t at = entry.find(kFieldMark);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

void sort_entries(std::vector<std::string>& entries) {
    auto lower = [](unsigned char c) { return static_cast<unsigned char>(std::tolower(c)); };
    std::stable_sort(entries.begin(), entries.end(), [&](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) {
            return lower(static_cast<unsigned char>(x)) < lower(static_cast<unsigned char>(y));
        });
    });
}

void get_list_of_files(const std::string& file_type, const std::string& kind_mask, const std::string& all_mask) {
    Store& s = store();
    FileList work;
    std::string folder;
    if (strip_mask(file_type, kind_mask, folder)) {
        for (const plat::FoundFile& f : plat::find_files(kind_mask)) {
            if (f.is_folder) continue;
            std::string name;
            std::vector<std::string> details;
            if (!getdetails(file_type, folder + f.name, name, details)) continue;
            work.entries.insert(work.entries.begin(), formatinfo(file_type, f.name, name, details));
            work.max_length = std::max(work.max_length, static_cast<int>(name.size()));
            ++work.count;
        }
    }
    s.filelist = work;
    dlg_sortlist_Create(nullptr);
    CompList result;
    result.files = s.filelist->entries;
    result.max_length = s.filelist->max_length;
    result.file_count = s.filelist->count;
    s.filelist = FileList{};
    FileList folders;
    for (const plat::FoundFile& f : plat::find_files(all_mask)) {
        if (!f.is_folder || f.name == "." || f.name == "..") continue;
        folders.entries.insert(folders.entries.begin(), f.name);
        folders.max_length = std::max(folders.max_length, static_cast<int>(f.name.size()));
        ++folders.count;
    }
    s.filelist = folders;
    dlg_sortlist_Create(nullptr);
    result.folders = s.filelist->entries;
    result.folder_count = s.filelist->count;
    result.max_length = std::max(result.max_length, s.filelist->max_length);
    s.complist = result;
    s.filelist.reset();
}

void finddetails_new(int index, const std::string& entry, std::string& details_text, std::string& file_name) {
    filedt::remove_workingfiledatetime();
    const Store& s = store();
    if (s.complist && index < s.complist->folder_count) {
        file_name.clear();
        details_text = "\nFILE INFO:";
        return;
    }
    const std::vector<std::string> fields = cp(entry, kMark);
    if (fields.size() >= 6) {
        file_name = fields[1];
        details_text = fields[3];
        filedt::add_workingfiledatetime(fields[4], fields[5]);
        return;
    }
    file_name = entry;
    details_text = "\nFAILED TO FIND DETAILS";
}

bool getpictid(int index, int look, int& picture_id) {
    if (look != 0 && look != 1) return false;
    const bool folder = store().complist && index < store().complist->folder_count;
    picture_id = folder ? (look == 0 ? 10513 : 10514) : (look == 0 ? 10511 : 10512);
    return true;
}

bool draw_file_item(plat::Dialog& dlg, const plat::Event& e) {
    if (!e.canvas || e.a < 0) return false;
    plat::Control& list = dlg.control(kFileList);
    const int index = static_cast<int>(e.a);
    if (index >= list.item_count()) return false;
    const bool lit = (e.notify & (plat::ODA_SELECT | plat::ODA_FOCUS)) && (e.b & plat::ODS_SELECTED);
    const plat::Color back = lit ? plat::rgb(0, 0, 255) : plat::rgb(255, 255, 255);
    int picture_id = 0;
    getpictid(index, lit ? 0 : 1, picture_id);
    plat::DC dc(*e.canvas);
    dc.select_pen(plat::Pen{plat::PS_SOLID, 1, back});
    dc.select_brush(plat::solid_brush(back));
    dc.rectangle(e.rect.left, e.rect.top, e.rect.right, e.rect.bottom);
    dc.set_text_color(lit ? plat::rgb(255, 255, 255) : plat::rgb(0, 0, 0));
    dc.set_bk_color(back);
    const std::string entry = list.item_text(index);
    const int count = whattowrite(entry);
    plat::Rect text{e.rect.left + 30, e.rect.top, e.rect.right, e.rect.bottom};
    dc.draw_text(count < 0 ? entry : entry.substr(0, static_cast<size_t>(count)), text,
                 plat::DT_LEFT | plat::DT_VCENTER | plat::DT_SINGLELINE | plat::DT_NOPREFIX);
    plat::Bitmap picture;
    if (load_picture(picture_id, picture))
        dc.draw_bitmap(picture, e.rect.left + 7, e.rect.top + 4, picture.width(), picture.height());
    return true;
}

}  // namespace filesel

void dlg_sortlist_Create(plat::Window*) {
    // The entries are ordered directly, in the order a sorted list box gives them.
    auto& list = filesel::store().filelist;
    if (list) filesel::sort_entries(list->entries);
}
