// Set-up of the flow-dependent editor's dialog tests: the editor fixture with the component folder
// of the kind, a run helper that acts in the open dialog, and a valid component a user would type.
#pragma once
#include "../../datautil/editors/editor_fixture.h"

#include "flowdep.h"
#include "kcoef.h"

#include <functional>

namespace flowdep_test {

using Rows = std::vector<std::vector<std::string>>;

// A valve measured at four flows: DP = 0.2 + 0.004 Q^2 (gpm, psi).
const Rows kForwardRows = {{"10", "0.6"}, {"20", "1.8"}, {"30", "3.8"}, {"40", "6.6"}};
// The same valve against the flow loses a little more.
const Rows kReverseRows = {{"10", "0.7"}, {"20", "2.1"}, {"30", "4.4"}, {"40", "7.6"}};

class FlowdepDialogTest : public editor_test::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        kcoef::reset();
        folder("C:\\INST\\FLIBRARY");
    }
    // Runs the editor for a new file (or the file given) with one step acting on the open dialog.
    bool run(const std::function<void(plat::Dialog&)>& step, const std::string& path = "") {
        script_.add(flowdep::kDialog, step);
        return flowdep::open_flowdep_editor(nullptr, path);
    }
    // The basic data of a valid component, typed as a user types them (no refit is triggered).
    static void fill_basic(plat::Dialog& d, const std::string& name = "Gate Valve 2") {
        d.set_item_text(flowdep::kClass, "Valves");
        d.set_item_text(flowdep::kName, name);
        d.set_item_text(flowdep::kCreatedBy, "RWS");
        d.set_item_text(flowdep::kInletId, "2");
        d.set_item_text(flowdep::kOutletId, "2");
        d.set_item_text(flowdep::kElevation, "0");
        d.set_item_text(flowdep::kMinFlow, "10");
        d.set_item_text(flowdep::kMaxFlow, "40");
        d.set_item_text(flowdep::kDensity, "62.4");
    }
    static void fill_valid(plat::Dialog& d, const std::string& name = "Gate Valve 2") {
        fill_basic(d, name);
        type_rows(d, flowdep::kForwardTable, kForwardRows);
    }
    static std::vector<std::string> lines(plat::Dialog& d) {
        std::vector<std::string> out;
        for (int id : {10128, 10145, 10129, 10130, 10146, 10131}) out.push_back(d.item_text(id));
        return out;
    }
    static bool visible(plat::Dialog& d, int id) { return d.control(id).is_visible(); }
    // Whether a graph surface shows a graph: dark axes and texts on the white ground.
    static bool graph_drawn(plat::Dialog& d, int id) {
        plat::Window& g = d.control(id);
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
    static std::vector<uint8_t> saved_file() {
        auto files = files_in("C:\\INST\\FLIBRARY", ".lfd");
        if (files.size() != 1) return {};
        return bytes_of(files[0].string());
    }
};

}  // namespace flowdep_test
