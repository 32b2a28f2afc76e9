// What every data table of the editor dialogs knows about itself, keyed by its control id: the
// table editor's properties and columns (titles, widths, entry limits, bounds and the notes for a
// refused entry), the kind of each column, the height of the column-title band and the title
// font; and the small answers the editors ask by control id or data kind (which tables a kind
// has, the sort column, the columns the cursor skips, the calculated columns). Constant tables:
// a query fails for an id or letter it does not know.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace table_info {

// The colour of the cells whose values the program supplies (red 143, green 156, blue 133).
constexpr unsigned kCalculatedColour = 0x859C8F;

struct ColumnInfo {
    std::string title;            // "\n" breaks it into two lines
    int width = 0;                // design width in pixels; 0 hides the column
    int max_length = 0;           // characters that may be typed; 0: the table editor's default
    bool real = true;             // te_real, else te_string
    std::optional<double> r_min;  // an entry below it is refused (itself allowed)
    std::optional<double> r_max;  // an entry above it is refused (itself allowed)
    bool ascending = false;       // sortmode(ascending([]))
    std::optional<std::string> validation_text;   // the note for a refused entry; "%" takes the entry
};

struct TitleFontStuff {
    int size = 0;                 // points
    std::vector<int> styles;      // 1 bold, 2 italic, 4 underline
    int family = 0;               // 2 fixed pitch, 3 serif, 4 sans-serif
};

// The property row of a table. Every table reports its events to the one table callback; the
// rest of the property list is here.
struct TableInfo {
    bool raised = true;
    int row_selector_width = 0;   // the row-number column at the left
    unsigned empty_colour = 0;    // the area that holds no cells (0x00BBGGRR)
    unsigned back_colour = 0;     // the cells
    int sorted_by = 1;
    std::vector<ColumnInfo> columns;
    std::vector<std::string> column_kinds;   // "r" number, "s" text, one per column
    std::vector<int> title_height;           // factor and offset of the title band
    std::vector<TitleFontStuff> title_font;
};

bool table_info(int ctl, TableInfo& info);
// The table controls of a kind's editor dialog ("F", "S", "P", "T", "W", "M", "U", "D").
bool tables_present(const std::string& type, std::vector<int>& ids);
// The column by which the rows are sorted.
bool table_sort(int ctl, int& col);
// The one column the cursor always skips (the hidden sort keys).
bool col_nostop(int ctl, int& col);
// The columns that hold calculated values, in order: the pipe table's wall thickness, and its
// weight per foot while a default material density ("defden") is known.
std::vector<int> calc_col_nostop(int ctl);
// Whether a calculated column is marked as a whole rather than cell by cell.
bool all_or_none(int ctl, int col);

}  // namespace table_info
