// The component library dialog: the custom component without the list, the component list by
// category with its picture, editing library files, the empty list, and the picture files.
#include "catalogue_fixture.h"

#include "dialogs/library_dialog.h"
#include "fluids/picture_file.h"

#include "platform/bitmap.h"

using LibraryDialogTest = CatalogueTest;

namespace {
struct Applied {
    std::vector<int> ids;
    std::vector<std::string> library_names;
    int stores = 0, loads = 0, repaints = 0;
};

void record_applications(Applied& a, bool result = true) {
    CatalogueSeams& s = catalogue_seams();
    s.apply_component_selection = [&a, result](plat::Window&, int id) {
        a.ids.push_back(id);
        a.library_names.push_back(ComponentCatalogue.last_library_component);
        return result;
    };
    s.store_branch = [&a] { ++a.stores; };
    s.load_branch = [&a] { ++a.loads; };
    s.repaint_network = [&a] { ++a.repaints; };
}

int category_named(const std::string& name) {
    for (size_t c = 0; c < ComponentCatalogue.categories.size(); ++c)
        if (ComponentCatalogue.categories[c].name == name) return static_cast<int>(c);
    return -1;
}

void choose(plat::Dialog& d, int list, const std::string& text) {
    const int i = d.control(list).find_item_exact(text);
    ASSERT_GE(i, 0) << text;
    d.control(list).choose_item(i);
}

std::vector<std::string> items(const plat::Control& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.item_count(); ++i) out.push_back(list.item_text(i));
    return out;
}

// The first library pump of the catalogue: its category and its listed name.
std::pair<std::string, std::string> a_library_pump() {
    for (const auto& e : ComponentCatalogue.entries)
        if (e.component_id == kLibraryPump && e.category >= 0 && !e.file_name.empty()) {
            std::string cls, name;
            int version = 0;
            read_library_header(kLibraryPump, e.file_name, cls, name, version);
            return {ComponentCatalogue.categories[static_cast<size_t>(e.category)].name, name};
        }
    return {};
}
}  // namespace

TEST_F(LibraryDialogTest, TheCustomComponentIsAppliedWithoutTheList) {
    Applied a;
    record_applications(a);
    std::vector<int> tour;
    dialog_seams().tour_event = [&](int e) { tour.push_back(e); };
    script->add(kComponentCategoriesResource, [](plat::Dialog& d) {
        EXPECT_EQ(d.text(), "Component Categories");
        choose(d, 102, "User-Specified Custom");
        d.press(plat::IDOK);
    });
    EXPECT_TRUE(run_component_library(nullptr));
    EXPECT_EQ(a.ids, std::vector<int>{40});
    EXPECT_EQ(tour, std::vector<int>{7});
    EXPECT_EQ(a.stores, 1);
    EXPECT_EQ(a.loads, 1);
    EXPECT_EQ(a.repaints, 0);
    ASSERT_EQ(script->log().size(), 1u);   // no component list opened
}

TEST_F(LibraryDialogTest, ChoosingALibraryPumpClosesBothDialogs) {
    const auto [category, pump] = a_library_pump();
    ASSERT_FALSE(pump.empty());
    Applied a;
    record_applications(a);
    std::string caption;
    // Copied into the scripts: not every compiler lets a lambda capture a structured binding.
    script->add(kComponentCategoriesResource, [&, category = category](plat::Dialog& d) {
        choose(d, 102, category);
        d.press(plat::IDOK);
    });
    script->add(kComponentsResource, [&, pump = pump](plat::Dialog& d) {
        caption = d.text();
        choose(d, 101, pump);
        d.press(plat::IDOK);
    });
    EXPECT_TRUE(run_component_library(nullptr));
    EXPECT_EQ(caption, category);
    EXPECT_EQ(a.ids, std::vector<int>{kLibraryPump});
    ASSERT_EQ(a.library_names.size(), 1u);
    EXPECT_NE(a.library_names[0].find(".PMP"), std::string::npos);
}

TEST_F(LibraryDialogTest, CancelInTheListAndARefusedChoiceKeepTheDialogsOpen) {
    Applied a;
    record_applications(a, false);
    int invalidations = 0;
    dialog_seams().invalidate_network_area = [&](int, int) { ++invalidations; };
    bool list_stayed = false, categories_stayed = false;
    script->add(kComponentCategoriesResource, [&](plat::Dialog& d) {
        choose(d, 102, "Valves");
        d.press(plat::IDOK);
        categories_stayed = d.is_open();
        d.press(plat::IDCANCEL);
    });
    script->add(kComponentsResource, [&](plat::Dialog& d) {
        choose(d, 101, "Gate Valve");
        d.press(plat::IDOK);   // not applied
        list_stayed = d.is_open();
        d.press(plat::IDCANCEL);
    });
    EXPECT_FALSE(run_component_library(nullptr));
    EXPECT_TRUE(list_stayed);
    EXPECT_TRUE(categories_stayed);
    EXPECT_EQ(a.ids, std::vector<int>{11});
    EXPECT_EQ(a.repaints, 1);
    EXPECT_EQ(invalidations, 1);
}

TEST_F(LibraryDialogTest, ConduitsAndEntrancesFollowTheBranch) {
    struct Case {
        bool has_component;
        int edit_mode;
        bool conduits;
        const char* prefix;
    };
    for (const Case& c : {Case{false, 0, true, "Entrance, "}, Case{true, 0, false, "Exit, "},
                          Case{true, 2, false, "Entrance, "}}) {
        catalogue_seams().branch_has_component = [&] { return c.has_component; };
        DialogState.ComponentEditMode = c.edit_mode;
        std::vector<std::string> pipes, ends;
        script->add(kComponentCategoriesResource, [&](plat::Dialog& d) {
            choose(d, 102, "Pipes, Conduit");
            d.press(plat::IDOK);
            choose(d, 102, "Entrances, Exits");
            d.press(plat::IDOK);
            d.press(plat::IDCANCEL);
        });
        script->add(kComponentsResource, [&](plat::Dialog& d) {
            pipes = items(d.control(101));
            d.press(plat::IDCANCEL);
        });
        script->add(kComponentsResource, [&](plat::Dialog& d) {
            ends = items(d.control(101));
            d.press(plat::IDCANCEL);
        });
        run_component_library(nullptr);
        const bool has_conduit = std::find(pipes.begin(), pipes.end(), "Circular Conduit") != pipes.end();
        EXPECT_EQ(has_conduit, c.conduits) << c.prefix;
        EXPECT_EQ(pipes.size(), c.conduits ? 5u : 1u);
        ASSERT_EQ(ends.size(), 3u);
        EXPECT_EQ(ends[0], std::string(c.prefix) + "Projecting");
    }
}

TEST_F(LibraryDialogTest, AnEmptyListChoosesAndEditsNothing) {
    ComponentCatalogue.categories.push_back({"Nothing Here", 0});
    Applied a;
    record_applications(a);
    int runs = 0;
    catalogue_seams().run_data_utility = [&](const std::string&, const std::string&) { ++runs; };
    bool stayed = false;
    script->add(kComponentCategoriesResource, [&](plat::Dialog& d) {
        choose(d, 102, "Nothing Here");
        d.press(plat::IDOK);
        d.press(plat::IDCANCEL);
    });
    script->add(kComponentsResource, [&](plat::Dialog& d) {
        EXPECT_EQ(d.control(101).item_count(), 0);
        d.press(13114);
        d.press(plat::IDOK);
        stayed = d.is_open();
        d.press(plat::IDCANCEL);
    });
    run_component_library(nullptr);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(a.ids.empty());
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(boxes->count(), 0u);
}

TEST_F(LibraryDialogTest, EditingGoesToTheFolderOfTheExtension) {
    // A size-dependent library file written with a lower-case extension.
    const int category = category_named("Valves");
    ComponentCatalogue.entries.push_back({kLibrarySize, category, "mysize.lsd"});
    ComponentCatalogue.categories[static_cast<size_t>(category)].entry_count++;
    std::vector<std::string> calls;
    catalogue_seams().run_data_utility = [&](const std::string& verb, const std::string& item) {
        calls.push_back(verb + " " + item);
    };
    script->add(kComponentCategoriesResource, [&](plat::Dialog& d) {
        choose(d, 102, "Valves");
        d.press(plat::IDOK);
        d.press(plat::IDCANCEL);
    });
    script->add(kComponentsResource, [&](plat::Dialog& d) {
        choose(d, 101, "Gate Valve");
        d.press(13114);   // built in: refused
        d.control(101).choose_item(d.control(101).item_count() - 1);
        d.press(13114);
        d.press(plat::IDCANCEL);
    });
    run_component_library(nullptr);
    const auto errors = boxes->with_caption("Error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, "This is a generic component provided with PVN, and it cannot be edited.");
    EXPECT_EQ(calls, std::vector<std::string>{"edit " + plat::install_folder() + "SLIBRARY\\mysize.lsd"});
    EXPECT_EQ(ComponentCatalogue.last_library_component, "mysize.lsd");
}

TEST_F(LibraryDialogTest, ANewComponentClassShowsWithTheOldCategoryKept) {
    catalogue_seams().run_data_utility = [&](const std::string& verb, const std::string& item) {
        EXPECT_EQ(verb + " " + item, "create C");
        // A copy of a shipped constant component under a new class.
        const fs::path from = *fs::directory_iterator(root / "LIBRARY");
        std::ifstream in(from, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        const std::string cls = "Brand New Class";
        for (size_t i = 0; i < 30; ++i) bytes[24 + i] = i < cls.size() ? cls[i] : ' ';
        std::ofstream(root / "LIBRARY" / "NEWONE.LIB", std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        touch_marker('H');
    };
    std::vector<std::string> after;
    std::string selected;
    script->add(kComponentCategoriesResource, [&](plat::Dialog& d) {
        choose(d, 102, "Valves");
        // "Constant Component" of the add button's menu.
        d.send(plat::Event::command(7033, plat::BN_CLICKED));
        after = items(d.control(102));
        selected = d.control(102).item_text(d.control(102).selection());
        d.press(plat::IDCANCEL);
    });
    run_component_library(nullptr);
    EXPECT_NE(std::find(after.begin(), after.end(), "Brand New Class"), after.end());
    EXPECT_EQ(selected, "Valves");
}

TEST_F(LibraryDialogTest, TheComponentListAsTheUserSeesIt) {
    const auto [category, pump] = a_library_pump();
    const std::string png = std::string(PVN_BINARY_DIR) + "/pictures/component_library.png";
    fs::create_directories(std::string(PVN_BINARY_DIR) + "/pictures");
    bool picture_shown = false;
    script->add(kComponentCategoriesResource, [&](plat::Dialog& d) {
        choose(d, 102, "Valves");
        d.press(plat::IDOK);
        d.press(plat::IDCANCEL);
    });
    script->add(kComponentsResource, [&](plat::Dialog& d) {
        choose(d, 101, "Gate Valve");
        picture_shown = d.control(13115).is_visible();
        ASSERT_TRUE(d.grab_to_png(png));
        d.press(plat::IDCANCEL);
    });
    run_component_library(nullptr);
    EXPECT_TRUE(picture_shown);
    plat::Bitmap picture;
    ASSERT_TRUE(picture.load(png));
    EXPECT_GT(picture.width(), 300);
}

// ---- picture files, in a folder of our own making ----

TEST_F(LibraryDialogTest, PictureFilesFallBackAsTheyShould) {
    const fs::path folder = root / "pictures";
    fs::create_directories(folder / "BITMAPS");
    fs::create_directories(folder / "PUMPS");
    for (const char* name : {"PICT35.BMP", "NOPICT.BMP", "PICT11.BMP", "PICT37B.BMP"})
        std::ofstream(folder / "BITMAPS" / name) << "BM";
    std::ofstream(folder / "PUMPS" / "OWNPUMP.BMP") << "BM";
    plat::set_install_folder_for_tests(folder.string() + "/");
    const std::string I = plat::install_folder();
    struct Case {
        int id;
        const char* name;
        int kind;
        std::string expected;
    };
    for (const Case& c : {Case{47, "BLOWER.PMP", 0, I + "BITMAPS\\PICT35.BMP"},
                          Case{47, "OWNPUMP.PMP", 0, I + "PUMPS\\OWNPUMP.BMP"},
                          Case{11, "", 0, I + "BITMAPS\\PICT11.BMP"},
                          Case{5, "", 0, I + "BITMAPS\\NOPICT.BMP"},
                          Case{60, "", 0, I + "BITMAPS\\NOPICT.BMP"},
                          Case{37, "", 1100, I + "BITMAPS\\PICT37B.BMP"},
                          Case{37, "", 0, I + "BITMAPS\\NOPICT.BMP"},
                          Case{45, "NOSUCH.LIB", 0, I + "BITMAPS\\NOPICT.BMP"}}) {
        std::string base = c.name;
        base = base.substr(0, base.find('.'));
        EXPECT_EQ(component_picture_file(c.id, base, kPictureDialog, c.kind, 1), c.expected) << c.id << " " << c.name;
    }
}
