// Set-up of the size- and parameter-dependent editor tests: the editor fixture with the two type
// folders, the editors installed, and helpers that open an editor and fill it as a user does.
#pragma once
#include "../editors/editor_fixture.h"

#include "editors.h"
#include "parmdep.h"
#include "r_binw.h"
#include "resdep.h"
#include "sizedep.h"

#include "CORE/boxes.h"

#include <functional>

namespace resdep_test {

using namespace editor_test;
using Rows = std::vector<std::vector<std::string>>;

// K falling with size as a valve's does.
const Rows kSizeRows = {{"1", "2"}, {"2", "1.2"}, {"4", "0.8"}, {"6", "0.7"}};
// Cv rising with size.
const Rows kSizeCvRows = {{"1", "10"}, {"2", "40"}, {"4", "150"}, {"6", "300"}};
// K falling with the parameter (an opening, say).
const Rows kParmRows = {{"10", "5"}, {"20", "3"}, {"40", "2"}, {"80", "1.5"}};

class ResdepTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        folder("C:\\INST\\SLIBRARY");
        folder("C:\\INST\\PLIBRARY");
        resdep::install();
    }

    static const resdep::Kind& S() { return resdep::size_kind(); }
    static const resdep::Kind& T() { return resdep::parm_kind(); }

    // Runs the kind's editor on a new file (or the file given) with one step acting on the dialog.
    bool run(const resdep::Kind& k, const std::function<void(plat::Dialog&)>& step, const std::string& path = "") {
        script_.add(k.dialog, step);
        return resdep::open_editor(k, nullptr, path);
    }
    // Basic data a save accepts, and the forward rows.
    static void fill(const resdep::Kind& k, plat::Dialog& d, const Rows& rows) {
        d.set_item_text(k.class_field, "Valves");
        d.set_item_text(k.name_field, "GV-1");
        d.set_item_text(k.created_by, "Tester");
        if (!k.size) {
            d.set_item_text(k.min_field, "10");
            d.set_item_text(k.max_field, "80");
            d.set_item_text(k.parm_description, "Opening");
            d.set_item_text(k.parm_units, "percent");
        }
        type_rows(d, k.fwd_table, rows);
    }
    static void click(plat::Dialog& d, int id) { d.press(id); }
    static std::vector<std::string> equations(const resdep::Kind& k, plat::Dialog& d) {
        return {d.item_text(k.eq_english), d.item_text(k.range_english), d.item_text(k.eq_metric),
                d.item_text(k.range_metric)};
    }
    static std::vector<double> facts_r(int from, int to) {
        std::vector<double> v;
        for (int n = from; n <= to; ++n) v.push_back(rules_db::fact_r(n).value_or(-1e300));
        return v;
    }
    static datahandling::Texts basic_record() {
        datahandling::TextTable rows;
        if (!datahandling::table_data(-99, rows) || rows.size() != 1) return {};
        return rows[0];
    }
    std::vector<std::filesystem::path> saved(const resdep::Kind& k) const {
        return files_in(k.size ? "C:\\INST\\SLIBRARY" : "C:\\INST\\PLIBRARY", k.size ? ".lsd" : ".lpd");
    }
    static bool graph_drawn(plat::Dialog& d, int graph) {
        plat::Window& g = d.control(graph);
        if (!g.has_buffer()) return false;
        const plat::Bitmap& b = g.buffer();
        int dark = 0;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x) {
                const plat::Color c = b.pixel(x, y);
                if (plat::red_of(c) < 100 && plat::green_of(c) < 100 && plat::blue_of(c) < 100) ++dark;
            }
        return dark > 50;
    }
};

}  // namespace resdep_test
