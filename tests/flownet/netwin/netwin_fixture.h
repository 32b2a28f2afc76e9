// Network window tests start from the demo tests' state (shipped fluids, steam tables, pumps and
// units in a private installation folder) with the shipped pictures beside them, the window's
// state reset, and networks built as the editor leaves them. The window is drawn into a picture
// exactly as its paint draws the buffer; screenshots go to the build folder.
#pragma once
#include "../demo/demo_fixture.h"

#include "fluids/picture_file.h"
#include "netbuild/demo_networks.h"
#include "netbuild/network_builder.h"
#include "model/network_services.h"
#include "netwin/connecting_lines.h"
#include "netwin/element_draw.h"
#include "netwin/pictures.h"
#include "netwin/network_paint.h"
#include "netwin/schematic.h"
#include "netwin/view.h"
#include "netwin/window_state.h"
#include "platform/bitmap.h"
#include "platform/gdi.h"

#include <filesystem>
#include <string>

class NetwinTest : public DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        std::filesystem::create_symlink(std::filesystem::path(PVN_TEST_INSTALL_DIR) / "BITMAPS", root / "pvn" / "BITMAPS");
        reset_net_view();
        reset_net_window();
        reset_element_views();
        reset_netwin_seams();
        reset_schematic_state();
        make_drawing_pens();
        ViewState = ViewStateRecord{};
        ViewState.result_code = 0;
        DrawingOffset = 0;
        SpecifiedNodeValues.clear();
    }
    void TearDown() override {
        reset_netwin_seams();
        reset_net_view();
        reset_net_window();
        ViewState = ViewStateRecord{};
        DemoTest::TearDown();
    }

public:
    // The window's picture after one paint of a client of the given size (erased first, or a
    // paint over what the window shows, as the solver's repaints are).
    static plat::Bitmap paint(int width = 640, int height = 480, bool erase = true) {
        plat::Bitmap picture(width, height);
        plat::DC dc(picture);
        const plat::Rect client{0, 0, width, height};
        paint_network(dc, erase, client, client);
        return picture;
    }
    // Saves a screenshot under the build folder and gives its path.
    static std::string screenshot(const plat::Bitmap& picture, const std::string& name) {
        const std::filesystem::path folder = std::filesystem::path(PVN_BINARY_DIR) / "screenshots";
        std::filesystem::create_directories(folder);
        const std::string path = (folder / name).string();
        picture.save_png(path);
        return path;
    }
    // A branch of water pipe with components, as the editor leaves one.
    static BranchSpec water_branch(const std::string& name, std::vector<ComponentSpec> parts) {
        BranchSpec b;
        b.name = name;
        b.fluid = water_fluid(60.0, 100.0);
        b.components = std::move(parts);
        return b;
    }
};

inline bool same_colour(plat::Color a, plat::Color b) { return a == b; }
