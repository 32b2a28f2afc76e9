// Data gathering for the data reports: the open editor dialog reads its controls and tables into
// the editor data store as a save would, without saving or closing, and its basic row becomes the
// kind's basic record in the order the value lookup reads it. Also the word cutting of the print
// lines.
#pragma once
#include <string>
#include <vector>

namespace plat {
class Window;
}

namespace rept_util {

// Sends the dialog its Save with act_type "print" standing, then rebuilds basic_data of the kind
// from the editor's row and rereads the dialog's tables. Fails when the editor left no basic row.
bool get_data_to_print(const std::string& type, plat::Window& win, int ctl_type, plat::Window* ctl);

// The editor's basic row mapped to the basic record of the kind (M, C, D, S, T); other rows as
// they are.
std::vector<std::string> convert_entries(const std::string& type, const std::vector<std::string>& row);

// The text without its leading blanks, and acc with one blank more per blank removed.
void take_off_leading_spaces(const std::string& text, const std::string& acc, std::string& rest, std::string& blanks);
// The words of the text, each with the blanks that stood before it; blanks at the end are lost.
std::vector<std::string> parse_words(const std::string& text);

// The accessors of the records read here.
bool table_data(int control, std::vector<std::vector<std::string>>& rows);
bool resis_data_raw(std::string& fwd_kind, std::string& rev_kind, std::string& outlet, std::string& elevation);

}  // namespace rept_util
