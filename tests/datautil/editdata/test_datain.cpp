// Filling the editors' dialogs: test dialogs with the editors' control ids (text fields, drop-down
// lists, the resistance-kind radio groups and the two check boxes), filled headless from a loaded
// basic record or as for a new file.
#include "customctrl.h"
#include "data_desc.h"
#include "datahandling.h"
#include "datain.h"

#include "platform/rcscript.h"
#include "platform/winui_app.h"
#include "platform/winui_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Texts = std::vector<std::string>;

// Chooses the control that script() writes for a field. SortedList differs from List only by the
// CBS_SORT style, which puts the items in alphabetical order whatever order they are added in.
enum class Kind { Text, List, SortedList, Radio, Check };
struct Field {
    // For a radio group this is the id of its first button, which stands for the whole group when
    // values are placed.
    int id;
    std::string label;
    Kind kind = Kind::Text;
    // Id and caption of each button, left to right. Stays empty for the other kinds.
    std::vector<std::pair<int, std::string>> buttons = {};   // radio groups: the buttons
};

// The test dialogs, one per kind, with the editors' captions, ids and labels.
const std::map<std::string, std::pair<std::string, std::vector<Field>>>& dialogs() {
    // Built once and handed out by reference. The position of a field in its list decides where
    // script() puts it, so inserting one moves those after it. The order of the buttons is not the
    // same everywhere: kind C starts with L/D, while S and T start with K.
    static const std::map<std::string, std::pair<std::string, std::vector<Field>>> d = {
        {"F", {"Fluid Data", {{10345, "Fluid Class"}, {10346, "Fluid Name"}, {10347, "Fluid Type", Kind::List},
               {10348, "Molecular Weight"}, {10349, "Specific Heat Ratio"}, {10350, "Critical Temperature (F)"},
               {10351, "Critical  Pressure (psia)"}, {10352, "Sutherland's Constant"}, {10353, "Reference Termperature (F)"},
               {10354, "Reference Viscosity (cP)"}, {10365, "Dens. Equation Type", Kind::List}, {10366, "Min T (F)"},
               {10367, "Max T (F)"}, {10368, "A"}, {10369, "B"}, {10370, "C"}, {10371, "D"}, {10372, "E"}, {10373, "F"},
               {10402, "G"}, {10383, "Visc. Equation Type", Kind::List}, {10384, "Min T (F)"}, {10385, "Max T (F)"},
               {10388, "A"}, {10389, "B"}, {10390, "C"}, {10391, "D"}, {10386, "E"}, {10392, "F"}, {10404, "G"}}}},
        {"C", {"Constant Component Data", {{10289, "Component Class/Category"}, {10290, "Component Name"},
               {10291, "Inlet ID (in.)"}, {10292, "Outlet ID (in.)"}, {10293, "Elevation Change (ft)"},
               {10287, "Forward Resistance Data", Kind::Radio, {{10287, "L/D (Diameters)"}, {10288, "K"}, {10294, "Cv (gpm/psi)"}}},
               {10295, "Forward Resistance"},
               {10296, "Reverse Resistance Data", Kind::Radio, {{10296, "L/D (Diameters)"}, {10297, "K"}, {10298, "Cv (gpm/psi)"}}},
               {10299, "Reverse Resistnace"}}}},
        {"S", {"Size Dependent Component Data", {{10245, "Component Class"}, {10246, "Component Name"}, {10247, "Created By"},
               {10248, "Resistance Data Type", Kind::Radio, {{10248, "K"}, {10249, "Cv (gpm/psi)"}, {10250, "L/D (diams)"}}},
               {10251, "Additional Description"}, {10252, "Unit Type", Kind::List}, {10253, "Elevation Difference (ft)"},
               {10254, "Min (in.)"}, {10255, "Max (in.)"}}}},
        {"P", {"Pipe Spec Data", {{10209, "Pipe Type (Spec)"}, {10210, "Surface Condition"}, {10211, "Absolute Roughness (Ft)"},
               {10212, "Material Density (lb/ft3)"}, {10224, "Spec Rev/Date"}}}},
        {"T", {"Parameter Dependent Component Data", {{10158, "Component Class"}, {10159, "Component Name"}, {10160, "Created By"},
               {10161, "Resistance Data Type", Kind::Radio, {{10161, "K"}, {10162, "Cv (gpm/psi)"}, {10163, "L/D (diams)"}}},
               {10164, "Additional Description"}, {10205, "Unit Type", Kind::List}, {10197, "Inlet ID (in.)"},
               {10199, "Outlet ID (in)"}, {10165, "Elevation Difference (ft)"}, {10166, "Min "}, {10167, "Max "},
               {10201, "Parameter Description"}, {10204, "Parameter Units"}}}},
        {"W", {"Flow Dependent Component Data", {{10104, "Component Class"}, {10105, "Component Name"}, {10106, "Created By"},
               {10107, "Additional Description"}, {10142, "Unit Type", Kind::List}, {10136, "Inlet ID (in.)"},
               {10138, "Outlet ID (in)"}, {10108, "Elevation Difference (ft)"}, {10109, "Min (gpm)"}, {10110, "Max (gpm)"},
               {10143, "Fluid Type", Kind::List}, {10144, "Density Of Test Fluid (lbm/ft3)"}}}},
        {"M", {"Material Data", {{10073, "Specification Title"}, {10074, "Revision"}, {10075, "Material"},
               {10076, "Stress Equation Type", Kind::SortedList}, {10077, "Apply B31.1 Low Temp Corr.", Kind::Check}}}},
        {"U", {"Unit Conversion Data", {{10059, "Unit Category"}, {10060, "Conversion With Offset", Kind::Check}}}},
        {"D", {"Pump Data", {{10012, "Pump Class"}, {10013, "Pump Name"}, {10014, "Created By"}, {10015, "Additional Description"},
               {10049, "Unit Type", Kind::List}, {10050, "PumpType", Kind::List}, {10044, "Inlet ID (in.)"},
               {10046, "Outlet ID (in)"}, {10016, "Elevation Difference (ft)"}, {10017, "Min (gpm)"}, {10018, "Max (gpm)"},
               {10052, "Flow (gpm)"}, {10053, "Max. Pressure (psia)"}}}},
    };
    return d;
}

// The position in the letter string gives the number: F is 32000, W is 32005 and D is 32008. The
// kind has to be one of these nine letters. script() and open() both use this function, so they
// agree on the ids.
int dialog_id(const std::string& kind) { return 32000 + static_cast<int>(std::string("FCSPTWMUD").find(kind)); }

// Two columns of label and control, 15 rows each.
std::string script() {
    // Writes all the dialogs as one resource script text, which SetUp registers in a single call.
    std::ostringstream rc;
    // The map runs through the kinds in alphabetical order. That does not matter, as each dialog's
    // id comes from its letter and not from its place here.
    for (const auto& [kind, dlg] : dialogs()) {
        rc << dialog_id(kind) << " DIALOG 10, 10, 430, 250\nSTYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU\n"
           << "CAPTION \"" << dlg.first << "\"\nFONT 8, \"MS Sans Serif\"\nBEGIN\n";
        int row = 0;
        for (const auto& f : dlg.second) {
            // Rows 0 to 14 fill the left column and rows 15 to 29 the right one. Row 16, for
            // example, gets x 219 and y 20. The fluid dialog has 30 fields and so fills both
            // columns; its last control ends at y 240, within the height of 250. A 31st field
            // would start a third column beyond the dialog's width of 430.
            const int col = row / 15, x = 4 + col * 215, y = 4 + (row % 15) * 16;
            // Labels share the id -1, since no test addresses them. They sit 2 units lower than
            // the control to line up with its text.
            rc << "    LTEXT \"" << f.label << "\", -1, " << x << ", " << y + 2 << ", 95, 10\n";
            const int cx = x + 98;
            switch (f.kind) {
                case Kind::Text: rc << "    EDITTEXT " << f.id << ", " << cx << ", " << y << ", 100, 12, ES_AUTOHSCROLL\n"; break;
                case Kind::List:
                case Kind::SortedList:
                    // The height of 60 covers the opened list as well, not only the closed box.
                    rc << "    COMBOBOX " << f.id << ", " << cx << ", " << y << ", 100, 60, CBS_DROPDOWNLIST | WS_VSCROLL"
                       << (f.kind == Kind::SortedList ? " | CBS_SORT" : "") << "\n";
                    break;
                // The box itself has an empty caption, because the label beside it carries the
                // text. A test can therefore tell whether filling wrote a text into it.
                case Kind::Check: rc << "    AUTOCHECKBOX \"\", " << f.id << ", " << cx << ", " << y << ", 12, 12\n"; break;
                case Kind::Radio: {
                    // The buttons stand side by side, 32 wide and 34 apart, so three of them take
                    // the same 100 units as a text field.
                    int bx = cx;
                    for (const auto& [id, text] : f.buttons) {
                        // Captions are cut to three characters to fit that width: "L/D
                        // (Diameters)" becomes "L/D". The tests go by the buttons' ids and not by
                        // these texts.
                        rc << "    AUTORADIOBUTTON \"" << (text.size() > 3 ? text.substr(0, 3) : text) << "\", " << id << ", " << bx
                           << ", " << y << ", 32, 12\n";
                        bx += 34;
                    }
                    break;
                }
            }
            ++row;
        }
        rc << "END\n\n";
    }
    return rc.str();
}

// Gives each test empty stores and real dialogs without showing the editors themselves. The
// dialogs belong to the fixture and live until the test ends.
class Filling : public testing::Test {
protected:
    void SetUp() override {
        // SetUp runs before every test, but the script needs registering only once per process,
        // hence the static flag.
        static bool registered = false;
        if (!registered) {
            plat::register_resource_script(script(), "editdata_test.rc");
            registered = true;
        }
        // The basic data and the recorded list choices are global, so leftovers of an earlier test
        // would change both what is filled in and what records() returns.
        datahandling::clear();
        customctrl::reset();
    }
    // Each call opens a new dialog, so a test can have several of one kind. The vector holds
    // pointers, which keeps the returned references valid when it grows. Waiting messages are
    // handled before the test touches the controls.
    plat::Dialog& open(const std::string& kind) {
        dialogs_.push_back(std::make_unique<plat::Dialog>(dialog_id(kind), nullptr));
        dialogs_.back()->open_modeless();
        plat::pump_waiting_messages();
        return *dialogs_.back();
    }
    static Texts items(plat::Dialog& d, int id) {
        Texts out;
        for (int i = 0; i < d.control(id).item_count(); ++i) out.push_back(d.control(id).item_text(i));
        return out;
    }
    static std::string shown(plat::Dialog& d, int id) {
        const int sel = d.control(id).selection();
        return sel < 0 ? std::string("<none>") : d.control(id).item_text(sel);
    }
    // Keeps the order in which the choices are stored, because the tests check that order too.
    static std::vector<std::pair<int, std::string>> records() {
        std::vector<std::pair<int, std::string>> out;
        for (const auto& c : customctrl::criteria().items()) out.emplace_back(c.control_id, c.text);
        return out;
    }
    // Every control's state as a user would read it: texts, choices and checked buttons.
    static std::string snapshot(plat::Dialog& d) {
        // Two equal snapshots mean that no text, item count, selection or check mark has changed.
        // Controls with an id of zero or less are left out.
        std::ostringstream s;
        for (auto* c : d.controls()) {
            if (c->id() <= 0) continue;
            s << c->id() << "=" << c->get_text() << "|" << c->item_count() << "|" << c->selection() << "|" << c->is_checked() << ";";
        }
        return s.str();
    }
    // Adds a record and replaces none, so a test that needs a second kind clears the store first.
    static void store_basic(const std::string& kind, const Texts& texts) { datahandling::store().basic_data.add({kind, texts}); }
    std::vector<std::unique_ptr<plat::Dialog>> dialogs_;
};

// Thirty values in the order of the ids that table_fields gives for fluids. The ten values of the
// density equation are all empty, its type included, while the viscosity equation is set; one
// record thus covers a list with a choice and one without.
const Texts kCompressibleFluid = {"Gases", "Nitrogen", "Compressible", "28.013", "1.4", "-232.4", "492.3", "192", "32",
                                  "0.0166", "", "", "", "", "", "", "", "", "", "", "Polynomial", "-100", "500",
                                  "0.0166", "2.4E-5", "", "", "", "", ""};
// Thirteen values, one for each pump control. Both lists get their second entry, so the result
// cannot be confused with the first choices of a new file.
const Texts kMetricPump = {"Process", "PD-40", "QA", "Gear pump", "Metric", "Positive Displacement", "2.067", "2.067",
                           "0", "10", "50", "40", "300"};

// No basic record is stored here, so set_initial_data takes the new-file path: it fills the lists,
// selects a first entry in some of them and records that choice.
TEST_F(Filling, NewFileListsAndFirstChoices) {
    auto& f = open("F");
    ASSERT_TRUE(set_initial_data("F", f));
    EXPECT_EQ(items(f, 10347), (Texts{"Incompressible", "Compressible"}));
    EXPECT_EQ(shown(f, 10347), "Incompressible");
    // The two equation lists get their entries but no selection, and therefore no record either.
    // Only the fluid type appears in the records checked below.
    for (int id : {10365, 10383}) {
        EXPECT_EQ(items(f, id), (Texts{"Polynomial", "Variable Powers"}));
        EXPECT_EQ(shown(f, id), "<none>");
    }
    EXPECT_EQ(records(), (std::vector<std::pair<int, std::string>>{{10347, "Incompressible"}}));
    EXPECT_EQ(f.item_text(10348), "");

    // Without this reset the fluid type's record would still stand in front of the pump's two. The
    // later blocks reset for the same reason.
    customctrl::reset();
    auto& d = open("D");
    ASSERT_TRUE(set_initial_data("D", d));
    EXPECT_EQ(shown(d, 10049), "English");
    EXPECT_EQ(shown(d, 10050), "Centrifugal");
    EXPECT_EQ(items(d, 10050), (Texts{"Centrifugal", "Positive Displacement", "Blower/Compressor"}));
    EXPECT_EQ(records(), (std::vector<std::pair<int, std::string>>{{10049, "English"}, {10050, "Centrifugal"}}));

    customctrl::reset();
    auto& w = open("W");
    ASSERT_TRUE(set_initial_data("W", w));
    EXPECT_EQ(records(), (std::vector<std::pair<int, std::string>>{{10142, "English"}, {10143, "Incompressible"}}));

    customctrl::reset();
    auto& m = open("M");
    ASSERT_TRUE(set_initial_data("M", m));
    EXPECT_EQ(shown(m, 10076), "B31.1");
    // The sorted list puts the entries in alphabetical order, so the index of an entry depends on
    // all the texts in the list.
    EXPECT_EQ(items(m, 10076), (Texts{"B31.1", "B31.3 High Pressure", "B31.3 Low Pressure", "Plastic"}));
    EXPECT_EQ(records(), (std::vector<std::pair<int, std::string>>{{10076, "B31.1"}}));

    // A record of an earlier dialog is replaced; records of other controls stay.
    customctrl::reset();
    // Sets up one record for the list about to be filled and one for a list of another dialog.
    customctrl::criteria().add({10252, "Metric"});
    customctrl::criteria().add({10365, "Variable Powers"});
    auto& s = open("S");
    ASSERT_TRUE(set_initial_data("S", s));
    // The replaced record moves to the end: 10252 was stored first and now follows 10365.
    EXPECT_EQ(records(), (std::vector<std::pair<int, std::string>>{{10365, "Variable Powers"}, {10252, "English"}}));
}

// Filling succeeds for kinds without lists but changes nothing, whereas an unknown kind returns
// false. Both leave the dialog and the records as they were.
TEST_F(Filling, NewFileKindsWithoutListsAndUnknownLetters) {
    for (const char* kind : {"C", "P", "U"}) {
        customctrl::reset();
        auto& d = open(kind);
        const std::string before = snapshot(d);
        ASSERT_TRUE(set_initial_data(kind, d)) << kind;
        EXPECT_EQ(snapshot(d), before) << kind;
        EXPECT_TRUE(records().empty()) << kind;
    }
    auto& d = open("D");
    // A valid pump record is in store, so the calls below fail because of the letter and not for
    // lack of data.
    store_basic("D", kMetricPump);
    const std::string before = snapshot(d);
    // The kind must match exactly: a small letter, a doubled one and an empty text are all
    // refused.
    for (const char* bad : {"X", "", "d", "DD"}) {
        EXPECT_FALSE(set_initial_data(bad, d)) << bad;
        EXPECT_EQ(snapshot(d), before);
        EXPECT_TRUE(records().empty());
    }
}

TEST_F(Filling, LoadedCompressibleFluid) {
    auto& f = open("F");
    // An older choice for the density list, set before the filling to see whether an empty value
    // removes it.
    customctrl::criteria().add({10365, "Variable Powers"});
    store_basic("F", kCompressibleFluid);
    ASSERT_TRUE(set_initial_data("F", f));
    std::vector<int> ids;
    ASSERT_TRUE(data_desc::table_fields("F", ids));
    for (size_t i = 0; i < ids.size(); ++i) {
        // The three lists are skipped because their state is a selection; they are checked through
        // shown() below.
        if (ids[i] == 10347 || ids[i] == 10365 || ids[i] == 10383) continue;
        EXPECT_EQ(f.item_text(ids[i]), kCompressibleFluid[i]) << ids[i];
    }
    EXPECT_EQ(shown(f, 10347), "Compressible");
    // Filling from a record adds the two entries once. If the new-file filling ran as well there
    // would be four, as in the fallback test further down.
    EXPECT_EQ(items(f, 10347).size(), 2u) << "the new-file filling did not run";
    EXPECT_EQ(shown(f, 10365), "<none>") << "no density equation";
    EXPECT_EQ(shown(f, 10383), "Polynomial");
    // The empty density equation type writes no record: the older one stays.
    EXPECT_EQ(records(), (std::vector<std::pair<int, std::string>>{
                             {10365, "Variable Powers"}, {10347, "Compressible"}, {10383, "Polynomial"}}));
    // Code that asks for the current choice therefore still gets "Variable Powers", although the
    // list on screen has no selection.
    EXPECT_EQ(customctrl::current_criteria(10365), std::optional<std::string>("Variable Powers"));
}

TEST_F(Filling, PlacementRules) {
    // Resistance kinds: codes select buttons; an unknown code leaves the buttons and becomes the first one's text.
    auto& c = open("C");
    // Values and ids are paired by position. CV selects the third button of the forward group,
    // 10294, and EL the first of the reverse group, 10296.
    ASSERT_TRUE(datain::put_in_values({"CV", "10.5", "EL", "40"}, {10287, 10295, 10296, 10299}, c));
    EXPECT_EQ(c.checked_radio(10287, 10294), 10294);
    EXPECT_EQ(c.checked_radio(10296, 10298), 10296);
    EXPECT_EQ(c.item_text(10295), "10.5");
    // A second call on the same dialog moves the check mark from Cv to K.
    ASSERT_TRUE(datain::put_in_values({"K"}, {10287}, c));
    EXPECT_EQ(c.checked_radio(10287, 10294), 10288);

    auto& s = open("S");
    // Here the code is a number counted from zero in button order: 0 is K, 1 is Cv and 2 is L/D,
    // so "2" checks 10250. Kind T below works the same way.
    ASSERT_TRUE(datain::put_in_values({"2"}, {10248}, s));
    EXPECT_EQ(s.checked_radio(10248, 10250), 10250);
    // Needs a fresh dialog, because the first one already has a checked button. With "3", one past
    // the last code, the result is 0, meaning none is checked.
    auto& s2 = open("S");
    ASSERT_TRUE(datain::put_in_values({"3"}, {10248}, s2));
    EXPECT_EQ(s2.checked_radio(10248, 10250), 0);
    EXPECT_EQ(s2.item_text(10248), "3");
    auto& t = open("T");
    ASSERT_TRUE(datain::put_in_values({"1", "Metric"}, {10161, 10205}, t));
    EXPECT_EQ(t.checked_radio(10161, 10163), 10162);

    // "Metric" in each of the four unit lists, recorded under the list's own id.
    struct Unit {
        const char* kind;
        int id;
    };
    // One value for one id is enough, since put_in_values does not ask for a dialog's full set of
    // fields. The entry at index 1 comes after "English".
    for (const auto& u : {Unit{"S", 10252}, Unit{"T", 10205}, Unit{"W", 10142}, Unit{"D", 10049}}) {
        auto& d = open(u.kind);
        ASSERT_TRUE(datain::put_in_values({"Metric"}, {u.id}, d));
        EXPECT_EQ(d.control(u.id).selection(), 1) << u.id;
        EXPECT_EQ(customctrl::current_criteria(u.id), std::optional<std::string>("Metric")) << u.id;
    }

    // The sorted stress list; exact matches only.
    auto& m = open("M");
    ASSERT_TRUE(datain::put_in_values({"B31.3 Low Pressure"}, {10076}, m));
    EXPECT_EQ(m.control(10076).selection(), 2);
    EXPECT_EQ(shown(m, 10076), "B31.3 Low Pressure");
    // Differences in case or a blank at either end prevent a match. The list is still filled with
    // its four entries, but nothing is selected or recorded.
    for (const char* near : {"b31.3 low pressure", "Plastic ", " Plastic"}) {
        // The exact match above left a record behind, which would make the check for empty records
        // fail.
        customctrl::reset();
        auto& m2 = open("M");
        ASSERT_TRUE(datain::put_in_values({near}, {10076}, m2));
        EXPECT_EQ(shown(m2, 10076), "<none>") << near;
        EXPECT_EQ(items(m2, 10076).size(), 4u);
        EXPECT_TRUE(records().empty()) << near;
    }

    // The check boxes keep their state and text whatever the value.
    auto& u = open("U");
    // Checked beforehand, so that a value of "N" clearing the box would be noticed. The material
    // dialog below tests the opposite case, an unchecked box given "Y".
    u.check_item(10060, plat::BST_CHECKED);
    ASSERT_TRUE(datain::put_in_values({"Length", "N"}, {10059, 10060}, u));
    EXPECT_TRUE(u.is_item_checked(10060));
    EXPECT_EQ(u.item_text(10060), "");
    auto& m3 = open("M");
    ASSERT_TRUE(datain::put_in_values({"Y"}, {10077}, m3));
    EXPECT_FALSE(m3.is_item_checked(10077));

    // Texts unchanged, leading blanks included; an empty value empties the field.
    auto& p = open("P");
    // Gives the field a text first; otherwise an empty field afterwards would prove nothing.
    p.set_item_text(10211, "old");
    ASSERT_TRUE(datain::put_in_values({"  0.00015", ""}, {10209, 10211}, p));
    EXPECT_EQ(p.item_text(10209), "  0.00015");
    EXPECT_EQ(p.item_text(10211), "");

    // Lists of different lengths: the pairs both have are placed, then it fails.
    auto& p2 = open("P");
    // Three values for four ids: the first three are placed, the third being checked below, and
    // only then does the call return false. A caller must expect a partly filled dialog after a
    // failure. Two empty lists count as a success.
    EXPECT_FALSE(datain::put_in_values({"a", "b", "c"}, {10209, 10210, 10211, 10212}, p2));
    EXPECT_EQ(p2.item_text(10211), "c");
    EXPECT_TRUE(datain::put_in_values({}, {}, p2));
}

// The failed placement is not undone. What it wrote stays, and the new-file filling then runs on
// top of it, with set_initial_data still returning true.
TEST_F(Filling, RecordThatDoesNotFitFallsBackToTheNewFileFilling) {
    auto& d = open("D");
    store_basic("D", {"Process", "PD", "QA", "x", "Metric"});   // five values for thirteen controls
    ASSERT_TRUE(set_initial_data("D", d));
    EXPECT_EQ(d.item_text(10013), "PD");
    // Each filling appended its own two entries, hence the doubled list. The pump type was beyond
    // the five stored values, so only the second filling reached it.
    EXPECT_EQ(items(d, 10049), (Texts{"English", "Metric", "English", "Metric"}));
    EXPECT_EQ(shown(d, 10049), "English");
    // The placement had recorded "Metric" for 10049; the new-file choice replaced it, so the
    // record agrees with the selection on screen.
    EXPECT_EQ(records(), (std::vector<std::pair<int, std::string>>{{10049, "English"}, {10050, "Centrifugal"}}));
}

TEST_F(Filling, ScreenshotsOfFilledDialogs) {
    // The folder lies in the build tree, whose path the build passes in as a macro. Creating it
    // again on a later run does no harm.
    const fs::path folder = fs::path(PVN_BINARY_DIR) / "screenshots";
    fs::create_directories(folder);
    auto& f = open("F");
    store_basic("F", kCompressibleFluid);
    ASSERT_TRUE(set_initial_data("F", f));
    // Lets pending messages, painting included, run before the picture is taken.
    plat::pump_waiting_messages();
    ASSERT_TRUE(f.grab_to_png((folder / "editdata_fluid.png").string()));

    // Removes the fluid record, so the pump's is the only one in store. The recorded list choices
    // are not reset, which is harmless because this test never compares them.
    datahandling::clear();
    auto& d = open("D");
    store_basic("D", kMetricPump);
    ASSERT_TRUE(set_initial_data("D", d));
    // Both lists show their second entry and the last field has its value, so the picture shows a
    // dialog filled from the record and not as for a new file.
    EXPECT_EQ(shown(d, 10049), "Metric");
    EXPECT_EQ(shown(d, 10050), "Positive Displacement");
    EXPECT_EQ(d.item_text(10053), "300");
    plat::pump_waiting_messages();
    ASSERT_TRUE(d.grab_to_png((folder / "editdata_pump.png").string()));
}

}  // namespace
