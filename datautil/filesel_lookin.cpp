// The Look In list of the file-selection dialog: the drives of the machine with the folder chain
// of the current starting folder under its drive, their indentation, the line to select, the
// folder a line stands for, and how a line is drawn.
#include "CORE/gen_util.h"
#include "filesel.h"

#include "platform/bitmap.h"
#include "platform/gdi.h"
#include "platform/rcscript.h"
#include "platform/winfile.h"
#include "platform/winui_dialog.h"

#include <algorithm>
#include <cctype>

namespace filesel {
namespace {

constexpr int kLookIn = 10338;

// 0 absent, 1 local, 2 network.
int drive_kind(int number) {
    const std::string root = std::string(1, static_cast<char>('A' + number)) + ":\\";
    switch (plat::drive_type(root)) {
    case plat::DriveType::Unknown:
    case plat::DriveType::NoRootDir: return 0;
    case plat::DriveType::Remote: return 2;
    default: return 1;
    }
}

}  // namespace

void find_drv_list() {
    Store& s = store();
    std::vector<std::string> lines;
    for (int n = 25; n >= 0; --n) {
        const int kind = drive_kind(n);
        if (kind == 0) continue;
        const std::string line = std::string(1, static_cast<char>('A' + n)) + ":";
        if (kind == 2) {
            // A connection whose name cannot be read keeps the name read earlier.
            if (auto remote = plat::drive_remote_name(line)) {
                s.dname.remove_if([&](const DriveName& d) { return d.drive == line; });
                std::string lower = *remote;
                for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                s.dname.add({line, lower});
            }
        }
        lines.insert(lines.begin(), line);
    }
    if (host_rooted()) lines.insert(lines.begin(), "/");
    s.drv_list = lines;
}

bool fill_in_sub_list(const std::string& path_mask) {
    Store& s = store();
    if (!s.drv_list) s.drv_list = std::vector<std::string>{};
    const std::vector<std::string> parts = cp(path_mask, "\\");
    if (parts.size() < 2) return false;
    if (parts.size() == 2) {
        s.dir_selec = parts[0];
        return true;
    }
    const std::string drive = upper_case(parts[0]);
    std::vector<std::string> rest(parts.begin() + 1, parts.end());
    std::vector<std::string> chain = qrev_s_sp(rest);
    chain.erase(chain.begin());   // the mask
    if (chain.empty()) return false;
    const std::string select = chain.front();
    std::reverse(chain.begin(), chain.end());
    s.dir_selec = select;
    std::vector<std::string>& lines = *s.drv_list;
    if (lines.empty()) return true;
    auto at = std::find(lines.begin(), lines.end(), drive);
    if (at == lines.end()) return false;
    lines.insert(at + 1, chain.begin(), chain.end());
    return true;
}

void set_offsets() {
    Store& s = store();
    s.last_offset.clear();
    if (!s.drv_list) return;
    int previous = 0;
    for (size_t i = 0; i < s.drv_list->size(); ++i) {
        const std::string& line = (*s.drv_list)[i];
        if (!line.empty() && line[0] == ' ') {
            previous = (i > 0 && !(*s.drv_list)[i - 1].empty() && (*s.drv_list)[i - 1][0] == ' ') ? previous + 5 : 5;
            s.last_offset.add({static_cast<int>(i), previous});
        } else {
            previous = 0;
        }
    }
}

int get_offset(int index) {
    auto o = store().last_offset.first([&](const Offset& x) { return x.index == index; });
    return o ? o->pixels : 0;
}

int find_selection_number(const std::vector<std::string>& lines) {
    const auto& select = store().dir_selec;
    if (select) {
        int position = 0;
        if (member_s(*select, lines, position)) return position - 1;
    }
    return 1;
}

std::string add_drive_name(const std::string& line) {
    auto name = store().dname.first([&](const DriveName& d) { return d.drive == line; });
    return name ? line + " " + name->remote_name : line;
}

bool make_full_path(const std::string& line, std::string& path) {
    const auto& lines = store().drv_list;
    if (!lines) return false;
    auto at = std::find(lines->begin(), lines->end(), line);
    if (at == lines->end()) return false;
    if (line.empty() || line[0] != ' ') {
        path = line;
        return true;
    }
    int removed = 0;
    const std::string own = remove_leading_blanks(line, 0, removed);
    std::string accumulated;
    for (auto it = std::make_reverse_iterator(at); it != lines->rend(); ++it) {
        if (!it->empty() && (*it)[0] == ' ') {
            const std::string name = remove_leading_blanks(*it, 0, removed);
            accumulated = accumulated.empty() ? name : name + "\\" + accumulated;
            continue;
        }
        path = *it + "\\" + (accumulated.empty() ? std::string() : accumulated + "\\") + own;
        return true;
    }
    return false;
}

int drvlist_height(int count) { return std::min(378, 25 * count + 3); }

void setdrvlistsize(int count, plat::Window& list) {
    if (auto* combo = dynamic_cast<plat::Control*>(&list)) combo->set_drop_height(drvlist_height(count));
}

bool draw_lookin_item(plat::Dialog& dlg, const plat::Event& e) {
    if (!e.canvas || e.a < 0) return false;
    plat::Control& list = dlg.control(kLookIn);
    const int index = static_cast<int>(e.a);
    if (index >= list.item_count()) return false;
    const std::string line = list.item_text(index);
    const int indent = get_offset(index);
    const bool lit = (e.notify & (plat::ODA_SELECT | plat::ODA_FOCUS)) && (e.b & plat::ODS_SELECTED);
    int picture_id = 0;
    if (line.find(':') == std::string::npos) {
        picture_id = lit ? 10513 : 10514;
    } else {
        const int number = line[0] - 'A';
        if (number < 0 || number > 25) return false;
        const int kind = drive_kind(number);
        if (kind == 0) return false;
        if (kind == 2) picture_id = lit ? 10503 : 10507;
        else if (number <= 1) picture_id = lit ? 10506 : 10510;
        else picture_id = lit ? 10504 : 10509;
    }
    const plat::Color back = lit ? plat::rgb(0, 0, 255) : plat::rgb(255, 255, 255);
    plat::DC dc(*e.canvas);
    dc.fill_rect(e.rect, plat::solid_brush(back));
    dc.set_text_color(lit ? plat::rgb(255, 255, 255) : plat::rgb(0, 0, 0));
    dc.set_bk_color(back);
    plat::Font font;
    font.face = "Arial";
    font.height = -12;   // 9 points at 96 dots per inch
    font.weight = plat::FW_BOLD;
    const plat::Font previous = dc.select_font(font);
    plat::Rect text{e.rect.left + 38 + indent, e.rect.top, e.rect.right, e.rect.bottom};
    dc.draw_text(add_drive_name(line), text, plat::DT_LEFT | plat::DT_VCENTER | plat::DT_SINGLELINE | plat::DT_NOPREFIX);
    dc.select_font(previous);
    plat::Bitmap picture;
    const plat::FileResource* r = plat::resources().bitmap(picture_id);
    if (r && picture.load(r->host_path()))
        dc.draw_bitmap(picture, e.rect.left + 7 + indent, e.rect.top + 1, picture.width(), picture.height());
    return true;
}

}  // namespace filesel
