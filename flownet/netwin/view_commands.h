// The View commands of the network window: grid, HOME view, See All, Go To, centring, the
// display mode, the quantity the result labels show, the colour and place of a connecting line's
// label, the solution controls, and the two commands that renumber branches and tees.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct ViewCommandsRecord {
    // The zoom that fitted the window when the network file was opened (500 when none).
    int32_t FileZoomX = 500, FileZoomY = 500;
    int32_t TextScaleY = 500;             // the second text scale (the first is in ViewState)
    int32_t HideItemsOption = 0;          // items beginning "~" are hidden; Home goes to the file zoom
    int32_t LastRightClickPoint = 0;      // packed, for Center screen on cursor
    int32_t LabelTargetElement = 0;       // the line whose label the label menu sets
};
extern ViewCommandsRecord ViewCommands;
void reset_view_commands();

struct ViewCommandSeams {
    // The window library's text input: caption, prompt, at most max_chars characters; nothing
    // when cancelled.
    std::function<std::optional<std::string>(const std::string& caption, const std::string& prompt,
                                             int max_chars)>
        ask_text;
    // The one-value entry dialog with a prompt and the entry parameter; nothing when cancelled.
    std::function<std::optional<std::string>(const std::string& prompt, int param_id)> enter_value;
    // The solution controls dialog (kind 9106 on resource 19785): 1 when accepted.
    std::function<int()> run_controls_dialog;
    // The frame's Show Results menu at the window's top-left corner.
    std::function<void()> show_results_menu;
    // Asks for the renumbering again once the paint in progress has ended.
    std::function<void()> post_renumber;
    // The document kind word of the questions ("Network").
    std::function<std::string()> document_word;
};
ViewCommandSeams& view_command_seams();
void reset_view_command_seams();

// HOME origin, zooms and text scales take the current values.
void store_home_view();
void CmGrid();
void CmSetHome();
void CmHome();
// See All: fits every element into the drawing area.
void fit_network_to_window();
// See All for a network just opened, without enlarging a small one beyond twice its size.
void fit_network_on_open();
void CmGoToBranch();
// Tee letters "A" to "ZZ" read in base 26 with A = 0 (the text in capitals); no range check.
int64_t tee_letter_value(const std::string& text);
// Gives re-created elements their numbers back, or closes the gaps in the numbering.
void renumber_branches();
void CmResetViewModes();
void CmChangeNumber();
void CmCenterOnCursor();
void CmShowMessages();
void CmDisplayMode();
void CmShowResultsMenu();
// The show-result commands 13100 to 13108, 13116, 13117 and 13122.
void CmShowResult(int command);
// The label commands 6001 to 6035.
void CmLabel(int command);
void CmControls();
