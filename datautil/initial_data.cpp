// The starting rows of the editor tables.
#include "initial_data.h"
#include "data_desc.h"
#include "datahandling.h"

#include <algorithm>
#include <vector>

bool get_initial_data(int ctl, TableRows& rows, int& loaded) {
    std::string file_type;
    int number = 0;
    TableRows stored;
    if (data_desc::table_tables(ctl, file_type, number) && datahandling::table_data_read(file_type, number, stored)) {
        rows = stored;   // a copy: the editor's changes never reach the stored record
        loaded = 1;
        return true;
    }
    struct Blank {
        std::vector<int> ids;
        size_t rows, cells;
    };
    static const Blank kBlanks[] = {
        {{10414}, 12, 4}, {{10269, 10271, 10181, 10183}, 12, 2}, {{10120, 10122}, 10, 2}, {{10208}, 12, 7},
        {{10083}, 6, 5},  {{10084}, 8, 3},                        {{10063}, 10, 4},        {{10028}, 10, 2},
    };
    for (const auto& b : kBlanks)
        if (std::find(b.ids.begin(), b.ids.end(), ctl) != b.ids.end()) {
            rows.assign(b.rows, TableRow(b.cells, TableCell::s("\n")));
            loaded = 0;
            return true;
        }
    return false;
}
