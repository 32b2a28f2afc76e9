// Set-up of the editor-table tests: empty stores, the table class registered as the task window
// registers it, one test dialog per table control (the control id as in the editor dialogs), the
// editors' operations replaced by a recorder, and pipe and unit files made with the catalogue
// writer and loaded with the reader as an editor opens them.
#pragma once
#include "../catalog/catalog_fixture.h"
#include "initial_data.h"
#include "table_info.h"
#include "tablehandling.h"
#include "tablestuff.h"

#include "platform/fonts.h"
#include "platform/winui_app.h"
#include "platform/winui_dialog.h"
#include "platform/winui_table.h"

#include <memory>
#include <string>
#include <vector>

namespace tables_test {

using namespace catalog_test;
using TextTable = datahandling::TextTable;

inline constexpr unsigned kCalc = table_info::kCalculatedColour;
inline constexpr int kPipes = 10208, kUnits = 10063, kPump = 10028, kFluid = 10414;

struct TableDialog {
    int ctl;
    const char* caption;
    int cx, cy;   // dialog units
};
inline const TableDialog kDialogs[] = {
    {10414, "Fluid Data", 290, 170},
    {10269, "Size Dependent Component Data", 160, 170},
    {10271, "Size Dependent Component Data", 160, 170},
    {10181, "Parameter Dependent Component Data", 160, 170},
    {10183, "Parameter Dependent Component Data", 160, 170},
    {10120, "Flow Dependent Component Data", 160, 170},
    {10122, "Flow Dependent Component Data", 160, 170},
    {10208, "Pipe Spec Data", 420, 150},
    {10083, "Material Data", 320, 120},
    {10084, "Material Data", 220, 120},
    {10063, "Unit Conversion Data", 480, 150},
    {10028, "Pump Data", 160, 170},
};
inline int dialog_id(int ctl) { return 29000 + ctl % 1000; }

// One dialog per table; the table sits 7 units in from the edges.
inline std::string resource_script() {
    std::string s = "// editor-table test dialogs\n";
    for (const auto& d : kDialogs) {
        s += std::to_string(dialog_id(d.ctl)) + " DIALOG 10, 10, " + std::to_string(d.cx + 14) + ", " +
             std::to_string(d.cy + 14) + "\nSTYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU\nCAPTION \"" +
             d.caption + "\"\nFONT 8, \"MS Sans Serif\"\nBEGIN\n    CONTROL \"\", " + std::to_string(d.ctl) +
             ", \"tableed_class\", WS_BORDER | WS_TABSTOP, 7, 7, " + std::to_string(d.cx) + ", " +
             std::to_string(d.cy) + "\nEND\n\n";
    }
    // A table control of no known table.
    s += "29999 DIALOG 10, 10, 200, 100\nSTYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION\nCAPTION \"Other\"\n"
         "FONT 8, \"MS Sans Serif\"\nBEGIN\n    CONTROL \"\", 10300, \"tableed_class\", WS_BORDER, 7, 7, 180, 80\n"
         "END\n";
    return s;
}

class TablesTest : public CatalogTest {
protected:
    void SetUp() override {
        CatalogTest::SetUp();
        plat::pin_screen_dpi(96);
        tablestuff::reset();
        static bool registered = false;
        if (!registered) {
            plat::register_resource_script(resource_script(), "tables_test.rc");
            registered = true;
        }
        tablehandling::register_table_class();
        record_editor_ops();
    }
    void TearDown() override {
        dialogs_.clear();
        tablehandling::reset_editor_ops();
        CatalogTest::TearDown();
    }

    // The editors' operations write their name (and row or table) into calls.
    void record_editor_ops() {
        auto& ops = tablehandling::editor_ops();
        auto table_op = [this](const std::string& name) {
            return [this, name](plat::TableEditor&, int ctl) { calls.push_back(name + " " + std::to_string(ctl)); };
        };
        ops.update_eq_and_text = table_op("update_eq_and_text");
        ops.update_parm_eq_and_text = table_op("update_parm_eq_and_text");
        ops.update_flow_eq_and_text = table_op("update_flow_eq_and_text");
        ops.update_pmp_eq_and_text = table_op("update_pmp_eq_and_text");
        ops.update_sortname = [this](int row, plat::TableEditor&) {
            calls.push_back("update_sortname " + std::to_string(row));
        };
        ops.update_sort_col = [this](int row, plat::TableEditor&) {
            calls.push_back("update_sort_col " + std::to_string(row));
        };
        ops.update_pipe_info = [this](int row, plat::TableEditor&) {
            calls.push_back("update_pipe_info " + std::to_string(row));
            rules_db::remove_facts("invalid");
            if (pipe_rows_invalid) rules_db::add_fact("invalid", "yes");
            return !pipe_rows_invalid;
        };
        ops.set_base_unit_text = [this](plat::Window* dlg) {
            calls.push_back(std::string("set_base_unit_text") + (dlg ? "" : " without dialog"));
        };
    }

    // Opens the test dialog of a table control; the table configures itself on creation.
    plat::TableEditor& open(int ctl) {
        auto dlg = std::make_unique<plat::Dialog>(dialog_id(ctl), nullptr, [this](plat::Window&, const plat::Event& e) {
            if (e.kind == plat::EventKind::User) user_events.push_back({e.a, e.b});
            return false;
        });
        dlg->open_modeless();
        plat::Control& c = dlg->control(ctl);
        dialogs_.push_back(std::move(dlg));
        plat::TableEditor* t = plat::TableEditor::of(c);
        EXPECT_NE(t, nullptr) << ctl;
        calls.clear();
        return *t;
    }
    plat::Dialog& dialog() { return *dialogs_.back(); }

    // Pipe rows as the editor holds them: NPS, schedule, OD, ID, wall, weight.
    void write_and_load_pipes(const std::string& density, const TextTable& rows) {
        fill_editor({"Carbon Steel", "Commercial", "0.00015", density, "Rev 1"}, {{kPipes, rows}});
        std::string target = path("SPEC.SPC");
        datahandling::replace_workingfile("P", target);
        ASSERT_TRUE(save("P"));
        datahandling::clear();
        rules_db::reset();
        ASSERT_TRUE(read_and_insert_data("P", target));
    }

    static std::vector<tablestuff::NoStop> marks(int ctl) {
        return tablestuff::store().nostop.all([ctl](const tablestuff::NoStop& n) { return n.ctl == ctl; });
    }
    static bool marked(int ctl, int row, int col) { return tablehandling::nostop_check(ctl, row, col); }
    static bool painted(const plat::TableEditor& t, int row, int col) {
        plat::Cell c = t.cell(row, col);
        return c.colored && c.color == kCalc;
    }
    static void insert_key(plat::TableEditor& t, unsigned mods = 0) {
        plat::Event e;
        e.kind = plat::EventKind::Char;
        e.ch = plat::CHAR_INSERT_KEY;
        e.mods = mods;
        t.host().send(e);
    }
    static std::pair<int, int> cursor(const plat::TableEditor& t) { return {t.active_row(), t.active_col()}; }

    std::vector<std::string> calls;
    std::vector<std::pair<long, long>> user_events;
    bool pipe_rows_invalid = false;

private:
    std::vector<std::unique_ptr<plat::Dialog>> dialogs_;
};

}  // namespace tables_test
