// The View commands, context menus and text items start from a network built click by click, with
// the window's commands reset and their dialogs and menus answered by fakes that record them.
#pragma once
#include "netwin_fixture.h"

#include "model/branch_cache.h"
#include "model/snapshots.h"
#include "netwin/branch_list.h"
#include "netwin/context_menus.h"
#include "netwin/edit_commands.h"
#include "netwin/hit_tests.h"
#include "netwin/mouse_editor.h"
#include "netwin/placement.h"
#include "netwin/view_commands.h"
#include "platform/winui_window.h"

#include <algorithm>
#include <string>
#include <vector>

// A popup menu as it was shown: its commands and texts in order (0 and "" for a separator).
struct ShownMenu {
    std::vector<int> commands;
    std::vector<std::string> texts;
};

class WindowCommandTest : public NetwinTest {
protected:
    void SetUp() override {
        NetwinTest::SetUp();
        reset_editor_state();
        reset_editor_seams();
        reset_edit_commands();
        reset_edit_command_seams();
        reset_view_commands();
        reset_view_command_seams();
        reset_context_menus();
        reset_context_menu_seams();
        reset_snapshot_slots();
        reset_network();
        NetMode = 8;
        HitSide = 0;
        editor_seams().calculate_branch = [this] { ++calculations; };
        editor_seams().apply_branch_change = [](int) {};
        editor_seams().mark_modified = [this] {
            ++modified;
            BranchFiles.NetworkModified = 1;
        };
        install_context_menus();
        context_menu_seams().track_popup = [this](const plat::Menu& menu, int32_t) {
            ShownMenu m;
            for (int i = 0; i < menu.count(); ++i) {
                m.commands.push_back(menu.is_separator(i) ? 0 : menu.command_at(i));
                m.texts.push_back(menu.is_separator(i) ? "" : menu.text_at(i));
            }
            menus.push_back(m);
            return 0;
        };
    }
    void TearDown() override {
        reset_context_menu_seams();
        reset_context_menus();
        reset_view_command_seams();
        reset_view_commands();
        reset_edit_command_seams();
        reset_edit_commands();
        reset_snapshot_slots();
        reset_editor_seams();
        reset_editor_state();
        NetMode = 8;
        NetwinTest::TearDown();
    }
    // One left click in a tool mode; the window's positions are refreshed by a paint first.
    static void click(int mode, int x, int y) {
        paint();
        NetMode = mode;
        net_left_button_down(0, x, y);
    }
    static void right_click(int x, int y) {
        paint();
        EvRButtonDown(0, pack_point(static_cast<int16_t>(x), static_cast<int16_t>(y)));
    }
    // A text item placed at (x, y) as the text tool places it.
    static int32_t place_text(const std::string& text, int x, int y) {
        NetWindow.PendingText = text;
        NetWindow.PendingTextSize = 100;
        click(15, x, y);
        return lowest_free_number(15001, 20000) - 1;
    }
    static std::vector<int32_t> numbers(int low, int high) {
        std::vector<int32_t> out;
        NetworkElement* e = &Network.first;
        for (int i = 0; i < Network.ElementCount && e; ++i, e = e->next)
            if (e->number >= low && e->number <= high) out.push_back(e->number);
        std::sort(out.begin(), out.end());
        return out;
    }
    static NetworkElement* element(int32_t n) { return find_element_by_number(n); }

    int calculations = 0;
    int modified = 0;
    std::vector<ShownMenu> menus;
};
