#include "shell/click_modes.h"

#include "model/file_state.h"
#include "netwin/branch_list.h"
#include "netwin/hit_tests.h"
#include "shell/current_branch.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "shell/view_keys.h"

#include "dialogs/item_dialogs.h"
#include "netwin/context_menus.h"
#include "netwin/window_state.h"
#include "platform/bitmap.h"
#include "platform/winfile.h"
#include "platform/winui_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

template <size_t N>
void put(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::strncpy(field, text.c_str(), N - 1);
}

// Back to the network window, with nothing else pending, for the click that places the item.
void wait_for_placing_click(int mode) {
    invalidate_network_area(true, 1);
    NetMode = mode;
    ViewState.BlockMode = 0;
    NetWindow.LineStarted = 0;
    if (NetworkPaintWindow) NetworkPaintWindow->set_focus();
}

// What the text dialog opens with for a new item: no text, 100 percent, black.
SelectedTextItem new_text_item() { return SelectedTextItem{"", 100, "Black"}; }

}  // namespace

void CmDeleteTool() {
    if (Shell.BusyLevel > 1) return;
    set_window_cursor(318);
    NetMode = 13;
}

void CmSelectBlock() {
    if (Shell.BusyLevel > 1) return;
    set_window_cursor(324);
    set_highlighted_branch(0);
    invalidate_network_area(true, 1);
    ViewState.BlockMode = 1;
}

void CmElevationReference() {
    if (Shell.BusyLevel > 1) return;
    set_window_cursor(911);
    NetMode = 14;
}

void CmInsertText() {
    if (Shell.BusyLevel > 1) return;
    SelectedTextItem (*const item_in_window)() = selected_text_item;
    selected_text_item = new_text_item;
    TCTransferBuffer buffer;
    ChosenTextItemColour = "Black";
    const int answer = context_menu_seams().run_colour_text_dialog(buffer);
    selected_text_item = item_in_window;
    if (answer != 1) return;
    const char code = colour_index_by_name(ChosenTextItemColour);
    int size = std::atoi(buffer.size);
    // A coloured text carries its colour in front; its size is never below 1.
    if (static_cast<unsigned char>(code) != 122) size = std::max(size, 1);
    NetWindow.PendingText = text_annotation(buffer.text, code);
    NetWindow.PendingTextSize = size;
    NetWindow.PickUpOffsetX = NetWindow.PickUpOffsetY = 0;
    wait_for_placing_click(15);
}

void CmInsertPicture() {
    const bool editing = !NetWindow.PendingText.empty();
    PictureItemBuffer buffer{};
    init_picture_item_data(buffer);
    buffer.lowest_scale = 25;
    buffer.highest_scale = 1000;
    buffer.include_border = 1;
    buffer.no_border = 0;
    if (editing) {
        // "~^Y<width>~<height>~<file>": the border flag, then the file behind the third "~".
        const std::string& d = NetWindow.PendingText;
        const bool border = d.size() > 2 && d[2] == 'Y';
        buffer.include_border = border ? 1 : 0;
        buffer.no_border = border ? 0 : 1;
        size_t at = std::string::npos, from = 0;
        for (int k = 0; k < 3; ++k) {
            at = d.find('~', from);
            if (at == std::string::npos) break;
            from = at + 1;
        }
        put(buffer.path, at == std::string::npos ? std::string() : d.substr(at + 1));
        buffer.scale = NetWindow.PendingPictureSize;
    } else {
        put(buffer.path, "");
        buffer.scale = 500;
    }
    if (IMAGEInputDialog(main_frame(), buffer).Execute() != 1) {
        NetWindow.PendingText.clear();
        return;
    }
    const std::string name = buffer.path;
    std::string file = name;
    if (!plat::file_exists(file)) file += ".BMP";
    int width = 300, height = 250;
    plat::Bitmap picture;
    if (plat::file_exists(file) && plat::load_bitmap_file(picture, file)) {
        width = picture.width();
        height = picture.height();
    }
    const bool border = buffer.include_border != 0;
    char head[64];
    std::snprintf(head, sizeof head, "~^%c%d~%d~", border ? 'Y' : 'N', width, height);
    NetWindow.PendingText = head + name;
    int scale = std::clamp<int>(buffer.scale, 25, 1000);
    if (!editing) {
        // A new picture larger than the drawing area is scaled down to fit it.
        const int zx = std::max<int32_t>(ViewState.zoom_x, 1), zy = std::max<int32_t>(ViewState.zoom_y, 1);
        const int pixel_width = width * zx / 500 * scale / 500;
        if (pixel_width > ViewState.client_width && pixel_width > 0) scale = ViewState.client_width * scale / pixel_width;
        const int pixel_height = height * zy / 500 * scale / 500;
        if (pixel_height > ViewState.client_height && pixel_height > 0)
            scale = ViewState.client_height * scale / pixel_height;
    }
    NetWindow.PendingPictureSize = scale;
    NetWindow.PickUpOffsetX = NetWindow.PickUpOffsetY = 0;
    wait_for_placing_click(editing ? 8 : 15);
}

void install_click_modes() { context_menu_seams().insert_picture = [] { CmInsertPicture(); }; }
