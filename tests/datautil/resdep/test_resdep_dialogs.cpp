// The size- and parameter-dependent editors as a user opens, fills and closes them: the new and
// loaded dialogs, their stacking, the read-back into the basic record, the captions and column
// titles, and the Cv rules between the resistance kind and the size and elevation fields.
#include "resdep_fixture.h"

#include "customctl.h"
#include "w_pvutils.h"

#include "platform/winfile.h"

namespace {

using namespace resdep_test;

class DialogTest : public ResdepTest {
public:
    std::string save(const resdep::Kind& k, const std::function<void(plat::Dialog&)>& steps) {
        const auto before = saved(k);
        EXPECT_TRUE(run(k, [&](plat::Dialog& d) {
            steps(d);
            d.press(plat::IDOK);
            EXPECT_FALSE(d.is_open());
        }));
        for (const auto& p : saved(k))
            if (std::find(before.begin(), before.end(), p) == before.end()) return p.string();
        ADD_FAILURE() << "no file saved";
        return {};
    }
    // Opens a saved file whose loaded record is changed first, as a damaged or foreign file would
    // hold it.
    void open_changed(const resdep::Kind& k, const std::string& path, int position, const std::string& value,
                      const std::function<void(plat::Dialog&)>& step) {
        datahandling::clear();
        ASSERT_TRUE(read_and_insert_data(k.letter, path));
        auto basics = datahandling::store().basic_data.items();
        datahandling::store().basic_data.clear();
        for (auto b : basics) {
            b.texts[static_cast<size_t>(position)] = value;
            datahandling::store().basic_data.add(b);
        }
        datahandling::add_act_type("edit");
        datahandling::replace_workingfile(k.letter, path);
        script_.add(k.dialog, step);
        resdep::run(k, nullptr);
    }
};

// ---- opening ----

TEST_F(DialogTest, TheStartArgumentOpensANewFileAndCancelLeavesNoTrace) {
    struct Case {
        const resdep::Kind* kind;
        const char* argument;
        const char* caption;
    };
    const Case cases[] = {
        {&S(), "create::S::C:\\INST\\KDUTILS\\KD_INFO\\SIG1.TXT",
         "Size Dependent Component Data  [New Size Dependent File]"},
        {&T(), "create::T::C:\\INST\\KDUTILS\\KD_INFO\\SIG1.TXT",
         "Parameter Dependent Component Data  [New Parm Dependent File]"},
    };
    editors::register_kind_editors();
    for (const auto& c : cases) {
        const resdep::Kind& k = *c.kind;
        file("C:\\INST\\KDUTILS\\KD_INFO\\SIG1.TXT", " ");
        w_pvutils::reset();
        w_pvutils::set_start_argument(c.argument);
        bool shown = false;
        script_.add(k.dialog, [&](plat::Dialog& d) {
            shown = true;
            plat::pump_waiting_messages();
            EXPECT_EQ(d.text(), c.caption);
            EXPECT_TRUE(d.is_item_checked(k.k));
            EXPECT_FALSE(d.is_item_checked(k.cv));
            EXPECT_FALSE(d.is_item_checked(k.ld));
            for (const auto& f : resdep::field_list(k))
                if (!f.list_button) EXPECT_EQ(d.item_text(f.id), "") << f.id;
            EXPECT_EQ(d.item_text(k.unit_list), "English");
            EXPECT_EQ(d.control(k.unit_list).item_count(), 2);
            EXPECT_EQ(get_table_to_update(k.size ? 1 : 4), std::nullopt);
            // The English units tab is the one chosen, its lines lie above the metric ones (both
            // shown); the units tabs of a K parameter curve are hidden.
            int tab = 0;
            EXPECT_TRUE(tabs::cur_tab().first([&](const tabs::CurTab& t) { tab = t.tab; return t.tab == k.english_tab; }));
            EXPECT_TRUE(d.control(k.eq_english).is_visible());
            EXPECT_EQ(d.control(k.english_tab).is_visible(), k.size);
            EXPECT_EQ(d.control(k.metric_tab).is_enabled(), k.size);
            // The dialog's ground is grey wherever no control lies.
            const std::string shot = (dir_ / ("new_" + k.letter + ".png")).string();
            ASSERT_TRUE(d.grab_to_png(shot));
            plat::Bitmap b;
            ASSERT_TRUE(b.load(shot));
            EXPECT_EQ(b.pixel(457, 200), plat::rgb(160, 160, 160));
            d.press(plat::IDCANCEL);
        });
        auto win = w_pvutils::create_task_window();
        EXPECT_TRUE(shown) << k.letter;
        EXPECT_FALSE(datahandling::has_filemodified()) << k.letter;
        EXPECT_FALSE(plat::file_exists("C:\\INST\\KDUTILS\\KD_INFO\\Hdata.txt")) << k.letter;
        EXPECT_TRUE(saved(k).empty()) << k.letter;
    }
    editors::registry().clear();
}

TEST_F(DialogTest, TheMenusOpenNewAndSavedFiles) {
    editors::register_kind_editors();
    w_pvutils::reset();
    w_pvutils::set_start_argument("");
    auto task = w_pvutils::create_task_window();
    // File > New > Components > Size Dependent: a new file, saved, and the change marker renewed.
    script_.add(S().dialog, [&](plat::Dialog& d) {
        EXPECT_EQ(d.text(), "Size Dependent Component Data  [New Size Dependent File]");
        fill(S(), d, kSizeRows);
        d.press(plat::IDOK);
    });
    task->send_command(10449);
    ASSERT_EQ(saved(S()).size(), 1u);
    EXPECT_TRUE(plat::file_exists("C:\\INST\\KDUTILS\\KD_INFO\\Hdata.txt"));
    // File > Open > Components > Parameter Dependent: the file chosen opens with its data.
    ASSERT_TRUE(run(T(), [&](plat::Dialog& d) { fill(T(), d, kParmRows), d.press(plat::IDOK); }));
    const std::string name = saved(T())[0].filename().string();
    script_.add(10331, [&](plat::Dialog& f) {
        f.set_item_text(10333, name);
        f.press(plat::IDOK);
    });
    bool opened = false;
    script_.add(T().dialog, [&](plat::Dialog& d) {
        opened = true;
        EXPECT_EQ(d.text(), "Parameter Dependent Component Data  [" + name + "]");
        EXPECT_EQ(d.item_text(T().name_field), "GV-1");
        EXPECT_EQ(table(d, T().fwd_table).cell(4, 1).display(), "80");
        d.press(plat::IDCANCEL);
    });
    task->send_command(10461);
    EXPECT_TRUE(opened);
    task->destroy();
    editors::registry().clear();
}

TEST_F(DialogTest, TheRaisedControlsEndAboveThePanels) {
    struct Case {
        const resdep::Kind* kind;
        std::vector<int> top, hidden;
        size_t run;
    };
    const Case cases[] = {
        {&S(),
         {10284, 10269, 10271, 10283, 10043, 10285, 10278, 10277, 10280, 10279, 10276, 10275, 10274, 10270, 10268},
         {10285, 10283, 10284},
         27},
        // The parameter-dependent Sort Table button is raised after the run, so that it can be seen
        // and pressed on its panel.
        {&T(), {10043, 10196, 10181, 10183, 10195, 10206, 10205, 10204}, {10206, 10195, 10196}, 39},
    };
    for (const auto& c : cases) {
        const resdep::Kind& k = *c.kind;
        EXPECT_EQ(static_fields(k.letter).size(), c.run) << k.letter;
        run(k, [&](plat::Dialog& d) {
            const auto order = d.child_ids_top_first();
            ASSERT_GE(order.size(), c.top.size());
            EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + static_cast<long>(c.top.size())), c.top)
                << k.letter;
            for (int id : c.hidden) EXPECT_FALSE(d.control(id).is_visible()) << id;
            EXPECT_FALSE(d.control(c.hidden.front()).is_enabled());
            auto pos = [&](int id) { return std::find(order.begin(), order.end(), id) - order.begin(); };
            EXPECT_LT(pos(k.fwd_table), pos(k.rev_table));
            EXPECT_LT(pos(k.eq_english), pos(k.eq_metric));
            EXPECT_LT(pos(k.range_english), pos(k.range_metric));
            d.press(plat::IDCANCEL);
        });
    }
    const std::vector<int> t = static_fields("T");
    EXPECT_EQ(std::vector<int>(t.begin(), t.begin() + 16),
              (std::vector<int>{10168, 10169, 10170, 10171, 10172, 10173, 10174, 10175, 10176, 10177, 10178, 10179,
                                10180, 10182, 10184, 10185}));
    EXPECT_EQ(t.back(), 10196);
    EXPECT_EQ(static_fields("S").back(), 10284);
    // The runs of the kinds whose editors are built here and before.
    const std::pair<const char*, size_t> counts[] = {{"P", 8}, {"M", 10}, {"W", 29}, {"T", 39},
                                                     {"S", 27}, {"D", 26}, {"U", 6}};
    for (auto [letter, n] : counts) EXPECT_EQ(static_fields(letter).size(), n) << letter;
}

// ---- read-back ----

TEST_F(DialogTest, TheBasicRecordHoldsOneKindMarkAndBlanksWhatACvComponentCannotHave) {
    struct Case {
        const resdep::Kind* kind;
        int button;
        std::vector<int> typed;            // fields typed in besides the basic ones
        std::vector<size_t> blank_at;      // positions of the record left empty
        const char* stored_kind;
    };
    const Case cases[] = {
        {&S(), 10249, {10253}, {8}, "1"},
        {&S(), 10250, {10253}, {}, "2"},
        {&T(), 10162, {10197, 10199, 10165}, {9, 10}, "1"},
        {&T(), 10161, {10197, 10199, 10165}, {}, "0"},
    };
    for (const auto& c : cases) {
        const resdep::Kind& k = *c.kind;
        const std::string path = save(k, [&](plat::Dialog& d) {
            fill(k, d, k.size && c.button == k.cv ? kSizeCvRows : k.size ? kSizeRows : kParmRows);
            click(d, c.button);
            for (int id : c.typed) d.set_item_text(id, "3");
            d.set_item_text(k.inlet ? k.inlet : k.elevation, "2");
            d.press(plat::IDOK);
            // The fields still show what was typed.
            for (int id : c.typed) EXPECT_NE(d.item_text(id), "") << id;
        });
        const datahandling::Texts record = basic_record();
        ASSERT_EQ(record.size(), k.size ? 11u : 15u) << k.letter;
        int marks = 0;
        for (size_t i = 3; i <= 5; ++i) marks += record[i] == "X";
        EXPECT_EQ(marks, 1);
        EXPECT_EQ(record[3 + static_cast<size_t>(c.button - k.k)], "X");
        for (size_t i : c.blank_at) EXPECT_EQ(record[i], "") << k.letter << " " << i;
        EXPECT_EQ(datahandling::store().filemodified.size(), 1u);
        // Read back from the file: the kind, and Cv loads with the Cv button on.
        datahandling::clear();
        ASSERT_TRUE(read_and_insert_data(k.letter, path));
        datahandling::Texts loaded;
        ASSERT_TRUE(datahandling::basic_data(k.letter, loaded));
        EXPECT_EQ(loaded[3], c.stored_kind) << k.letter;
        run(k, [&](plat::Dialog& d) {
            EXPECT_TRUE(d.is_item_checked(c.button));
            d.press(plat::IDCANCEL);
        }, path);
    }
}

TEST_F(DialogTest, TextsLongerThanTheFileKeepsStopTheSave) {
    struct Case {
        const resdep::Kind* kind;
        int field;
    };
    const Case cases[] = {{&S(), 10245}, {&S(), 10246}, {&S(), 10247}, {&T(), 10158}, {&T(), 10160}};
    for (const auto& c : cases) {
        boxes_.clear_log();
        const resdep::Kind& k = *c.kind;
        EXPECT_FALSE(run(k, [&](plat::Dialog& d) {
            fill(k, d, k.size ? kSizeRows : kParmRows);
            d.set_item_text(c.field, std::string(24, 'x'));
            d.press(plat::IDOK);
            EXPECT_TRUE(d.is_open()) << c.field;
            boxes_.add_answer(plat::IDNO);
            d.press(plat::IDCANCEL);
        })) << c.field;
        EXPECT_EQ(boxes_.with_caption("Error").size(), 1u) << c.field;
        EXPECT_EQ(boxes_.with_caption("Question").size(), 1u) << c.field;
        EXPECT_FALSE(output_file_open());
        EXPECT_TRUE(saved(k).empty());
    }
}

// ---- captions ----

TEST_F(DialogTest, ColumnTitlesFollowTheKindAndTheUnits) {
    struct Case {
        const resdep::Kind* kind;
        int button;
        const char* unit;   // nullptr: no unit type recorded
        const char* title;
    };
    const Case cases[] = {
        {&S(), 10249, "Metric", "Cv\n(m3/hr/bar)"}, {&S(), 10249, "", "Cv\n(m3/hr/bar)"},
        {&T(), 10162, nullptr, "Cv\n(m3/hr/bar)"},  {&T(), 10162, "English", "Cv\n(gpm/psi)"},
        {&S(), 10248, "Metric", "K"},               {&T(), 10161, "English", "K"},
        {&S(), 10250, "English", "L/D\n(diams)"},   {&T(), 10163, "Metric", "L/D\n(diams)"},
    };
    for (const resdep::Kind* k : {&S(), &T()})
        run(*k, [&](plat::Dialog& d) {
            for (const auto& c : cases) {
                if (c.kind != k) continue;
                customctrl::remove_current_criteria(k->unit_list);
                if (c.unit) customctrl::set_current_criteria(k->unit_list, c.unit);
                ASSERT_TRUE(resdep::set_resis_title(*k, d, c.button));
                EXPECT_EQ(table(d, k->fwd_table).column(2).title, c.title) << c.button << " " << (c.unit ? c.unit : "-");
                EXPECT_EQ(table(d, k->rev_table).column(2).title, c.title);
            }
            EXPECT_FALSE(resdep::set_resis_title(*k, d, 10001));
            if (k->size) {
                sizedep::set_size_titles(d, "Metric");
                EXPECT_EQ(table(d, k->rev_table).column(1).title, "Size\n(centimeters)");
                sizedep::set_size_titles(d, "English");
                EXPECT_EQ(table(d, k->fwd_table).column(1).title, "Size\n(inches)");
            }
            d.press(plat::IDCANCEL);
        });
    std::string caption;
    EXPECT_EQ(sizedep::get_resis_name(4711), "L/D");
    EXPECT_EQ(parmdep::get_resis_name(10161), "K");
    EXPECT_EQ(parmdep::get_x_axis_name_and_units("English"), "Parameter");
    EXPECT_EQ(parmdep::get_x_axis_name_and_units("Metric"), "Parameter");
    EXPECT_EQ(sizedep::get_x_axis_name_and_units("Metric"), "Size (cm)");
    EXPECT_EQ(sizedep::get_x_axis_name_and_units("English"), "Size (in)");
    ASSERT_TRUE(sizedep::get_y_axis_name_and_units("Cv", "", caption));
    EXPECT_EQ(caption, "Component Resistance Cv (m3/hr/bar)");
    EXPECT_FALSE(parmdep::get_y_axis_name_and_units("cv", "English", caption));
    EXPECT_EQ(sizedep::get_direction(10269) + " " + sizedep::getcompname(nullptr), "Forward Flow For New Comp");
    EXPECT_EQ(parmdep::get_direction(10269) + " " + parmdep::getcompname(nullptr), "Reverse Flow For New Comp");
}

TEST_F(DialogTest, TheCaptionNamesTheFileWithoutItsFolder) {
    const std::string path = save(S(), [&](plat::Dialog& d) { fill(S(), d, kSizeRows); });
    folder("C:\\ELSEWHERE\\DEEP");
    std::filesystem::copy_file(path, plat::to_host_path("C:\\ELSEWHERE\\DEEP\\VALVE.LSD"));
    run(S(), [&](plat::Dialog& d) {
        EXPECT_EQ(d.text(), "Size Dependent Component Data  [VALVE.LSD]");
        d.press(plat::IDCANCEL);
    }, "C:\\ELSEWHERE\\DEEP\\VALVE.LSD");
}

// ---- Cv, size and elevation ----

TEST_F(DialogTest, SizeAndElevationFieldsAndTheCvButtonRuleEachOtherOut) {
    struct Case {
        const resdep::Kind* kind;
        const char *inlet, *outlet, *elevation;
        int left;            // the field that loses the focus
        bool cv_enabled;
    };
    const Case cases[] = {
        {&T(), "2", "2.0", "0", 10199, true},
        {&T(), "2", "2.0001", "", 10199, false},
        {&T(), "", "3", "", 10199, false},
        {&T(), "2", "", "", 10199, true},
        {&T(), "2", "2", "-0", 10165, true},
        {&T(), "2", "2", "abc", 10165, false},
        {&S(), "", "", "abc", 10253, true},
        {&S(), "", "", "-3", 10253, false},
        {&S(), "", "", "0", 10253, true},
    };
    for (const resdep::Kind* k : {&S(), &T()})
        run(*k, [&](plat::Dialog& d) {
            for (const auto& c : cases) {
                if (c.kind != k) continue;
                d.control(k->cv).enable(!c.cv_enabled);
                if (k->inlet) {
                    d.set_item_text(k->inlet, c.inlet);
                    d.set_item_text(k->outlet, c.outlet);
                }
                type_and_leave(d, c.left, c.elevation && c.left == k->elevation ? c.elevation : c.outlet);
                EXPECT_EQ(d.control(k->cv).is_enabled(), c.cv_enabled)
                    << k->letter << " " << c.inlet << "/" << c.outlet << "/" << c.elevation;
            }
            d.press(plat::IDCANCEL);
        });
    // A size change stays while the elevation is cleared: the elevation rule leaves the button.
    run(T(), [&](plat::Dialog& d) {
        d.set_item_text(10197, "2");
        type_and_leave(d, 10199, "3");
        ASSERT_FALSE(d.control(10162).is_enabled());
        type_and_leave(d, 10165, "");
        EXPECT_FALSE(d.control(10162).is_enabled());
        // Choosing Cv disables the fields a Cv component leaves empty, K gives them back.
        d.control(10162).enable(true);
        click(d, 10162);
        EXPECT_FALSE(d.control(10165).is_enabled());
        EXPECT_FALSE(d.control(10199).is_enabled());
        EXPECT_TRUE(d.control(10197).is_enabled());
        click(d, 10161);
        EXPECT_TRUE(d.control(10199).is_enabled());
        EXPECT_EQ(d.item_text(10199), "3");
        d.press(plat::IDCANCEL);
    });
    EXPECT_TRUE(parmdep::not_same_size_or_elev("", "3", ""));
    EXPECT_FALSE(parmdep::not_same_size_or_elev("2", "", ""));
    EXPECT_TRUE(parmdep::no_elev("-0"));
    EXPECT_FALSE(parmdep::no_elev("abc"));
    sizedep::writecvfact("Cv");
    sizedep::writecvfact("Cv");
    EXPECT_EQ(rules_db::facts().all([](const rules_db::Fact& f) { return f.name == "Cv"; }).size(), 1u);
    sizedep::writecvfact("L/D");
    EXPECT_FALSE(rules_db::has_fact("Cv"));
}

TEST_F(DialogTest, ALoadedCvFileWithASizeChangeIsWarnedOfOnce) {
    const std::string path = save(T(), [&](plat::Dialog& d) {
        fill(T(), d, kParmRows);
        d.set_item_text(10197, "2");
        d.set_item_text(10199, "3");
    });
    struct Case {
        int position;          // of the loaded record changed before the dialog opens
        const char* value;
        size_t warnings;
    };
    // Position 3 is the kind (1: Cv). The Cv save comes last: it writes the file without its
    // outlet ID and elevation.
    const Case cases[] = {{3, "0", 0}, {3, "1", 1}};
    for (const auto& c : cases) {
        boxes_.clear_log();
        open_changed(T(), path, c.position, c.value, [&](plat::Dialog& d) {
            EXPECT_EQ(d.control(10199).is_enabled(), c.warnings == 0);
            EXPECT_EQ(d.control(10165).is_enabled(), c.warnings == 0);
            EXPECT_TRUE(d.control(10197).is_enabled());
            EXPECT_EQ(d.item_text(10199), "3");
            d.press(plat::IDOK);
        });
        EXPECT_EQ(boxes_.with_caption("Save Warning").size(), c.warnings) << c.value;
        if (c.warnings) {
            const auto record = basic_record();
            ASSERT_EQ(record.size(), 15u);
            EXPECT_EQ(record[8], "2");
            EXPECT_EQ(record[9], "");
            EXPECT_EQ(record[10], "");
        }
    }
    // A Cv file without a size or elevation change (as the Cv save left it, its outlet ID
    // cleared here once more) opens without a word.
    boxes_.clear_log();
    open_changed(T(), path, 7, "", [&](plat::Dialog& d) { d.press(plat::IDCANCEL); });
    EXPECT_TRUE(boxes_.with_caption("Save Warning").empty());
}

// A Cv file opens with its size and elevation fields free (it has no size change); a value typed
// there that the Cv save would drop is refused with the rule and the field emptied, Cv staying
// chosen and at hand. The saved file holds what the dialog shows.
TEST_F(DialogTest, ASizeOrElevationTypedIntoACvFileIsRefusedWithTheRule) {
    struct Case {
        const resdep::Kind* kind;
        int field;
        const char* typed;
        bool refused;
    };
    const Case cases[] = {
        {&T(), 10199, "3", true},      // outlet ID: a size change
        {&T(), 10165, "1.5", true},    // elevation difference
        {&T(), 10165, "0", false},     // no elevation: Cv allows it
        {&S(), 10253, "-2", true},
        {&S(), 10253, "abc", false},   // no elevation to the size-dependent editor
    };
    for (const auto& c : cases) {
        const resdep::Kind& k = *c.kind;
        SCOPED_TRACE(k.letter + " " + c.typed);
        const std::string path = save(k, [&](plat::Dialog& d) {
            fill(k, d, k.size ? kSizeCvRows : kParmRows);
            click(d, k.cv);
        });
        boxes_.clear_log();
        datahandling::clear();
        ASSERT_TRUE(run(k, [&](plat::Dialog& d) {
            ASSERT_TRUE(d.control(c.field).is_enabled());
            type_and_leave(d, c.field, c.typed);
            EXPECT_EQ(d.item_text(c.field), c.refused ? "" : c.typed);
            EXPECT_TRUE(d.is_item_checked(k.cv));
            EXPECT_TRUE(d.control(k.cv).is_enabled());
            d.press(plat::IDOK);
        }, path));
        const auto errors = boxes_.with_caption("Error");
        ASSERT_EQ(errors.size(), c.refused ? 1u : 0u);
        if (c.refused)
            EXPECT_EQ(errors[0].text.rfind(k.size ? "Components With Resistance Specified As Cv Cannot Have Elevation Change.\n"
                                                  : "Components With Resistance Specified As Cv Cannot Have Elevation Or Size Change.\n",
                                           0),
                      0u)
                << errors[0].text;
        const auto record = basic_record();
        ASSERT_FALSE(record.empty());
        EXPECT_EQ(record[4], "X") << "still Cv";
        for (size_t i : k.size ? std::vector<size_t>{8} : std::vector<size_t>{9, 10}) EXPECT_EQ(record[i], "") << i;
    }
}

// ---- a unit type the list does not hold ----

TEST_F(DialogTest, AnUnknownUnitTypeOpensAsEnglish) {
    for (const resdep::Kind* k : {&S(), &T()}) {
        const std::string path = save(*k, [&](plat::Dialog& d) { fill(*k, d, k->size ? kSizeRows : kParmRows); });
        // A choice left by an earlier dialog must not stand in for the file's.
        customctrl::set_current_criteria(k->unit_list, "Metric");
        // Position 5 of the loaded record is the unit type.
        open_changed(*k, path, 5, "Imperial", [&](plat::Dialog& d) {
            EXPECT_EQ(d.item_text(k->unit_list), "English");
            EXPECT_EQ(customctrl::current_criteria(k->unit_list), "English");
            // The creation went on: the labels are raised and the state as opened is kept.
            EXPECT_EQ(d.child_ids_top_first().front(), k->size ? 10284 : 10043);
            EXPECT_FALSE(datahandling::store().table_data_base.empty());
            d.press(plat::IDCANCEL);
        });
    }
}

}  // namespace
