// Every data dialog resource has one value button per parameter of its list, and a unit button
// exactly where the parameter has units; each opens with the caption its kind names.
#include "dialogs_fixture.h"

#include <vector>

namespace {

// One row of the expected layout. The resource, caption and ids are checked against the dialog
// template, while the kind is not compared with anything and is passed on when the dialog is
// opened.
struct Layout {
    int resource;
    int32_t kind;
    // This is the caption stored in the template, before the dialog is run. The caption on screen
    // can differ: resource 17 is stored as "Pipe/Tubing Data" but opens as "Details" when
    // ComponentEditMode is 2.
    const char* caption;
    // The order is part of the layout, because the id at index k belongs to the value button
    // kFirstValueButton + k and the unit button kFirstUnitButton + k. In resource 17, id 11 is at
    // index 4, and the tests that press its button use 4005. Moving an id in a list therefore
    // moves its button.
    std::vector<int> ids;
};

// Several resources may share a kind and still have different lists, as the nine rows of kind 9008
// do. A row with an empty list, such as resource 74, expects a dialog with no value or unit
// buttons at all.
const std::vector<Layout> kLayouts = {
    {15, 9001, "Water Properties", {50, 51, 101, 57, 56, 96, 98, 97, 49, 99, 102}},
    {3, 9001, "User-Specified Custom Liquid", {116, 98, 97, 49, 99, 102}},
    {4, 9001, "Liquid", {50, 98, 97, 49, 99, 102}},
    {5, 9001, "Gas", {9, 48, 49, 50, 51, 98, 97, 99, 102, 236}},
    {6, 9001, "User-Specified Ideal Gas", {9, 48, 49, 50, 51, 98, 97}},
    {13, 9002, "Hardware Description", {106, 81, 83, 95, 80, 11, 12, 36, 37}},
    {12, 9002, "Hardware Description", {106, 81, 83, 95, 80, 11, 12, 13, 14, 15, 1, 91, 92, 36, 37, 38, 39, 40, 26}},
    {11, 9002, "Hardware Description", {106, 81, 83, 95, 80, 11, 12, 4, 5, 13, 34, 14, 15, 42, 0, 1, 91, 36, 37, 29, 30, 38, 17, 39, 40, 43, 25, 26}},
    {14, 9003, "Flow Rate/Pressure Drop", {13, 14, 15, 1, 91, 92, 38, 39, 40, 26}},
    {1, 9003, "Flow Rate/Pressure Drop", {13, 14, 34, 15, 42, 0, 1, 91, 38, 39, 17, 40, 43, 25, 26}},
    {17, 9004, "Pipe/Tubing Data", {105, 88, 89, 66, 11, 67, 80, 46, 108, 85, 84, 70, 71, 68, 69}},
    {121, 9004, "Pipe/Tubing Data", {105, 88, 89, 66, 11, 67, 80, 46, 108, 85, 84, 70, 71, 68, 69}},
    {51, 9004, "Pipe/Tubing Details", {105, 88, 89, 66, 11, 67, 80, 46, 108, 85, 84, 70, 71, 68, 69, 86, 87}},
    {120, 9004, "Pipe/Tubing Details", {105, 88, 89, 66, 11, 67, 80, 46, 108, 85, 84, 70, 71, 68, 69, 86, 87}},
    {23, 9005, "Size", {105, 88, 66, 89, 11}},
    {31, 9006, "Size", {88, 89, 11, 104, 103, 72, 117}},
    {32, 9007, "Size", {88, 89, 11, 117}},
    {66, 9008, "Size", {139, 140, 104, 103, 72, 150}},
    {68, 9008, "Size", {139, 140, 104, 103, 72, 150}},
    {69, 9008, "Size", {139, 140, 104, 103, 72, 151}},
    {70, 9008, "Size", {139, 140, 104, 103, 72}},
    {67, 9008, "Size", {139, 140, 104, 103, 72, 150, 86, 77}},
    {71, 9008, "Size", {139, 140, 104, 103, 72, 150, 86, 77}},
    {72, 9008, "Size", {139, 140, 104, 103, 72, 151, 86, 77}},
    {73, 9008, "Size", {139, 140, 104, 103, 72, 86, 77}},
    {136, 9009, "Size", {139, 140, 72, 232, 90, 73}},
    {53, 9010, "Conduit", {142, 143, 80, 46, 108, 85, 84}},
    {29, 9011, "Size", {105, 88, 66, 89, 11, 75, 74}},
    {30, 9012, "Size", {105, 88, 66, 89, 11, 75}},
    {37, 9013, "Size", {105, 88, 66, 89, 11, 81, 95, 80, 83, 106, 117}},
    {45, 9015, "Centrifugal Pump", {106, 141, 125, 131, 121}},
    {46, 9016, "Positive Displacement Pump", {106, 141, 123, 124, 125, 121}},
    {125, 9017, "Flow Control Valve", {106, 88, 89, 11, 161, 162, 117}},
    {126, 9018, "Pressure Regulator", {106, 88, 89, 11, 163, 162, 117}},
    {127, 9018, "Back-Pressure Regulator", {106, 88, 89, 11, 163, 162, 117}},
    {54, 9020, "Circular Conduit Size", {144, 148, 41, 70, 66, 67}},
    {55, 9020, "Rectangular Conduit Size", {144, 145, 148, 41, 70, 66, 67}},
    {56, 9020, "Triangular Conduit Size", {144, 146, 148, 41, 70, 66, 67}},
    {57, 9020, "Trapizoidal Conduit Size", {144, 145, 146, 147, 148, 41, 70, 66, 67}},
    {58, 9021, "Size", {88, 89, 11, 104, 103, 72, 90, 73, 117}},
    {7018, 9022, "Size", {105, 88, 66, 89, 11}},
    {79, 9022, "Size", {105, 88, 66, 89, 11, 117}},
    {36, 9023, "Pipe Diameter", {13, 14, 15, 92, 91, 38, 39, 40, 119, 118, 139, 140}},
    {27, 9023, "Pipe Diameter", {13, 14, 34, 15, 91, 38, 39, 17, 40, 118, 139, 140}},
    {26, 9024, "Pipe Wall Thickness", {136, 137, 21, 107, 45, 138}},
    {25, 9025, "Pumping Power", {14, 134, 98, 135, 2}},
    {24, 9026, "Boiler Capacity", {133, 13, 18}},
    {122, 9027, "Preferences", {201, 209, 210, 205, 213, 203, 206, 207, 208, 160}},
    {143, 9027, "Preferences", {201, 205, 203, 231, 234, 207, 208, 160, 235}},
    {124, 9027, "Preferences", {201, 205, 203, 231, 234, 207, 208, 160, 235}},
    {74, 9028, "Branch Reports", {}},
    {49, 9029, "Head/Flow Data", {126, 127, 128, 129, 124}},
    {75, 9030, "Orifice Sizing", {13, 14, 34, 15, 91, 139}},
    {61, 9031, "Size", {105, 88, 66, 89, 11, 74}},
    {65, 9032, "Component Resistance Data", {126, 127, 128, 129, 124}},
    {77, 9033, "Parameter Dependent", {152, 117}},
    {76, 9033, "Parameter Dependent", {105, 88, 66, 89, 11, 152, 117}},
    {7014, 9036, "Hardware Description", {106, 81, 83, 95, 80, 11, 4, 5, 14, 15, 0, 1, 91, 36, 29, 30, 39, 40, 25, 26}},
    {123, 9037, "Network Reports", {}},
    {119, 9038, "Branch Reports", {}},
    {38, 9102, "Default Unit Settings", {5, 14, 70, 11, 98, 96, 100, 83, 92, 102, 80, 13, 45, 2, 1, 91, 97, 34, 0, 15, 71, 68}},
    {42, 9103, "Pipe Service Pressure Rating", {136, 21, 107, 45, 77, 66, 20, 67, 36, 138, 22}},
    {19785, 9106, "Solutions Controls", {154, 157, 155, 156, 158, 159, 230, 233}},
    {85, 9107, "Flow Rate/Pressure Drop", {13, 14, 15, 1}},
    {83, 9107, "Flow Rate/Pressure Drop", {13, 14, 15, 0, 1}},
    {82, 9107, "Flow Rate/Pressure Drop", {13, 14, 34, 15, 42, 0, 1}},
    {114, 9108, "Component Status", {117}},
    {115, 9108, "Pump Status", {125}},
    {939, 9109, "Flow Rate/Pressure Drop", {1, 13}},
};

// The two bounds must come before the table lookup, since && stops at the first false term and so
// keeps ParameterUnits from being read past its end. Ids from 200 up, such as the 201 to 235 of
// the preferences rows, count as having no units without a lookup. Within the table, category 999
// marks a parameter that has no units.
bool has_units(int id) { return id < 200 && id < kParameterUnitCount && ParameterUnits[id].category != 999; }

}  // namespace

using DialogResourceTest = DialogTest;

// Each row is checked twice: first the template as it is stored, then the same resource opened and
// cancelled through the dialog stack. The row's resource number goes into the failure messages, as
// one loop covers the whole table.
TEST_F(DialogResourceTest, ValueAndUnitButtonsFollowTheParameterLists) {
    for (const Layout& l : kLayouts) {
        const plat::DialogTemplate* t = plat::resources().dialog(l.resource);
        // An assertion rather than an expectation, because the lines below dereference the
        // template. A missing resource ends the test here, so the rows after it are not checked in
        // that run.
        ASSERT_NE(t, nullptr) << l.resource;
        EXPECT_EQ(t->caption, l.caption) << l.resource;
        // The loop covers all the slots a dialog can have and not just those in the list, so a
        // button too many fails as surely as one too few. For resource 114, with one id, the slots
        // from index 1 on must have no button.
        for (size_t k = 0; k < kDialogSlots; ++k) {
            const bool slot = k < l.ids.size();
            EXPECT_EQ(t->control(kFirstValueButton + static_cast<int>(k)) != nullptr, slot)
                << "resource " << l.resource << " value button " << kFirstValueButton + k;
            // The slot test has to come first: past the end of the list it is false, and l.ids[k]
            // is then not read.
            const bool unit = slot && has_units(l.ids[k]);
            EXPECT_EQ(t->control(kFirstUnitButton + static_cast<int>(k)) != nullptr, unit)
                << "resource " << l.resource << " unit button " << kFirstUnitButton + k;
        }
        EXPECT_NE(t->control(plat::IDOK), nullptr) << l.resource;
        EXPECT_NE(t->control(plat::IDCANCEL), nullptr) << l.resource;
        // Each opens and closes through the stack.
        reset_current_branch_records();
        // Set after the reset, so each dialog opens on a record of the same kind whatever the row
        // before it left there.
        current_record.kind = 100;
        // The script entry must be in place before the dialog is run, because run_input_dialog
        // returns only when the dialog has closed, and it is this press of Cancel that closes it.
        script->add(l.resource, [](plat::Dialog& d) { d.press(plat::IDCANCEL); });
        // A cancelled dialog returns 2; one left with OK returns 1.
        EXPECT_EQ(run_input_dialog(nullptr, l.resource, l.kind, l.ids), 2) << l.resource;
        // A depth of -1 is the empty stack. A level left behind by one row would show here, before
        // the next row pushes its own.
        EXPECT_EQ(DialogStack.depth, -1);
        EXPECT_FALSE(script->log().back().unexpected) << l.resource;
    }
    // The count is taken once, after the loop, and so stands for all the rows: none of them may
    // put up a message box when it is opened and cancelled.
    EXPECT_EQ(boxes->count(), 0u);
}

// The report dialogs have empty parameter lists, so the layout test says nothing about their
// contents beyond OK and Cancel. This test fills that gap by looking for each check box by its
// control id. It checks that the controls exist and does not press them.
TEST_F(DialogResourceTest, ReportDialogsHaveEveryCheckBox) {
    for (int resource : {74, 119}) {
        const plat::DialogTemplate* t = plat::resources().dialog(resource);
        ASSERT_NE(t, nullptr);
        // Both ends are included, which makes fifteen boxes in each of the two branch report
        // dialogs.
        for (int id = 12103; id <= 12117; ++id) EXPECT_NE(t->control(id), nullptr) << resource << " " << id;
    }
    const plat::DialogTemplate* t = plat::resources().dialog(123);
    ASSERT_NE(t, nullptr);
    // The ids are written out because they do not form one range. Some numbers occur in both
    // series, such as 21002 and 21102, while 21001 and 21007 have no partner in the 211xx series
    // and 21110 to 21116 have none in the 210xx series.
    for (int id : {21001, 21002, 21102, 21003, 21103, 21004, 21104, 21005, 21105, 21006, 21106, 21007, 21008, 21108,
                   21009, 21109, 21110, 21111, 21112, 21113, 21114, 21115, 21116})
        EXPECT_NE(t->control(id), nullptr) << id;
}
