// Component picture files and their fallbacks, the shipped pictures, picture and text items, and
// the P&ID drawing of a branch as pictures in slots on its pipe line.
#include "netwin_fixture.h"

#include "netwin/pictures.h"
#include "platform/winpath.h"

#include <fstream>

namespace {

std::string bitmaps(const std::string& name) { return plat::install_folder() + "BITMAPS\\" + name; }

}  // namespace

TEST_F(NetwinTest, APictureFileIsChosenByIdTypeKindAndOrientation) {
    struct Case {
        int id;
        const char* library;
        int type, kind, orientation;
        std::string expected;
    };
    const Case kCases[] = {
        {5, "", kPictureDialog, 700, 1, bitmaps("PICT05.BMP")},
        {11, "", kPictureIcon, 200, 1, bitmaps("ICON11.BMP")},
        {11, "", kPictureDrawing, 200, 1, bitmaps("DRAW11.BMP")},
        {11, "", kPictureDrawing, 200, 2, bitmaps("RDRAW11.BMP")},   // a vertical pipe on the screen
        {37, "", kPictureIcon, 1100, 1, bitmaps("ICON37B.BMP")},     // an exit
        {37, "", kPictureIcon, 1000, 1, bitmaps("ICON37A.BMP")},     // an entrance
        {-127, "", kPictureDrawing, 100, 1, bitmaps("DRAWGEN.BMP")},
        {45, "MYVALVE.LIB", kPictureIcon, 9998, 1, bitmaps("ICON45.BMP")},   // no picture of its own
        {45, "MYVALVE.LIB", kPictureDialog, 9998, 1, bitmaps("NOPICT.BMP")},
        {47, "NOPUMP.PMP", kPictureIcon, 9996, 1, bitmaps("ICON35.BMP")},    // the centrifugal pump
        {45, "..\\..\\X.LIB", kPictureIcon, 9998, 1, bitmaps("ICON45.BMP")}, // a name that climbs is not joined
        {60, "", kPictureDialog, 100, 1, bitmaps("NOPICT.BMP")},
        {-127, "", kPictureLeftArrow, -127, 1, bitmaps("ICONLEFT.BMP")},
        {-127, "", kPictureRightArrow, -127, 1, bitmaps("ICONRITE.BMP")},
        {-127, "", kPictureBlank, -127, 1, bitmaps("ICONBLNK.BMP")},
        {5, "", 7, 700, 1, ""},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(component_picture_file(c.id, c.library, c.type, c.kind, c.orientation), c.expected)
            << "id " << c.id << " type " << c.type << " " << c.library;
    // On a printed page (an offset set) the drawing turns the other way.
    DrawingOffset = 40;
    EXPECT_EQ(component_picture_file(11, "", kPictureDrawing, 200, 1), bitmaps("RDRAW11.BMP"));
    EXPECT_EQ(component_picture_file(11, "", kPictureDrawing, 200, 2), bitmaps("DRAW11.BMP"));
}

TEST_F(NetwinTest, ALibraryComponentsOwnPictureIsFoundInItsFolder) {
    std::filesystem::create_directories(root / "pvn" / "PUMPS2");
    const auto lib = root / "pvn" / "LIBRARY";
    std::filesystem::create_directories(lib);
    std::filesystem::copy_file(std::filesystem::path(PVN_TEST_INSTALL_DIR) / "BITMAPS" / "ICON11.BMP", lib / "MYVALVE.ICO");
    EXPECT_EQ(component_picture_file(45, "MYVALVE.LIB", kPictureIcon, 9998, 1),
              plat::install_folder() + "LIBRARY\\MYVALVE.ICO");
}

TEST_F(NetwinTest, EveryShippedPictureLoads) {
    std::vector<std::string> names = {"ICONLEFT.BMP", "ICONRITE.BMP", "ICONBLNK.BMP", "NOTHERE.BMP", "draw00.bmp",
                                      "ICON45.BMP",   "ICON46.BMP",   "ICON48.BMP",   "ICON49.BMP"};
    for (const char* prefix : {"PICT", "ICON", "DRAW", "RDRAW"}) {
        names.push_back(std::string(prefix) + "GEN.BMP");
        names.push_back(std::string("NO") + prefix + ".BMP");
        std::vector<int> ids;
        for (int id = 0; id <= 36; ++id) ids.push_back(id);
        for (int id : {40, 41, 42, 43, 44, 50, 51, 52, 53, 54, 55}) ids.push_back(id);
        for (int id : ids) {
            char n[32];
            std::snprintf(n, sizeof n, "%s%02d.BMP", prefix, id);
            names.push_back(n);
        }
        for (int id = 37; id <= 39; ++id)
            for (char form : {'A', 'B'}) names.push_back(prefix + std::to_string(id) + form + ".BMP");
    }
    for (const std::string& n : names) {
        plat::Bitmap b;
        EXPECT_TRUE(plat::load_bitmap_file(b, bitmaps(n))) << n;
        EXPECT_GT(b.width(), 8) << n;
    }
}

TEST_F(NetwinTest, AnItemPictureIsTakenFromTheNameThenTheProgramFoldersThenNotHere) {
    // A full path as the picture dialog's Browse button stores it is used as it stands.
    const std::string full = (root / "photo.bmp").string();
    plat::Bitmap(20, 10, plat::rgb(10, 200, 10)).save_bmp(full);
    EXPECT_EQ(item_picture_file(full), full);
    // The name without its extension.
    EXPECT_EQ(item_picture_file((root / "photo").string() + ".BMP").empty(), false);
    // A bare name from the pictures folder.
    EXPECT_EQ(item_picture_file("ICON11"), plat::install_folder() + "BITMAPS\\ICON11.BMP");
    // A missing one, and a name that would climb out of the folders, fall back to NOTHERE.
    EXPECT_EQ(item_picture_file("NOSUCHPICTURE"), bitmaps("NOTHERE.BMP"));
    EXPECT_EQ(item_picture_file("..\\..\\ICON11"), bitmaps("NOTHERE.BMP"));
    // A damaged file is read as no picture, without a crash.
    const std::string damaged = (root / "damaged.bmp").string();
    std::ofstream(damaged, std::ios::binary) << "BM\x10\x00garbage";
    EXPECT_TRUE(read_picture(damaged).empty());
}

TEST_F(NetwinTest, PictureAndTextItemsAreDrawnAndMeasuredByTheirPrefix) {
    NetworkElement* pic = append_network_element(15, 15001);
    pic->x = 100;
    pic->y = 90;
    pic->texts[0] = duplicate_text("~^Y100~50~NOSUCHPICTURE|link");
    item_size(pic) = 500;
    plat::Bitmap picture(400, 300);
    {
        plat::RecordingDC dc(picture);
        draw_element(pic, 1, dc, 0);
        bool framed = false, drawn = false;
        for (const plat::DrawCall& c : dc.log()) {
            if (c.op == "rectangle" && c.pen.width == 10) {
                framed = true;
                EXPECT_EQ(c.brief(), "rectangle 100,90,200,140");
            }
            if (c.op == "draw_bitmap") {
                drawn = true;
                EXPECT_EQ(c.args[0], 102);
                EXPECT_EQ(c.args[2], 92);   // inside the frame: 8 smaller
            }
        }
        EXPECT_TRUE(framed);
        EXPECT_TRUE(drawn) << "NOTHERE.BMP stands in for the missing file";
    }
    // A screen-only text is shown on the screen and left out of a printed page.
    NetworkElement* note = append_network_element(15, 15002);
    note->x = 0;
    note->y = 0;
    note->texts[0] = duplicate_text("~~~Note~only on the screen");
    item_size(note) = 100;
    auto texts = [&](bool printed) {
        NetView.print_extent_x = printed ? 3000 : 0;
        NetView.print_extent_y = printed ? 2000 : 0;
        NetView.print_layout = 2;
        plat::RecordingDC dc(picture);
        draw_element(note, 0, dc, 0);
        std::vector<std::string> out;
        for (const plat::DrawCall& c : dc.log())
            if (c.op == "text_out") out.push_back(c.text);
        return out;
    };
    EXPECT_EQ(texts(false), std::vector<std::string>{"only on the screen"});
    EXPECT_TRUE(texts(true).empty());
    EXPECT_EQ(shown_item_text("~|4Red text|target"), "Red text");
    EXPECT_EQ(shown_item_text("~tag~Blue text~rest"), "Blue text");
    EXPECT_EQ(shown_item_text("plain ~ text"), "plain ~ text");
}

TEST_F(NetwinTest, TwoPicturesOfAP_IdBranchShareTheBoxInSlotsOfATenthOfTheCell) {
    begin_built_network();
    const int32_t b = add_branch(water_branch("Pump and valve", {pipe(4.026, 10), catalogue_pump("P4X3", 4.026, 4.026),
                                                                  gate_valve(4.026), pipe(4.026, 10)}),
                                 2, 2, Heading::East);
    NetView.display_mode = 1;
    plat::Bitmap picture(300, 200);
    plat::RecordingDC dc(picture);
    draw_component_bitmap(dc, 4, 105, 94, 145, 130, 1, 0, b);
    std::vector<std::vector<int>> pictures;
    for (const plat::DrawCall& c : dc.log())
        if (c.op == "draw_bitmap") pictures.push_back(c.args);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0][2], 10);
    EXPECT_EQ(pictures[1][2], 10);
    EXPECT_EQ(pictures[0][0], 115);   // the group of two is centred in the 40-wide box
    EXPECT_EQ(pictures[1][0], 125);
}

TEST_F(NetwinTest, PictureMirroringFollowsTheGroupTable) {
    BRANCH valve;
    init_blank_record(&valve, 1);
    valve.kind = 200;
    valve.sub_kind = 60;   // a stop check valve: drawn by direction
    valve.reverse_flow = 0;
    EXPECT_EQ(bitmap_orientation(1, 0, &valve, 1), 0);
    EXPECT_EQ(bitmap_orientation(2, 1, &valve, 1), 1);
    valve.sub_kind = 10;   // a gate valve looks the same both ways
    EXPECT_EQ(bitmap_orientation(2, 1, &valve, 1), 0);
    BRANCH reducer;
    init_blank_record(&reducer, 1);
    reducer.kind = 500;
    EXPECT_EQ(bitmap_orientation(1, 1, &reducer, 1), 1);   // a reversed horizontal branch
    EXPECT_EQ(bitmap_orientation(2, 1, &reducer, 1), 0);
}
