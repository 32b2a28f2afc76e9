// The file-selection dialog over a test folder tree: the file list with its details, the Look In
// list, folder navigation, the checks of OK in both modes, and what a selection leaves behind.
#include "shell_fixture.h"

#include "CORE/boxes.h"
#include "CORE/gen_util.h"
#include "customctrl.h"

#include "platform/bitmap.h"
#include "platform/gdi.h"
#include "platform/winui_app.h"
#include "platform/winui_dialog.h"

namespace {

using namespace shell_test;
namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

// The separator between the fields of a list entry, held as a one-character string so that it can
// be joined to a file name. Searching for mark, name, mark matches the whole name field and not
// the same letters inside a title or a details text.
const std::string kMark(1, filesel::kFieldMark);

// Adds to the shell set-up what the dialog itself needs, and ways to put real catalogue files
// under Windows paths. The tests on this class call the filesel functions directly; those that
// open the dialog use DialogRunTest below.
class FileDialogTest : public ShellTest {
protected:
    // The base set-up must come first: it points the drive root at the scratch folder, and the
    // paths and stores used below depend on that.
    void SetUp() override {
        ShellTest::SetUp();
        customctrl::reset();
        filesel::add_dialog_control_classes();
    }
    // A shipped catalogue file, or a fixture of the catalogue tests, copied to a Windows path.
    static void shipped(const std::string& name, const std::string& to) {
        // The Windows path is turned into a host path below the test's drive root, so the copy
        // lands in the scratch folder. The target name is used as given, which lets a test choose
        // its own name and letter case, such as g50.fld for GLYCOL50.FLD.
        fs::path target = plat::to_host_path(to);
        fs::create_directories(target.parent_path());
        fs::copy_file(fs::path(PVN_TEST_INSTALL_DIR) / name, target, fs::copy_options::overwrite_existing);
    }
    static void fixture(const std::string& name, const std::string& to) {
        fs::path target = plat::to_host_path(to);
        fs::create_directories(target.parent_path());
        fs::copy_file(fs::path(PVN_TEST_DIR) / ".." / "storage2" / "fixtures" / name, target,
                      fs::copy_options::overwrite_existing);
    }
    // An entry without a mark comes back whole: find gives npos, and substr then runs to the end.
    static std::string display_name(const std::string& entry) { return entry.substr(0, entry.find(kMark)); }
    // Sets the mode and makes this kind the sole current one. The clear is needed because add puts
    // a kind beside those already there.
    static void select(const std::string& kind, const std::string& mode) {
        datahandling::add_act_type(mode);
        filesel::store().current_type.clear();
        filesel::store().current_type.add(kind);
    }
};

// Folders and files are listed apart, each in sorted order. The folders are made in the reverse of
// the expected order, and g50.fld differs in case from the shipped names, so neither creation
// order nor letter case may decide the result.
TEST_F(FileDialogTest, FoldersFirstThenFilesByTheirHeadersName) {
    shipped("FLUIDS/AIR.FLD", "C:\\DATA\\AIR.FLD");
    shipped("FLUIDS/DIESEL.FLD", "C:\\DATA\\DIESEL.FLD");
    shipped("FLUIDS/GLYCOL50.FLD", "C:\\DATA\\g50.fld");
    // Seven bytes are too few for a header. The file is reported in one message box and left out,
    // so three of the four .FLD files are counted.
    file("C:\\DATA\\BAD.FLD", "damaged");
    fixture("P101.PMP", "C:\\DATA\\P101.PMP");   // another kind
    folder("C:\\DATA\\zeta");
    folder("C:\\DATA\\Alpha");
    filesel::get_list_of_files("F", "C:\\DATA\\*.fld", "C:\\DATA\\*.*");
    const auto& list = filesel::store().complist;
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->folders, (Texts{"Alpha", "zeta"}));
    EXPECT_EQ(list->folder_count, 2);
    ASSERT_EQ(list->file_count, 3);
    Texts names;
    int longest = 0;
    // The longest length is taken over the display names, the part before the first mark, because
    // the list's max_length counts those characters and not the whole entry with its details.
    for (const auto& e : list->files) {
        names.push_back(display_name(e));
        longest = std::max(longest, static_cast<int>(names.back().size()));
    }
    // Sorting a copy with the program's own function checks that the list is in that order; the
    // order itself is pinned down in SortingIgnoresCaseAndKeepsEqualEntries.
    Texts sorted = names;
    filesel::sort_entries(sorted);
    EXPECT_EQ(names, sorted);
    EXPECT_EQ(list->max_length, longest);
    const std::string air = *std::find_if(list->files.begin(), list->files.end(),
                                          [](const std::string& e) { return e.find(kMark + "AIR.FLD" + kMark) != std::string::npos; });
    const Texts fields = cp(air, kMark);
    // The six fields are display name, file name, class or category, details text, date and time,
    // as the full entries in EntriesOfEveryKindAndTheirDetails show.
    ASSERT_EQ(fields.size(), 6u);
    EXPECT_EQ(fields[0].substr(fields[0].size() - 4), " (G)");
    // rfind with start position 0 can match nowhere but at the beginning, so a result of 0 means
    // that the text starts with this prefix. The same idiom is used for the details in the tests
    // below.
    EXPECT_EQ(fields[3].rfind("\nFILE INFO:\n\nFluid Class:\n", 0), 0u) << fields[3];
    EXPECT_NE(fields[3].find("\n\nFile Last Modified:\n"), std::string::npos);
    ASSERT_EQ(boxes_.count(), 1u);
    EXPECT_EQ(boxes_.log()[0].text, "Failed Reading Data From File: C:\\DATA\\BAD.FLD");
    EXPECT_FALSE(filesel::store().filelist.has_value());
}

// An empty folder still gives a list object with zero counts. An absent list would be a different
// state, which is why has_value is checked before the contents.
TEST_F(FileDialogTest, AnEmptyFolderGivesEmptyLists) {
    folder("C:\\EMPTY");
    filesel::get_list_of_files("D", "C:\\EMPTY\\*.pmp", "C:\\EMPTY\\*.*");
    const auto& list = filesel::store().complist;
    ASSERT_TRUE(list.has_value());
    EXPECT_TRUE(list->folders.empty() && list->files.empty());
    EXPECT_EQ(list->max_length, 0);
    EXPECT_EQ(list->folder_count + list->file_count, 0);
}

TEST_F(FileDialogTest, SortingIgnoresCaseAndKeepsEqualEntries) {
    Texts entries{"b", "A", "c", "a", "b"};
    filesel::sort_entries(entries);
    EXPECT_EQ(entries, (Texts{"A", "a", "b", "b", "c"}));
    // The stored length 7 is deliberately not that of the longest entry, which has 2 characters.
    // Its survival shows that the sort rewrites the entries alone and does not work out the length
    // or the count again.
    filesel::store().filelist = filesel::FileList{{"c2", "B1"}, 7, 2};
    dlg_sortlist_Create(nullptr);
    EXPECT_EQ(filesel::store().filelist->entries, (Texts{"B1", "c2"}));
    EXPECT_EQ(filesel::store().filelist->max_length, 7);
    EXPECT_EQ(filesel::store().filelist->count, 2);
}

// Follows an entry both ways: formatinfo joins the details into one marked text, and
// finddetails_new takes that text apart again when a line is selected.
TEST_F(FileDialogTest, EntriesOfEveryKindAndTheirDetails) {
    struct Case { const char* kind; Texts details; const char* want; };
    // The expected texts are split after some \xF0 marks because a hex escape takes in as many hex
    // digits as follow: the C of Centrifugal or the 9 of the time would otherwise become part of
    // the escape. The M entry stops after its details text, so it has four fields where the others
    // have six.
    const Case cases[] = {
        {"D", {"Centrifugal", "Centrifugal", " 7/ 3/2024", "9: 5: 3"},
         "P (C)\xF0P.PMP\xF0" "Centrifugal\xF0\nFILE INFO:\n\nPump Category:\nCentrifugal\n\nFile Last Modified:\n 7/ 3/2024\xF0 7/ 3/2024\xF0" "9: 5: 3"},
        {"U", {"Length", " 7/ 3/2024", "9: 5: 3"},
         "P (C)\xF0P.PMP\xF0Length\xF0\nFILE INFO:\n\nFile Last Modified:\n 7/ 3/2024\xF0 7/ 3/2024\xF0" "9: 5: 3"},
        {"M", {"ASTM", " 7/ 3/2024"}, "P (C)\xF0P.PMP\xF0Unknown\xF0\nFILE INFO:\n\nNot Found For "},
    };
    for (const auto& c : cases) EXPECT_EQ(filesel::formatinfo(c.kind, "P.PMP", "P (C)", c.details), c.want) << c.kind;
    // The result is the position of the first mark, which is the number of characters to draw: "P
    // (C)" gives 5. A folder line has no mark and gives -1.
    EXPECT_EQ(filesel::whattowrite("P (C)\xF0x"), 5);
    EXPECT_EQ(filesel::whattowrite("FOLDER"), -1);

    // With one folder in the list, index 0 is a folder line and index 1 the first file line. The
    // files may stay empty here because the entry's text is passed in with the index.
    filesel::store().complist = filesel::CompList{{"SUB"}, {}, 3, 1, 1};
    std::string details, name;
    // A date and time left by an earlier selection. Selecting a folder has to remove it, or the
    // folder would appear with the time of some file.
    filedt::add_workingfiledatetime("old", "old");
    filesel::finddetails_new(0, "SUB", details, name);
    EXPECT_EQ(name, "");
    EXPECT_EQ(details, "\nFILE INFO:");
    EXPECT_FALSE(filedt::workingfiledatetime());
    // A file line gives its name and details, and its date and time fields go to filedt as the
    // working file's.
    filesel::finddetails_new(1, filesel::formatinfo("D", "P.PMP", "P (C)", cases[0].details), details, name);
    EXPECT_EQ(name, "P.PMP");
    EXPECT_EQ(details.rfind("\nFILE INFO:\n\nPump Category:", 0), 0u);
    ASSERT_TRUE(filedt::workingfiledatetime());
    EXPECT_EQ(filedt::workingfiledatetime()->date, " 7/ 3/2024");
    EXPECT_EQ(filedt::workingfiledatetime()->time, "9: 5: 3");
    // This entry ends after its fourth field. The lookup then gives the failure text, and the
    // whole entry comes back in place of the file name.
    filesel::finddetails_new(1, "P (C)\xF0P.PMP\xF0Unknown\xF0\nFILE INFO:\n\nNot Found For ", details, name);
    EXPECT_EQ(details, "\nFAILED TO FIND DETAILS");
    EXPECT_EQ(name, "P (C)\xF0P.PMP\xF0Unknown\xF0\nFILE INFO:\n\nNot Found For ");
}

// Checks that the Look In lines and full paths convert both ways. The folder chain stands below
// its own drive, one line a level, and the other drives follow it.
TEST_F(FileDialogTest, LookInDrivesAndTheFolderChain) {
    folder("A:\\");
    folder("F:\\SUB");   // a drive root opens only when it holds a folder
    folder("C:\\WORK\\PIPES");
    dbasedom::replace_definedstartingpath("P", "C:\\WORK\\PIPES");
    ASSERT_TRUE(filesel::make_file_list("P"));
    const Texts lines = *filesel::store().drv_list;
    EXPECT_EQ(lines, (Texts{"A:", "C:", " WORK", " PIPES", "F:"}));
    // The indent grows by 5 a level: a drive has 0, WORK 5 and PIPES 10.
    const int offsets[] = {0, 0, 5, 10, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(filesel::get_offset(i), offsets[i]) << i;
    // The selected line is the innermost folder of the chain, PIPES at index 3, counted from 0.
    EXPECT_EQ(filesel::find_selection_number(lines), 3);
    struct Path { const char* line; const char* path; };
    // A line holds just its own name, so the path is put together from the lines above it up to
    // the drive. A drive gives "F:" without a backslash, and a line that is not in the list gives
    // false.
    for (const Path& p : {Path{" WORK", "C:\\WORK"}, Path{" PIPES", "C:\\WORK\\PIPES"}, Path{"F:", "F:"}}) {
        std::string path;
        ASSERT_TRUE(filesel::make_full_path(p.line, path)) << p.line;
        EXPECT_EQ(path, p.path);
    }
    std::string none;
    EXPECT_FALSE(filesel::make_full_path(" OTHER", none));
    EXPECT_EQ(filesel::add_drive_name("F:"), "F:");

    struct Root { const char* folder; Texts lines; int selected; };
    const Root roots[] = {
        {"C:", {"A:", "C:", "F:"}, 1},
        {"c:", {"A:", "C:", "F:"}, 1},   // exact comparison: the second line
        {"F:", {"A:", "C:", "F:"}, 2},
        {"C:\\DATA\\DATA", {"A:", "C:", " DATA", " DATA", "F:"}, 2},   // the outer line
    };
    // The nested folder must exist before the loop reaches its case. Both levels bear the same
    // name on purpose, so that looking for the line by its text finds the outer one first.
    folder("C:\\DATA\\DATA");
    for (const auto& r : roots) {
        dbasedom::replace_definedstartingpath("P", r.folder);
        ASSERT_TRUE(filesel::make_file_list("P")) << r.folder;
        EXPECT_EQ(*filesel::store().drv_list, r.lines) << r.folder;
        EXPECT_EQ(filesel::find_selection_number(*filesel::store().drv_list), r.selected) << r.folder;
    }
    // A path on a drive that is not there cannot be shown.
    EXPECT_FALSE(filesel::fill_in_sub_list("Q:\\X\\*.spc"));
    // The height is 25 for each line passed plus 3, up to 378: 4 lines give 103 and 14 give 353,
    // while 21 would give 528 and are held at 378, the height for 15 lines. The argument is one
    // more than the number of lines in the list.
    for (auto [lines_count, height] : {std::pair{3, 103}, {13, 353}, {20, 378}})
        EXPECT_EQ(filesel::drvlist_height(lines_count + 1), height) << lines_count;
}

TEST_F(FileDialogTest, ANetworkDriveIsLabelledWithItsConnection) {
    folder("C:\\WORK");
    folder("F:\\SHARED");
    // A drive letter is a lower-case folder below the drive root, so this is the host folder
    // behind F:, and the mount table has to name exactly that path.
    const std::string f_host = (dir_ / "f").string();
    plat::set_mount_table_for_tests("/dev/sda1 / ext4 rw 0 0\n//FILER/PROJECTS " + f_host + " cifs rw 0 0\n");
    dbasedom::replace_definedstartingpath("F", "C:\\WORK");
    filesel::store().current_type.add("F");
    ASSERT_TRUE(filesel::make_file_list("F"));
    // The mount table is put back before the labels are asked for, so the connection found below
    // must be the one kept when the list was made. The stored lines stay plain "F:", which keeps
    // make_full_path working on them; the label is added separately and in small letters.
    plat::set_mount_table_for_tests(std::nullopt);
    EXPECT_EQ(*filesel::store().drv_list, (Texts{"C:", " WORK", "F:"}));
    EXPECT_EQ(filesel::add_drive_name("F:"), "F: //filer/projects");
    EXPECT_EQ(filesel::add_drive_name("C:"), "C:");
    std::string path;
    ASSERT_TRUE(filesel::make_full_path("F:", path));
    EXPECT_EQ(path, "F:");
}

TEST_F(FileDialogTest, TypedNamesBecomeTargetsWithTheKindsExtension) {
    folder("C:\\DATA");
    folder("D:\\WORK");
    dbasedom::replace_definedstartingpath("D", "C:\\DATA");
    select("D", "saveas");
    // The drive list is built first so that a typed path can be compared with the drives there
    // are.
    filesel::find_drv_list();
    struct Case { const char* typed; const char* target; const char* start_after; };
    // A path on a drive that exists is taken as a full path and moves the start folder there. Q:
    // does not exist in the test tree, so its text is treated as a name and put behind the current
    // folder.
    const Case cases[] = {
        {"PUMP1", "C:\\DATA\\PUMP1.pmp", "C:\\DATA"},
        {"PUMP1.TXT", "C:\\DATA\\PUMP1.pmp", "C:\\DATA"},
        {"D:\\WORK\\PUMP1", "D:\\WORK\\PUMP1.pmp", "D:\\WORK"},
        {"Q:\\PUMP1", "C:\\DATA\\Q:\\PUMP1.pmp", "C:\\DATA"},
    };
    for (const auto& c : cases) {
        // Set again in each round, because the D: case moves the start folder and would change the
        // result of the next one.
        dbasedom::replace_definedstartingpath("D", "C:\\DATA");
        std::string full;
        ASSERT_TRUE(filesel::get_fullfilename("D", c.typed, "C:\\DATA", full));
        // A dot counts as the start of an extension just when it comes after the last backslash; a
        // dot in a folder name must not cut the path. PUMP1.TXT thus becomes PUMP1 and then
        // PUMP1.pmp.
        const size_t dot = full.find_last_of('.'), slash = full.find_last_of('\\');
        const std::string target = (dot != std::string::npos && dot > slash ? full.substr(0, dot) : full) + ".pmp";
        EXPECT_EQ(target, c.target) << c.typed;
        EXPECT_EQ(dbasedom::definedstartingpath("D").value_or(""), c.start_after) << c.typed;
    }
    // In save mode the accepted name is stored in capitals, whatever case was typed.
    EXPECT_TRUE(filesel::valid_file("D", "C:\\DATA\\Pump1.pmp"));
    std::string saved;
    ASSERT_TRUE(datahandling::saveasfile_of("D", saved));
    EXPECT_EQ(saved, "C:\\DATA\\PUMP1.PMP");
}

// Runs select_file with the dialog acted on by the step; gives what select_file gave.
struct Selection {
    bool ok = false;
    std::string path;
};

// Runs the real select_file with a scripted user. A step must be queued before the dialog it acts
// on opens, since select_file does not return until that dialog has closed. In the steps, button 1
// is OK and button 2 is Cancel.
class DialogRunTest : public FileDialogTest {
protected:
    Selection run(const std::string& kind, plat::DialogScript::Step step) {
        script_.add(10331, std::move(step));
        Selection s;
        s.ok = select_file(kind, s.path);
        return s;
    }
    // Answers the next question box; several calls are used up in the order they were made. Button
    // 0 is YES and 1 is NO. The pointers are copied into the step, so the strings they point to
    // must live until the dialog has run.
    void answer_ask(int button, std::string* caption = nullptr, std::string* text = nullptr) {
        script_.add(kAskBoxDialog, [=](plat::Dialog& d) {
            if (caption) *caption = d.text();
            if (text) *text = d.item_text(kAskBoxText);
            d.press(kAskBoxFirstButton + button);
        });
    }
    plat::DialogScript script_;
};

TEST_F(DialogRunTest, OpenModeWithAMissingFileFails) {
    folder("C:\\DATA");
    folder("C:\\OTHER");
    dbasedom::replace_definedstartingpath("D", "C:\\DATA");
    dbasedom::replace_definedstartingpath("F", "C:\\OTHER");
    datahandling::replace_workingfile("D", "C:\\DATA\\BEFORE.PMP");
    datahandling::add_act_type("edit");
    auto s = run("D", [](plat::Dialog& d) {
        EXPECT_EQ(d.text(), "Open File");
        EXPECT_EQ(d.item_text(10334), "Pump Data - File Format is *.pmp");
        // The extension is not typed; the message shows that it was added before the file was
        // looked for.
        d.set_item_text(10333, "PUMP1");
        d.press(1);
    });
    EXPECT_FALSE(s.ok);
    ASSERT_EQ(boxes_.count(), 1u);
    EXPECT_EQ(boxes_.log()[0].caption, "Error");
    EXPECT_EQ(boxes_.log()[0].text, "Selected File (C:\\DATA\\PUMP1.pmp) Does Not Exist");
    std::string working;
    ASSERT_TRUE(datahandling::workingfile_of("D", working));
    EXPECT_EQ(working, "C:\\DATA\\BEFORE.PMP");
    // The failed open empties the start folders altogether, F's included. Cancel differs: it puts
    // back the folder of the kind being selected, as UpFolderAndCancelRestoresTheKindsFolder
    // shows.
    EXPECT_TRUE(dbasedom::store().definedstartingpath.empty());
}

TEST_F(DialogRunTest, OpenModeTakesTheDateTimeOfTheFileItOpens) {
    fixture("P101.PMP", "C:\\DATA\\P101.PMP");
    // A header and nothing more: the date and time can be read, but not the pump details. The text
    // has 19 characters and is padded to the 20 of its field.
    file("C:\\DATA\\OTHER.PMP", header("12/24/2025 23:59:58") );
    dbasedom::replace_definedstartingpath("D", "C:\\DATA");
    datahandling::add_act_type("edit");
    auto s = run("D", [](plat::Dialog& d) {
        plat::Control& list = d.control(10332);
        ASSERT_EQ(list.item_count(), 1);   // OTHER.PMP has no valid pump header beyond its date
        list.choose_item(0);
        EXPECT_EQ(d.item_text(10333), "P101.PMP");
        EXPECT_EQ(d.item_text(10337).rfind("\nFILE INFO:\n\nPump Category:", 0), 0u);
        d.set_item_text(10333, "OTHER");   // another name typed after the selection
        d.press(1);
    });
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.path, "C:\\DATA\\OTHER.pmp");
    // The selection had supplied P101.PMP's date and time. They must be replaced by those in
    // OTHER.PMP's header, because a later save compares them to see whether the file has changed.
    ASSERT_TRUE(filedt::filedatetime());
    EXPECT_EQ(filedt::filedatetime()->date, "12/24/2025");
    EXPECT_EQ(filedt::filedatetime()->time, "23:59:58");
    // No working file was set before, and the opened one becomes it.
    // FolderEntriesOpenAndOkAfterNavigatingKeepsTheFolder starts with one, and there it is kept.
    std::string working;
    ASSERT_TRUE(datahandling::workingfile_of("D", working));
    EXPECT_EQ(working, "C:\\DATA\\OTHER.pmp");
    EXPECT_EQ(boxes_.with_caption("Note").size(), 1u);   // OTHER.PMP's details cannot be read
}

TEST_F(DialogRunTest, ANameOverTheLimitKeepsTheDialogOpen) {
    folder("C:\\DATA");
    dbasedom::replace_definedstartingpath("D", "C:\\DATA");
    datahandling::add_act_type("edit");
    bool stayed_open = false;
    auto s = run("D", [&](plat::Dialog& d) {
        d.set_item_text(10333, std::string(96, 'N'));   // 96 + ".pmp" = 100: accepted later
        // This second text replaces the first, so the OK sees 97 characters, which make 101 with
        // ".pmp" and go over the limit of 100.
        d.set_item_text(10333, std::string(97, 'N'));
        d.press(1);
        stayed_open = d.is_open() && d.item_text(10333) == std::string(97, 'N');
        d.set_item_text(10333, "SUB\\");   // ends in a backslash: nothing happens
        d.press(1);
        stayed_open = stayed_open && d.is_open();
        d.press(2);
    });
    EXPECT_FALSE(s.ok);
    EXPECT_TRUE(stayed_open);
    ASSERT_EQ(boxes_.count(), 1u);
    EXPECT_EQ(boxes_.log()[0].text, "File Name (Not Including Path) Cannot Exceed 100 Characters");
}

TEST_F(DialogRunTest, SaveModeAsksBeforeOverwritingAndRefusesAFileChangedByAnother) {
    file("C:\\INST\\pvn4");
    fixture("P101.PMP", "C:\\INST\\PUMPS\\P101.PMP");
    dbasedom::replace_definedstartingpath("D", "C:\\INST\\PUMPS");
    datahandling::replace_workingfile("D", "C:\\INST\\PUMPS\\P101.PMP");
    datahandling::add_act_type("saveas");
    // The same date and time as in the file's header, and the same file as the working file. The
    // check for a change by another user therefore passes, and the overwrite question is reached.
    filedt::add_filedatetime(" 7/ 3/2024", "9: 5: 3");   // as it was read
    std::string caption, text;
    bool open_after_no = false;
    // The first OK is answered NO and must leave the dialog open with its name; the second is
    // answered YES and closes it. The state is read between the two, as it cannot be read after
    // the dialog has closed.
    script_.add(10331, [&](plat::Dialog& d) {
        d.set_item_text(10333, "P101");
        d.press(1);
        open_after_no = d.is_open();
        d.press(1);
    });
    answer_ask(1, &caption, &text);
    answer_ask(0);
    Selection s;
    s.ok = select_file("D", s.path);
    EXPECT_TRUE(open_after_no);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.path, "C:\\INST\\PUMPS\\P101.pmp");
    EXPECT_EQ(caption, "Overwrite Existing File?");
    // The question names the file as the save writes it.
    EXPECT_EQ(text, "File Already Exists:\nC:\\INST\\PUMPS\\P101.PMP\n\nDo You Want To Overwrite");
    std::string saved;
    ASSERT_TRUE(datahandling::saveasfile_of("D", saved));
    EXPECT_EQ(saved, "C:\\INST\\PUMPS\\P101.PMP");

    // Someone else saved the file since it was read: no overwrite question, the dialog stays.
    filedt::remove_filedatetime();
    // One second off the header's time is enough to count as a change.
    filedt::add_filedatetime(" 7/ 3/2024", "9: 5: 2");
    bool refused_open = false;
    s = run("D", [&](plat::Dialog& d) {
        d.set_item_text(10333, "P101");
        d.press(1);
        refused_open = d.is_open();
        d.press(2);
    });
    EXPECT_FALSE(s.ok);
    EXPECT_TRUE(refused_open);
    auto refused = boxes_.with_caption("Save Not Allowed");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].text,
              "You Are Attempting To Save To The Same File From Which Data Was Read.\n\nThis File Has Been Changed By "
              "Another User Since Data Was Read\n\nYou MUST Save To A Different Name.");
}

TEST_F(DialogRunTest, UpFolderAndCancelRestoresTheKindsFolder) {
    folder("C:\\A\\B");
    folder("C:\\ELSE");
    dbasedom::replace_definedstartingpath("D", "C:\\A\\B");
    dbasedom::replace_definedstartingpath("F", "C:\\ELSE");
    datahandling::add_act_type("edit");
    Texts seen;
    auto s = run("D", [&](plat::Dialog& d) {
        // Three presses from a folder two levels deep: A, then the drive, then the drive again,
        // since there is nothing above it.
        for (int i = 0; i < 3; ++i) {
            d.press(10341);
            seen.push_back(dbasedom::definedstartingpath("D").value_or(""));
        }
        EXPECT_EQ(customctrl::current_criteria(10340).value_or(""), "notpressed");
        d.press(2);
    });
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(seen, (Texts{"C:\\A", "C:", "C:"}));
    // Cancel undoes the navigation for the kind being selected, while the start folder of the
    // other kind is dropped.
    EXPECT_EQ(dbasedom::definedstartingpath("D").value_or(""), "C:\\A\\B");
    EXPECT_FALSE(dbasedom::definedstartingpath("F"));
}

TEST_F(DialogRunTest, FolderEntriesOpenAndOkAfterNavigatingKeepsTheFolder) {
    folder("C:\\WORK\\PIPES");
    fixture("P101.PMP", "C:\\WORK\\PIPES\\P101.PMP");
    dbasedom::replace_definedstartingpath("D", "C:");
    datahandling::add_act_type("edit");
    datahandling::replace_workingfile("D", "C:\\OLD.PMP");
    auto s = run("D", [&](plat::Dialog& d) {
        plat::Control& list = d.control(10332);
        int work = -1;
        for (int i = 0; i < list.item_count(); ++i)
            if (list.item_text(i) == "WORK") work = i;
        ASSERT_GE(work, 0);
        list.double_click_item(work);
        EXPECT_EQ(dbasedom::definedstartingpath("D").value_or(""), "C:\\WORK");
        // Selecting a folder clears the name field. The OK that follows therefore has no name to
        // check and opens the selected folder instead.
        list.choose_item(0);   // PIPES
        EXPECT_EQ(d.item_text(10333), "");
        d.press(1);            // an empty name with a folder entry selected opens it
        EXPECT_EQ(dbasedom::definedstartingpath("D").value_or(""), "C:\\WORK\\PIPES");
        const plat::Control& look = d.control(10338);
        EXPECT_EQ(look.item_text(look.selection()), " PIPES");
        EXPECT_EQ(d.item_text(10337), "\nFILE INFO:");
        // The list now shows PIPES, whose first entry is the pump file, so the same two actions
        // that opened a folder before now finish the selection.
        list.choose_item(0);
        d.press(1);
    });
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.path, "C:\\WORK\\PIPES\\P101.pmp");
    EXPECT_EQ(dbasedom::definedstartingpath("D").value_or(""), "C:\\WORK\\PIPES");
    std::string working;
    ASSERT_TRUE(datahandling::workingfile_of("D", working));
    EXPECT_EQ(working, "C:\\OLD.PMP");   // the editor still edits what it had
}

TEST_F(DialogRunTest, LookInChoicesChangeTheFolderOrGoBack) {
    folder("C:\\WORK\\PIPES");
    file("F:\\ONLY.TXT");   // a drive root without folders does not open
    dbasedom::replace_definedstartingpath("D", "C:\\WORK\\PIPES");
    datahandling::add_act_type("edit");
    Texts seen;
    run("D", [&](plat::Dialog& d) {
        plat::Control& look = d.control(10338);
        // Chooses a line by its text, then notes the folder in force, so that each entry of seen
        // is the outcome of one choice, including a choice that was refused.
        auto choose = [&](const std::string& line) {
            for (int i = 0; i < look.item_count(); ++i)
                if (look.item_text(i) == line) look.choose_item(i);
            seen.push_back(dbasedom::definedstartingpath("D").value_or(""));
        };
        choose(" WORK");
        EXPECT_EQ(look.item_text(look.selection()), " WORK");
        choose(" WORK");   // the same line again: the same folder read again
        choose("F:");      // cannot be shown: the folder before stays
        // The folder kept for going back must be gone once it has been used, or a later failure
        // could return to an outdated one.
        EXPECT_TRUE(filesel::store().oldstartingpath.empty());
        d.press(1);        // no name, nothing selected: nothing happens
        EXPECT_TRUE(d.is_open());
        d.press(2);
    });
    EXPECT_EQ(seen, (Texts{"C:\\WORK", "C:\\WORK", "C:\\WORK"}));
    EXPECT_EQ(boxes_.count(), 0u);   // the root can be read; it only holds no folder
}

TEST_F(DialogRunTest, AFolderEntryThatCannotBeShownDoesNotLoop) {
    // The folder goes away while the dialog shows it, and the fall-back folder lies on a drive
    // that is not there: the folder change fails, and the OK it sends must not open it again.
    filesel::set_program_folder_for_tests("Q:\\INST\\KDUTILS\\");
    folder("D:\\DATA\\SUB");
    dbasedom::replace_definedstartingpath("D", "D:\\DATA");
    datahandling::add_act_type("edit");
    bool open_after = false;
    auto s = run("D", [&](plat::Dialog& d) {
        plat::Control& list = d.control(10332);
        ASSERT_EQ(list.item_count(), 1);
        // Removes the whole drive behind the open dialog, so neither SUB nor the folder that holds
        // it can be read when the entry is opened.
        fs::remove_all(dir_ / "d");
        list.double_click_item(0);
        open_after = d.is_open();
        d.press(2);
    });
    EXPECT_FALSE(s.ok);
    EXPECT_TRUE(open_after);
}

TEST_F(DialogRunTest, TheInstallationsOwnPumpFolder) {
    // The program as the build installs it: the pump folder of the installation, a host folder.
    filesel::set_program_folder_for_tests("");
    // Without a program folder set for tests, the installation is a host folder with no drive
    // letter. The expectations below, such as the first line "/", hold just in that case.
    ASSERT_TRUE(filesel::host_rooted());
    datahandling::add_act_type("edit");
    Texts lines;
    std::string selected;
    auto s = run("D", [&](plat::Dialog& d) {
        d.show();
        plat::pump_waiting_messages();
        const fs::path png = fs::path(PVN_BINARY_DIR) / "screenshots" / "file_dialog_installed.png";
        fs::create_directories(png.parent_path());
        EXPECT_TRUE(d.grab_to_png(png.string()));
        const plat::Control& look = d.control(10338);
        for (int i = 0; i < look.item_count(); ++i) lines.push_back(look.item_text(i));
        selected = look.item_text(look.selection());
        plat::Control& list = d.control(10332);
        for (int i = 0; i < list.item_count(); ++i)
            if (list.item_text(i).find(kMark + "BLOWER.PMP" + kMark) != std::string::npos) list.choose_item(i);
        d.press(1);
    });
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.path, filesel::installation_folder() + "PUMPS\\BLOWER.pmp");
    // The path ends in .pmp while the installed file is BLOWER.PMP, so the lookup must not depend
    // on letter case.
    EXPECT_TRUE(plat::file_exists(s.path));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "/");
    EXPECT_EQ(selected, " PUMPS");
    EXPECT_TRUE(filedt::filedatetime());
    // The location is one PVN4 finds: saving there asks nothing.
    int answer = -1;
    EXPECT_FALSE(test_for_pvn_location("D", s.path, answer));
    std::string type_folder, info;
    ASSERT_TRUE(get_default_dir("D", type_folder, info));
    EXPECT_EQ(info, filesel::installation_folder() + "KDUTILS\\KD_INFO");
    EXPECT_EQ(boxes_.count(), 0u);
}

// With the installation among the computer's own folders the Look In list has the line "/": a
// name typed from it is a full path, as one typed from a drive letter is, and messages name it as
// the computer's file system does.
TEST_F(DialogRunTest, ANameTypedFromTheComputersRootIsAFullPath) {
    filesel::set_program_folder_for_tests("");
    ASSERT_TRUE(filesel::host_rooted());
    fs::create_directories(dir_ / "outside");
    const std::string host_folder = (dir_ / "outside").string();
    datahandling::add_act_type("saveas");
    // The same target in two spellings: a host path with slashes and no extension, and the
    // utility's own form with backslashes and an extension to be replaced. Both must give the same
    // path and start folder.
    for (const std::string& typed : {host_folder + "/PUMP1", utility_path_text(host_folder) + "\\PUMP1.TXT"}) {
        SCOPED_TRACE(typed);
        std::string question;
        script_.add(10331, [&](plat::Dialog& d) {
            d.set_item_text(10333, typed);
            d.press(1);
        });
        script_.add(kAskBoxDialog, [&](plat::Dialog& q) {
            question = q.item_text(kAskBoxText);
            q.press(kAskBoxFirstButton);   // YES, save there
        });
        Selection s;
        s.ok = select_file("D", s.path);
        // The location question is a dialog answered by the script, not a message box, so any box
        // in the log is an unexpected complaint and fails the test with its text.
        for (const auto& b : boxes_.log()) ADD_FAILURE() << b.caption << ": " << b.text;
        ASSERT_TRUE(s.ok) << question;
        EXPECT_EQ(s.path, utility_path_text(host_folder) + "\\PUMP1.pmp");
        EXPECT_EQ(plat::to_host_path(s.path), host_folder + "/PUMP1.pmp");
        EXPECT_EQ(dbasedom::definedstartingpath("D").value_or(""), utility_path_text(host_folder));
        // The location question names the file as the computer's file system does, with the name
        // the save writes (in capitals).
        EXPECT_NE(question.find("(" + host_folder + "/PUMP1.PMP)"), std::string::npos) << question;
    }
    // A path among the computer's own folders is shown in host form, while one with a drive letter
    // stays as it is.
    EXPECT_EQ(shown_path(utility_path_text(host_folder) + "\\PUMP1.PMP"), host_folder + "/PUMP1.PMP");
    EXPECT_EQ(shown_path("C:\\DATA\\PUMP1.PMP"), "C:\\DATA\\PUMP1.PMP");
}

TEST_F(DialogRunTest, ScreenshotOfTheDialog) {
    folder("C:\\INST\\PUMPS\\OLD");
    fixture("P101.PMP", "C:\\INST\\PUMPS\\P101.PMP");
    shipped("PUMPS/BLOWER.PMP", "C:\\INST\\PUMPS\\BLOWER.PMP");
    shipped("PUMPS/PDPUMP.PMP", "C:\\INST\\PUMPS\\PDPUMP.PMP");
    // No start folder is set for the pumps here, so the dialog opens in the PUMPS folder beside
    // the program's KDUTILS folder.
    datahandling::add_act_type("edit");
    const fs::path png = fs::path(PVN_BINARY_DIR) / "screenshots" / "file_dialog.png";
    fs::create_directories(png.parent_path());
    run("D", [&](plat::Dialog& d) {
        d.show();
        // Item 0 is the folder OLD, so item 1 is the first file. The waiting messages are handled
        // before the picture is taken, so that the selection is painted in it.
        d.control(10332).choose_item(1);
        plat::pump_waiting_messages();
        EXPECT_TRUE(d.grab_to_png(png.string()));
        // A whole redraw of the selected item uses the normal look; the column is as wide as the
        // longest name asks.
        plat::Bitmap item = d.control(10332).draw_item(1);
        EXPECT_EQ(item.height(), 20);
        // Each character of the longest display name takes 11 pixels, with 36 more for the rest of
        // the line: a name of 20 characters gives 256.
        EXPECT_EQ(item.width(), 11 * filesel::store().complist->max_length + 36);
        EXPECT_EQ(item.pixel(item.width() - 2, 2), plat::rgb(255, 255, 255));
        EXPECT_NE(item.pixel(9, 9), plat::rgb(255, 255, 255));   // the file picture's outline
        // The Look In list: its drop-down as high as its lines ask, the chain's line selected.
        const plat::Control& look = d.control(10338);
        EXPECT_EQ(look.drop_height(), filesel::drvlist_height(look.item_count() + 1));
        EXPECT_EQ(look.item_text(look.selection()), " PUMPS");
        // The dropped-down lines, one under the other, for a look by eye.
        plat::Control& lines = d.control(10338);
        plat::Bitmap sheet(146, 22 * lines.item_count());
        {
            // The inner block ends the drawing context before the sheet is saved.
            plat::DC dc(sheet);
            for (int i = 0; i < lines.item_count(); ++i) {
                plat::Bitmap line = lines.draw_item(i);
                EXPECT_EQ(line.height(), 22);
                dc.draw_bitmap(line, 0, 22 * i, line.width(), line.height());
            }
        }
        EXPECT_TRUE(sheet.save_png((png.parent_path() / "lookin_lines.png").string()));
        d.press(2);
    });
    EXPECT_TRUE(fs::exists(png));
}

}  // namespace
