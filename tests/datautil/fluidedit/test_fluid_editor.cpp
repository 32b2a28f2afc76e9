// The Fluid Data editor as a user meets it: a new file, a loaded gas and a loaded liquid, the
// fluid type switching the gas constants, the density equation and the density column, the
// equation pictures, and the save with what it keeps of data that do not apply.
#include "fluidedit_fixture.h"

#include "fluid.h"

#include "CORE/boxes.h"

namespace {

using namespace fluidedit_test;
namespace F = Fluidbasic;

// Runs the fluid editor through scripted dialog steps and checks how the fluid type governs what
// is enabled, visible and saved. Tests that need a file write a gas or an oil record with its
// table points first, then open it, act on the controls and close the dialog inside the step.
// Layout and picture checks happen while the dialog is open; checks of file bytes and of the
// datahandling tables follow after run() returns. Texts that do not apply to the chosen type stay
// in their controls, so several tests follow them through a type switch or a save.
constexpr const char* kGas = "C:\\INST\\FLUIDS\\TESTGAS.FLD";
constexpr const char* kOil = "C:\\INST\\FLUIDS\\TESTOIL.FLD";

// The record has 30 texts in three groups of ten. Indexes 4 to 9 are the gas constants, 10 to 19
// the density equation and 20 to 29 the viscosity equation, each equation starting with its type.
// A gas leaves the density group blank.
datahandling::Texts gas_record() {
    return {"Gases", "Test Gas", "Compressible", "28.97", "1.4", "-221.3", "547.4", "198.72", "32", "0.0171",
            "", "", "", "", "", "", "", "", "", "",
            "Polynomial", "32", "500", "0.0171", "0.00002", "", "", "", "", ""};
}

// Same layout as the gas, with the gas constants blank instead. Index 11, the 40, shows up in
// control 10366 and index 14, the -0.01, in 10369; a test below reads both back.
datahandling::Texts oil_record() {
    return {"Oils", "Test Oil", "Incompressible", "300", "", "", "", "", "", "",
            "Variable Powers", "40", "200", "55", "-0.01", "1", "0", "1", "0", "1",
            "Variable Powers", "40", "200", "10", "-0.02", "1", "0", "1", "0", "1"};
}

// Each row starts with the temperature, then the density, which is the column a gas hides. The gas
// file leaves that second text blank.
const datahandling::TextTable kOilPoints = {{"60", "55.1", "12", ""}, {"120", "54.2", "6", ""}};

class FluidEditorTest : public KindEditorTest {
protected:
    // The step is queued first because it acts on the dialog while the open call is running.
    // Without a path the editor starts a new file.
    bool run(const std::function<void(plat::Dialog&)>& step, const std::string& path = "") {
        script_.add(F::kDialog, step);
        return F::open_fluid_editor(nullptr, path);
    }
    static bool enabled(plat::Dialog& d, int id) { return d.control(id).is_enabled(); }
    static bool visible(plat::Dialog& d, int id) { return d.control(id).is_visible(); }
    static int selection(plat::Dialog& d, int id) { return d.control(id).selection(); }
    // The picture a picture control draws now.
    static int picture(int id) { return custom_bitm_resource(id, Customctl::get_current_criteria(id)).value_or(0); }
    // The controls that hold a text the user typed.
    static std::vector<int> edit_fields() {
        // Takes the editor's own list of record controls and leaves out the three choice lists, so
        // a control added to the record is covered by the type-switch test without a change here.
        std::vector<int> ids;
        for (int id : F::record_controls())
            if (id != F::kType && id != F::kDensityEquation && id != F::kViscosityEquation) ids.push_back(id);
        return ids;
    }
    // Leaves the type and both equation lists alone, so it suits a dialog that is already set to
    // Incompressible. Two table rows are enough for the save to go through without any equation.
    static void fill_valid_liquid(plat::Dialog& d) {
        d.set_item_text(F::kClass, "Oils");
        d.set_item_text(F::kName, "Typed Oil");
        type_rows(d, F::kTable, {{"60", "55.1", "12", ""}, {"120", "54.2", "6", ""}});
    }
    void write_gas() { write_file("F", kGas, gas_record(), {{F::kTable, {{"60", "", "0.018", ""}, {"200", "", "0.02", ""}}}}); }
    void write_oil() { write_file("F", kOil, oil_record(), {{F::kTable, kOilPoints}}); }
};

TEST_F(FluidEditorTest, ANewFileIsALiquidWithBothPolynomialPicturesAndFourColumns) {
    run([&](plat::Dialog& d) {
        EXPECT_EQ(d.text(), "Fluid Data  [New Fluid File]");
        EXPECT_EQ(d.control(F::kType).item_text(selection(d, F::kType)), "Incompressible");
        // A selection of -1 means that no equation is chosen. The picture controls still show the
        // polynomial pictures, 10519 and 10517, so a picture on screen does not prove that an
        // equation type is set.
        EXPECT_EQ(selection(d, F::kDensityEquation), -1);
        EXPECT_EQ(selection(d, F::kViscosityEquation), -1);
        EXPECT_EQ(d.control(F::kDensityEquation).item_count(), 2);
        for (int id : F::gas_only()) EXPECT_FALSE(enabled(d, id)) << id;
        for (int id : F::liquid_only()) EXPECT_TRUE(enabled(d, id)) << id;
        EXPECT_TRUE(visible(d, F::kDensityPicture));
        EXPECT_FALSE(visible(d, F::kDensityEquationNote));
        EXPECT_FALSE(visible(d, F::kDensityPointsNote));
        EXPECT_EQ(picture(F::kDensityPicture), 10519);
        EXPECT_EQ(picture(F::kViscosityPicture), 10517);
        plat::TableEditor& t = table(d, F::kTable);
        ASSERT_EQ(t.max_col(), 4);
        for (int c = 1; c <= 4; ++c) EXPECT_GT(t.column(c).width, 0) << c;
        EXPECT_FALSE(visible(d, F::kDefaultButton));

        // The labels, pictures, notes and Sort Table lie above what they overlap; the ten basic
        // labels keep the enabled states the dialog gave them.
        const auto order = d.child_ids_top_first();
        // Being above the panel says nothing about being enabled: of these ten labels 10356 alone
        // is enabled, and raising them must not change that.
        for (int id = 10355; id <= 10364; ++id) {
            EXPECT_LT(depth(order, id), depth(order, 10411)) << id;
            EXPECT_EQ(enabled(d, id), id == 10356) << id;
        }
        EXPECT_LT(depth(order, F::kDensityEquationNote), depth(order, F::kDensityPicture));
        EXPECT_LT(depth(order, F::kDensityPointsNote), depth(order, F::kTable));
        for (int id : static_fields("F")) EXPECT_LE(depth(order, F::kSortTable), depth(order, id)) << id;
        EXPECT_EQ(order.front(), F::kSortTable);
        EXPECT_LT(depth(order, 10387), depth(order, 10410)) << "the viscosity E stays above its panel";
        shot(d, "fluid_new.png");
        d.press(plat::IDCANCEL);
    });
}

TEST_F(FluidEditorTest, ALoadedGasOpensWithTheDensityPartsHiddenAndTheTableNarrowed) {
    // The table as a liquid shows it, for the widths.
    plat::Rect liquid_rect;
    int col1 = 0;
    // A new file opens as a liquid, so this first run measures the full table before any gas
    // narrows it. The rectangle and width are kept outside the step because the second dialog is
    // compared with them.
    run([&](plat::Dialog& d) {
        liquid_rect = d.control(F::kTable).rect();
        col1 = table(d, F::kTable).column(1).width;
        d.press(plat::IDCANCEL);
    });
    // With a width of zero the comparisons below would also hold for a table that had not moved at
    // all.
    ASSERT_GT(col1, 0);
    write_gas();
    run([&](plat::Dialog& d) {
        EXPECT_EQ(d.text(), "Fluid Data  [TESTGAS.FLD]");
        EXPECT_EQ(d.control(F::kType).item_text(selection(d, F::kType)), "Compressible");
        EXPECT_EQ(d.item_text(10349), "1.4");
        for (int id : F::gas_only()) EXPECT_TRUE(enabled(d, id)) << id;
        for (int id : F::liquid_only()) EXPECT_FALSE(enabled(d, id)) << id;
        for (int id : {10383, 10384, 10385, 10388, 10389, 10390, 10391, 10386, 10392, 10404})
            EXPECT_TRUE(enabled(d, id)) << id;
        EXPECT_FALSE(visible(d, F::kDensityPicture));
        EXPECT_TRUE(visible(d, F::kDensityEquationNote));
        EXPECT_EQ(d.item_text(F::kDensityEquationNote), "Density Equation Not Applicable For Compressible");
        EXPECT_TRUE(visible(d, F::kDensityPointsNote));
        EXPECT_EQ(d.item_text(F::kDensityPointsNote), "Density Points Not  Applicable For Compressible");
        plat::TableEditor& t = table(d, F::kTable);
        // The density column is hidden by a width of zero and not removed, so the columns after it
        // keep their numbers; cell (1, 3) below is still the third column.
        EXPECT_EQ(t.column(2).width, 0);
        const plat::Rect r = d.control(F::kTable).rect();
        // The table loses one column's width, split between its two sides so that it stays
        // centred. The right side gives up the half rounded down and the left side the rest; a
        // width of 61 moves the left edge by 31 and the right edge by 30, together exactly 61.
        EXPECT_EQ(r.width(), liquid_rect.width() - col1);
        EXPECT_EQ(r.left - liquid_rect.left, col1 - col1 / 2);
        EXPECT_EQ(liquid_rect.right - r.right, col1 / 2);
        EXPECT_EQ(r.top, liquid_rect.top);
        EXPECT_EQ(r.bottom, liquid_rect.bottom);
        EXPECT_EQ(t.cell(1, 3).real, 0.018);
        EXPECT_EQ(picture(F::kViscosityPicture), 10517);
        shot(d, "fluid_gas.png");
        d.press(plat::IDCANCEL);
    }, kGas);
}

TEST_F(FluidEditorTest, ALiquidOpensWithTheVariablePowersPicturesAndTheEquationListsSwitchThem) {
    write_oil();
    run([&](plat::Dialog& d) {
        EXPECT_EQ(d.control(F::kDensityEquation).item_text(selection(d, F::kDensityEquation)), "Variable Powers");
        EXPECT_EQ(picture(F::kDensityPicture), 10518);
        EXPECT_EQ(picture(F::kViscosityPicture), 10516);
        EXPECT_FALSE(visible(d, F::kDensityPointsNote));
        shot(d, "fluid_liquid.png");
        struct Step { int list; const char* item; int picture, shown; };
        // The file opens with Variable Powers in both lists, so each list is first switched away
        // and then back; starting with the loaded item would not show a change.
        const Step steps[] = {
            {F::kDensityEquation, "Polynomial", F::kDensityPicture, 10519},
            {F::kDensityEquation, "Variable Powers", F::kDensityPicture, 10518},
            {F::kViscosityEquation, "Polynomial", F::kViscosityPicture, 10517},
            {F::kViscosityEquation, "Variable Powers", F::kViscosityPicture, 10516},
        };
        for (const Step& s : steps) {
            choose(d, s.list, s.item);
            // The picture follows from the text held as the control's criteria, so both are
            // checked: the text handed over by the list, and the picture number found for it.
            EXPECT_EQ(Customctl::get_current_criteria(s.picture), s.item);
            EXPECT_EQ(picture(s.picture), s.shown) << s.item;
        }
        // The equation type leaves the coefficients and the temperatures as they were.
        EXPECT_EQ(d.item_text(10366), "40");
        EXPECT_EQ(d.item_text(10369), "-0.01");
        d.press(plat::IDCANCEL);
    }, kOil);
}

// Every switch of the type leaves the texts, and a switch back the layout, as they were; the
// table's moves add up to nothing also with an odd column width.
TEST_F(FluidEditorTest, SwitchingTheTypeAndBackRestoresTheLayoutExactly) {
    write_oil();
    // Zero keeps the dialog's own column width, and 61 forces a width that does not halve evenly.
    // Both passes open the same file, which works because each ends with Cancel.
    for (int odd_width : {0, 61}) {
        run([&](plat::Dialog& d) {
            plat::TableEditor& t = table(d, F::kTable);
            if (odd_width) t.set_column_width(1, odd_width);
            // Both widths are taken before the first switch, since column 2 reads zero once a gas
            // hides it.
            const int w = t.column(1).width, c2 = t.column(2).width;
            d.set_item_text(10349, "1.3");   // typed while disabled (as a paste would)
            std::vector<std::string> texts;
            for (int id : edit_fields()) texts.push_back(d.item_text(id));
            const plat::Rect shown = d.control(F::kTable).rect();
            struct Step { const char* type; bool gas; };
            // Each type is also chosen twice running. Narrowing or widening the table again on a
            // repeated choice would shift it by a further column, and the rectangle checks would
            // fail.
            const Step steps[] = {{"Compressible", true}, {"Compressible", true}, {"Incompressible", false},
                                  {"Incompressible", false}, {"Compressible", true}, {"Incompressible", false}};
            for (const Step& s : steps) {
                choose(d, F::kType, s.type);
                EXPECT_EQ(customctrl::current_criteria(F::kType), s.type);
                for (int id : F::gas_only()) EXPECT_EQ(enabled(d, id), s.gas) << s.type << " " << id;
                for (int id : F::liquid_only()) EXPECT_EQ(enabled(d, id), !s.gas) << s.type << " " << id;
                for (int id : {10383, 10384, 10404}) EXPECT_TRUE(enabled(d, id)) << s.type;
                EXPECT_EQ(visible(d, F::kDensityPicture), !s.gas);
                EXPECT_EQ(visible(d, F::kDensityEquationNote), s.gas);
                EXPECT_EQ(visible(d, F::kDensityPointsNote), s.gas);
                const plat::Rect r = d.control(F::kTable).rect();
                if (s.gas) {
                    EXPECT_EQ(t.column(2).width, 0);
                    // Both edges are worked out from the rectangle first seen, not from the last
                    // step, so an error of one pixel per switch cannot build up unnoticed.
                    EXPECT_EQ(r, (plat::Rect{shown.left + (w - w / 2), shown.top, shown.right - w / 2, shown.bottom}))
                        << w;
                } else {
                    // With column 1 forced to 61 the density column returns at 61 as well, not at
                    // the width it had before. The width it gets back is thus that of column 1.
                    EXPECT_EQ(t.column(2).width, odd_width ? w : c2);
                    EXPECT_EQ(r, shown) << w;
                }
                std::vector<std::string> now;
                for (int id : edit_fields()) now.push_back(d.item_text(id));
                EXPECT_EQ(now, texts) << s.type;
                EXPECT_EQ(t.cell(2, 2).real, 54.2) << "the hidden column keeps its cells";
            }
            d.press(plat::IDCANCEL);
        }, kOil);
    }
}

TEST_F(FluidEditorTest, ALiquidSavedAfterGasValuesWereTypedStoresNoGasConstantsAndNoEquationTypes) {
    const bool saved = run([&](plat::Dialog& d) {
        // The values go in while the type is Compressible and the fields are enabled. The switch
        // back leaves those texts in the disabled fields, so it is the save that has to leave them
        // out.
        choose(d, F::kType, "Compressible");
        const int ids[] = {10349, 10350, 10351, 10352, 10353, 10354};
        const char* values[] = {"1.4", "-200", "500", "200", "32", "0.017"};
        for (int i = 0; i < 6; ++i) d.set_item_text(ids[i], values[i]);
        choose(d, F::kType, "Incompressible");
        fill_valid_liquid(d);
        d.press(plat::IDOK);
        EXPECT_FALSE(d.is_open());
    });
    ASSERT_TRUE(saved);
    // The validation asked whether to go on without the gas data; the script said OK. Then the
    // user is told the new file's name.
    ASSERT_EQ(boxes_.count(), 2u);
    EXPECT_NE(boxes_.log()[0].text.find("Not Applicable To An Incompressible Fluid"), std::string::npos);
    EXPECT_EQ(boxes_.log()[1].caption, "File Saved");
    const std::string path = new_file("C:\\INST\\FLUIDS", ".fld");
    ASSERT_FALSE(path.empty());
    const auto bytes = bytes_of(path);
    // Has to stand before the reads at fixed offsets, which would otherwise run past the end of a
    // short file.
    ASSERT_GE(bytes.size(), 316u);
    // These six doubles are the gas constants, and -127 marks each one as not given. The offsets
    // are not evenly spaced: 146 lies between the last two and is not among them.
    for (size_t offset : {106u, 114u, 122u, 130u, 138u, 154u})
        EXPECT_EQ(plat::get_f64(bytes.data() + offset), -127.0) << offset;
    // The equation type is a 16-bit field. As an unsigned number the bits of -127 read 65409, so
    // the value is cast to a signed type before it is compared.
    EXPECT_EQ(static_cast<int16_t>(plat::get_le16(bytes.data() + 162)), -127) << "density equation type";
    EXPECT_EQ(static_cast<int16_t>(plat::get_le16(bytes.data() + 236)), -127) << "viscosity equation type";
    const auto basic = read_basic("F", path);
    ASSERT_EQ(basic.size(), 30u);
    // Read back as texts, the -127 marks appear as blanks: indexes 4 to 9 for the gas constants,
    // and 10 and 20 for the equation types that were never chosen.
    for (int i = 4; i < 10; ++i) EXPECT_EQ(basic[i], "") << i;
    EXPECT_EQ(basic[10], "");
    EXPECT_EQ(basic[20], "");
    EXPECT_EQ(basic[1], "Typed Oil");
}

// What does not apply to a gas is still handed to the writer, which decides what it keeps.
TEST_F(FluidEditorTest, AGasIsSavedWithWhatItsHiddenDensityPartsHold) {
    write_gas();
    const bool saved = run([&](plat::Dialog& d) {
        // Sets the text and the cell from code, since neither is in reach of a user while the type
        // is Compressible. They stand for values left over from a time as a liquid.
        d.set_item_text(10366, "40");   // density Min T, disabled for a gas
        table(d, F::kTable).set_cell(1, 2, plat::Cell::r(0.075));
        d.press(plat::IDOK);
        EXPECT_FALSE(d.is_open());
    }, kGas);
    ASSERT_TRUE(saved);
    // Two questions, for the density equation and for the density points, both answered OK.
    ASSERT_EQ(boxes_.count(), 2u);
    EXPECT_NE(boxes_.log()[0].text.find("Density Equation Cannot Be Used For A Compressible Fluid"), std::string::npos);
    // Leftover density data lead to questions the user can accept, not to the error box that would
    // stop the save.
    EXPECT_TRUE(boxes_.with_caption("FLUID DATA ERROR(S)").empty());
    datahandling::TextTable basic, points;
    ASSERT_TRUE(datahandling::table_data(-99, basic));
    ASSERT_EQ(basic.at(0).size(), 30u);
    EXPECT_EQ(basic[0][2], "Compressible");
    EXPECT_EQ(basic[0][11], "40");
    ASSERT_TRUE(datahandling::table_data(F::kTable, points));
    // Cells count from 1 and the saved rows from 0, so cell (1, 2) is found at row 0, text 1. It
    // is compared as a number so that the way the text is formatted does not matter.
    EXPECT_EQ(std::stod(points.at(0).at(1)), 0.075);
}

TEST_F(FluidEditorTest, SortTableAndSaveOrderTheRowsByTemperature) {
    const bool saved = run([&](plat::Dialog& d) {
        fill_valid_liquid(d);
        type_rows(d, F::kTable, {{"200", "53", "3", ""}, {"60", "55.1", "12", ""}, {"120", "54.2", "6", ""}});
        d.press(F::kSortTable);
        plat::TableEditor& t = table(d, F::kTable);
        // The rows were typed as 200, 60, 120. Checking the third cell of the last row as well
        // shows that 3 moved along with its 200 instead of the temperatures being sorted alone.
        EXPECT_EQ(t.cell(1, 1).real, 60);
        EXPECT_EQ(t.cell(2, 1).real, 120);
        EXPECT_EQ(t.cell(3, 1).real, 200);
        EXPECT_EQ(t.cell(3, 3).real, 3) << "rows move whole";
        // Unsorted again: the save reads them sorted.
        type_rows(d, F::kTable, {{"300", "52", "2", ""}});
        d.press(plat::IDOK);
    });
    ASSERT_TRUE(saved);
    datahandling::TextTable rows;
    ASSERT_TRUE(datahandling::table_data(F::kTable, rows));
    std::vector<std::string> temperatures;
    // Rows without a temperature are passed over, so unused rows of the table do not count. After
    // the sort the table held 60, 120, 200; typing 300 over the first row gave 300, 120, 200, and
    // the saved order is 120, 200, 300.
    for (const auto& row : rows)
        if (!row.at(0).empty()) temperatures.push_back(row.at(0));
    EXPECT_EQ(temperatures, (std::vector<std::string>{"120", "200", "300"})) << "row 1 was typed over";
}

TEST_F(FluidEditorTest, InvalidDataGiveOneErrorBoxAndCancelledWarningsKeepTheDialog) {
    const bool saved = run([&](plat::Dialog& d) {
        d.press(plat::IDOK);   // nothing typed
        EXPECT_TRUE(d.is_open());
        ASSERT_EQ(boxes_.count(), 1u);
        EXPECT_EQ(boxes_.log()[0].caption, "FLUID DATA ERROR(S)");
        EXPECT_NE(boxes_.log()[0].text.find("Fluid Class Cannot Be Blank."), std::string::npos);

        // A gas with density data: the warning answered Cancel keeps the dialog open.
        boxes_.clear_log();
        // Fills in the gas completely, so that the density Min T in 10366 is what the editor has
        // to ask about and not a missing value.
        choose(d, F::kType, "Compressible");
        d.set_item_text(F::kClass, "Gases");
        d.set_item_text(F::kName, "Typed Gas");
        for (auto [id, text] : std::vector<std::pair<int, const char*>>{
                 {10348, "28.97"}, {10349, "1.4"}, {10350, "-221"}, {10351, "547"}, {10352, "198"},
                 {10353, "32"}, {10354, "0.017"}, {10366, "40"}})
            d.set_item_text(id, text);
        // The answer is queued before the press, because the box comes up and is answered while
        // IDOK is being handled.
        boxes_.add_answer(plat::IDCANCEL);
        d.press(plat::IDOK);
        EXPECT_TRUE(d.is_open());
        ASSERT_GE(boxes_.count(), 1u);
        EXPECT_NE(boxes_.log()[0].text.find("Density Equation Cannot Be Used For A Compressible Fluid"),
                  std::string::npos);
        // Closing with typed changes asks whether to save them. Answering No lets the dialog
        // close, and the checks after run() confirm that no file was made.
        boxes_.add_answer(plat::IDNO);   // the changes are not saved
        d.press(plat::IDCANCEL);
    });
    EXPECT_FALSE(saved);
    EXPECT_TRUE(new_file("C:\\INST\\FLUIDS", ".fld").empty());
}

// The five pictures the dialog names are shipped at their size and depth, each different, and
// the picture control draws the one chosen: dark ink on white in the middle of the control.
TEST_F(FluidEditorTest, TheEquationPicturesAreShippedAndDrawn) {
    // Counts dark pixels in the columns from left up to but not including right. White adds up to
    // 765 over the three colours, so a limit of 200 takes in ink and leaves out the background and
    // light smoothing.
    auto ink_in = [](const plat::Bitmap& b, int left, int right) {
        int dark = 0;
        for (int y = 0; y < b.height(); ++y)
            for (int x = left; x < right; ++x) {
                const plat::Color c = b.pixel(x, y);
                if (plat::red_of(c) + plat::green_of(c) + plat::blue_of(c) < 200) ++dark;
            }
        return dark;
    };
    run([&](plat::Dialog& d) {
        plat::Control& pic = d.control(F::kDensityPicture);
        // The control has to paint before its buffer is read, so the update is requested and the
        // waiting messages are handled first.
        pic.update();
        plat::pump_waiting_messages();
        const plat::Bitmap& shown = pic.buffer();
        ASSERT_GT(shown.width(), 100);
        // Looks at the middle third only, so a border or a picture drawn at one edge would not
        // pass for the equation.
        EXPECT_GT(ink_in(shown, shown.width() / 3, shown.width() * 2 / 3), 20);
        d.press(plat::IDCANCEL);
    });
    std::vector<plat::Bitmap> pictures;
    for (int id : {10515, 10516, 10517, 10518, 10519}) {
        const plat::FileResource* file = plat::resources().bitmap(id);
        ASSERT_NE(file, nullptr) << id;
        plat::Bitmap b;
        ASSERT_TRUE(b.load(file->host_path())) << file->host_path();
        EXPECT_EQ(b.width(), 510) << id;
        EXPECT_EQ(b.height(), 25) << id;
        EXPECT_EQ(b.bits_per_pixel(), 24) << id;
        EXPECT_GT(ink_in(b, 0, 510), 100) << id;
        // Each picture is compared with those loaded before it, which covers every pair of the
        // five in ten comparisons and catches one picture shipped under two numbers.
        for (const auto& other : pictures) EXPECT_FALSE(b.same_pixels(other)) << id;
        pictures.push_back(b);
    }
}

TEST_F(FluidEditorTest, ColumnWidthIsTheColumnsOwnAndMissingWithoutOne) {
    plat::Column c;
    c.width = 57;
    EXPECT_EQ(F::find_col_width(c), 57);
    // A zero width is reported as no value, not as 0, so a caller can tell a hidden column from
    // one whose width can be used.
    c.width = 0;
    EXPECT_FALSE(F::find_col_width(c).has_value());
}

// ---- the static-field run of the fluid editor ----

TEST(FluidStaticFields, TheFRunHas37IdsInItsOrderAndOtherLettersNone) {
    const auto ids = static_fields("F");
    ASSERT_EQ(ids.size(), 37u);
    // The run opens with the ten basic labels 10355 to 10364 in number order. Later ids do not
    // follow their numbers, as 10420, 10416, 10421 at the end show, so single positions are
    // checked there.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ids[i], 10355 + i);
    EXPECT_EQ(ids[10], 10374);
    EXPECT_EQ(ids[33], 10420);
    EXPECT_EQ(ids[34], 10416);
    EXPECT_EQ(ids[35], 10421);
    EXPECT_EQ(ids[36], 10422);
    // The letter must match exactly: lower case, a longer text starting with F and an empty text
    // each give an empty run.
    for (const char* other : {"f", "FX", "", "X"}) EXPECT_TRUE(static_fields(other).empty()) << other;
}

}  // namespace
