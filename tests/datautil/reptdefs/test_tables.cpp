// The data-table rows: which table each kind's data print under, with which headers, and the
// title lines they name.
#include "REPORTS/rept_defs.h"
#include "datahandling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Loads one record as the current data of its kind, walks the table rows of that section and
// returns copies of them. The datahandling store is global and shared by all cases, so it is
// cleared before loading and again before returning; without that, a case could see the record of
// the one before.
std::vector<rept_defs::TableDetailRow> tables_of(const std::string& kind, const std::vector<std::string>& record,
                                                 int section) {
    datahandling::clear();
    datahandling::store().current_data_type.add({kind});
    datahandling::store().basic_data.add({kind, record});
    std::vector<rept_defs::TableDetailRow> out;
    // Each row handed over is kept, so a kind that yields a second table shows up as a size other
    // than 1 in the checks.
    rept_defs::each_table_detail(kind, section, [&](const rept_defs::TableDetailRow& r) {
        out.push_back(r);
        return true;
    });
    datahandling::clear();
    return out;
}

// Builds a record of the given size with "1" in every field, then overwrites the listed ones.
// Positions count from 1: {3, "Compressible"} lands in v[2]. They must lie between 1 and size,
// since nothing checks them, and a later pair for the same position wins.
std::vector<std::string> with_item(size_t size, std::vector<std::pair<size_t, std::string>> items) {
    std::vector<std::string> v(size, "1");
    for (const auto& [n, text] : items) v[n - 1] = text;
    return v;
}

// The record field and the section both decide the table. For "M" in section 2, field 4 picks the
// headers and an empty field 4 gives no table, while section 4 gives the tolerance table even with
// field 4 empty.
TEST(TableRows, EachKindPrintsAtMostOneTableWithItsHeaders) {
    using H = std::vector<std::string>;
    struct Case {
        const char* what;
        std::string kind;
        std::vector<std::string> record;
        int section;
        H headers;  // empty: no table
        // Empty means that the row must name no title line; this is looked at only when headers
        // are given.
        std::string title;
    };
    const Case cases[] = {
        {"liquid", "F", with_item(30, {{3, "Incompressible"}}), 2,
         H{"Temperature", "Density", "Viscosity", "Sat. Pressure", "(F)", "(lbm/ft3)", "(cP)", "(psia)"}, "DATA POINTS"},
        {"gas", "F", with_item(30, {{3, "Compressible"}}), 2,
         H{"Temperature", "Viscosity", "Sat. Pressure", "(F)", "(cP)", "(psia)"}, "DATA POINTS"},
        {"fluid type not given", "F", with_item(30, {{3, ""}}), 2, H{}, ""},
        {"pipe sizes", "P", with_item(5, {}), 2,
         H{"", "", "OD", "ID", "Wall Thickness", "Wt/Ft", "NPS", "Class/Schedule", "(in)", "(in)", "(in)", "(lbs)"},
         "PIPE SIZES"},
        {"plastic", "M", with_item(5, {{4, "Plastic"}}), 2,
         H{"Temperature", "Allowable Stress", "Temp. Corr.", "(degrees F)", "(psi)", "Factor"}, "STRESS DATA POINTS"},
        {"B31.1", "M", with_item(5, {{4, "B31.1"}}), 2,
         H{"Temperature", "Allowable Stress", "", "(degrees F)", "(psi)", "Y Coeff"}, "STRESS DATA POINTS"},
        {"B31.3 high pressure", "M", with_item(5, {{4, "B31.3 High Pressure"}}), 2,
         H{"Temperature", "Allowable Stress", "(degrees F)", "(psi)"}, "STRESS DATA POINTS"},
        {"stress equation not given", "M", with_item(5, {{4, ""}}), 2, H{}, ""},
        {"tolerances whatever the equation", "M", with_item(5, {{4, ""}}), 4,
         H{"", "", "Absolute", "", "Absolute", "", "Percent", "OD Tolerance", "Percent", "Wall Tolerance", "Maximum OD",
           "OD Tolerance", "(in)", "Wall Tolerance", "(in)"},
         "TOLERANCE DATA POINTS"},
        {"units without offset", "U", {"Length", "0"}, 2, H{"Unit Name", "Multiplier"}, ""},
        {"units with offset", "U", {"Temperature", "1"}, 2, H{"Unit Name", "Multiplier", "Offset"}, ""},
        {"metric blower", "D", with_item(13, {{5, "Metric"}, {6, "Blower/Compressor"}}), 2,
         H{"Flow", "Head", "(m3/hr)", "(bar)"}, "HEAD FLOW DATA POINTS"},
        {"positive displacement pump", "D", with_item(13, {{5, "English"}, {6, "Positive Displacement"}}), 2, H{}, ""},
        {"size-dependent Cv, reverse", "S", with_item(9, {{4, "1"}, {6, "English"}}), 4,
         H{"Size", "Cv", "(in)", "(gpm/psi)"}, "REVERSE FLOW DATA POINTS"},
        {"parameter-dependent K", "T", with_item(13, {{4, "0"}, {6, "Metric"}}), 2, H{"Parameter", "K"},
         "FORWARD FLOW DATA POINTS"},
        {"flow-dependent", "W", with_item(12, {{5, "English"}}), 2, H{"FLOW", "DP", "(gpm)", "(psid)"},
         "FORWARD FLOW DATA POINTS"},
        {"constant components have no table", "C", with_item(9, {}), 2, H{}, ""},
    };
    for (const auto& c : cases) {
        const auto rows = tables_of(c.kind, c.record, c.section);
        // A case without a table ends here, because there is no rows[0] to examine.
        if (c.headers.empty()) {
            EXPECT_TRUE(rows.empty()) << c.what;
            continue;
        }
        // Guards rows[0]. Being an ASSERT, a failure ends the whole test and the later cases are
        // not run.
        ASSERT_EQ(rows.size(), 1u) << c.what;
        const auto& r = rows[0];
        EXPECT_EQ(r.headers, c.headers) << c.what;
        // Two bounds belong to each column, so half their number is the column count that cells
        // and formats must match. The headers are one flat list that has to fill whole lines: the
        // 12 texts of the pipe sizes make two lines of six.
        const size_t columns = r.column_bounds.size() / 2;
        EXPECT_EQ(r.cells.size(), columns) << c.what;
        EXPECT_EQ(r.formats.size(), columns) << c.what;
        EXPECT_EQ(r.headers.size() % columns, 0u) << c.what;
        for (const auto& cell : r.cells) EXPECT_EQ(cell.table, r.cells[0].table) << c.what;
        if (c.title.empty()) {
            EXPECT_TRUE(r.title_ids.empty()) << c.what;
        } else {
            ASSERT_EQ(r.title_ids.size(), 1u) << c.what;
            // The title is looked up by kind and id together, and the result is tested before it
            // is dereferenced.
            auto t = rept_defs::tbl_title(c.kind, r.title_ids[0]);
            ASSERT_TRUE(t) << c.what;
            // The title text is followed by two separate line-break entries.
            EXPECT_EQ(t->texts, (std::vector<std::string>{c.title, "<nl>", "<nl>"})) << c.what;
        }
    }
}

TEST(TableRows, CellFormats) {
    // The pipe table's first two columns print the stored texts; the unit multipliers 8 decimals.
    const auto pipes = tables_of("P", with_item(5, {}), 2);
    ASSERT_EQ(pipes.size(), 1u);
    EXPECT_EQ(pipes[0].formats[0].width, -1);
    EXPECT_EQ(pipes[0].formats[0].decimals, 0);
    EXPECT_EQ(pipes[0].formats[1].width, -1);
    // The third column, OD, is the first numeric one and prints 3 decimals.
    EXPECT_EQ(pipes[0].formats[2].decimals, 3);
    // The "1" asks for the offset column, so formats[2] exists; with "0" the headers stop at the
    // multiplier.
    const auto units = tables_of("U", {"Length", "1"}, 2);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0].formats[1].decimals, 8);
    EXPECT_EQ(units[0].formats[2].decimals, 8);
    // The material's stress table is its table 2.
    const auto stress = tables_of("M", with_item(5, {{4, "Plastic"}}), 2);
    ASSERT_EQ(stress.size(), 1u);
    EXPECT_EQ(stress[0].cells[0].table, 2);
}

}  // namespace
