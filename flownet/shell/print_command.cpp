// The Print command.
#include "shell/print_command.h"

#include "model/integrity.h"
#include "model/record_copy.h"

#include "dialogs/dialog_seams.h"
#include "dialogs/dialog_stack.h"
#include "dialogs/input_dialog.h"
#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/file_state.h"
#include "model/settings.h"
#include "netwin/context_menus.h"
#include "netwin/network_paint.h"
#include "netwin/pictures.h"
#include "netwin/view.h"
#include "netwin/window_state.h"
#include "shell/bill_of_materials.h"
#include "shell/main_window.h"
#include "shell/report_output.h"
#include "shell/shell_state.h"
#include "shell/tour_pane.h"
#include "shell/view_keys.h"
#include "solver/can_solve.h"
#include "solver/connectivity.h"
#include "platform/msgbox.h"
#include "platform/printer.h"
#include "platform/seams.h"
#include "platform/winpath.h"

#include <algorithm>
#include <climits>

PrintCommandRecord PrintCommand;

namespace {

constexpr const char* kBatchPictureText =
    "Graphical printouts cannot be saved using batch printing.  To save a graphical picture, display the "
    "parameter you wish to save and then press the 'Print Screen' button on the keyboard, or the Alt key and "
    "the 'Print Screen' button together.  The screen picture will then be placed the copy buffer where it can "
    "be pasted into a word processor or graphic program.";

PrintCommandSeams& seams_storage() {
    static PrintCommandSeams s;
    return s;
}

// Whole-network pictures in the order they print: (first mask bit, second mask bit, result kind).
struct PictureBit {
    int32_t first, second;
    int result_kind;
};
constexpr PictureBit kWholeNetworkPictures[] = {{0x1, 0, 0},    {0, 0x4, 13},     {0x4, 0, 1},    {0, 0x40, 2},
                                                {0x10, 0, 4},   {0x40, 0, 6},     {0x100, 0, 5},  {0x400, 0, 7},
                                                {0x8000, 0, 14}, {0x2000, 0, 10}, {0, 0x1, 11}};
// Tiled pictures in the order they print.
constexpr PictureBit kTiledPictures[] = {{0x8, 0, 1},    {0, 0x80, 2},     {0x20, 0, 4},     {0x80, 0, 6}, {0x200, 0, 5},
                                         {0x800, 0, 7},  {0x10000, 0, 14}, {0x4000, 0, 10}, {0, 0x2, 11}};
constexpr int32_t kFirstPictureBits = 0x1 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x200 | 0x400 | 0x800 |
                                      0x2000 | 0x4000 | 0x8000 | 0x10000;
constexpr int32_t kSecondPictureBits = 0x1 | 0x2 | 0x4 | 0x40 | 0x80;
constexpr int32_t kDescriptionBit = 0x1000;

bool pictures_chosen() {
    return (PrintCommand.FirstPictureMask & kFirstPictureBits) != 0 ||
           (PrintCommand.SecondPictureMask & kSecondPictureBits) != 0;
}

int default_network_options() {
    return run_input_dialog(nullptr, 123, kNetworkReportsDialog, {}) == 1 ? 1 : 0;
}
int default_branch_options() { return run_input_dialog(nullptr, 74, kBranchReportsDialog, {}) == 1 ? 1 : 0; }

std::string standard_report() { return plat::install_folder() + "REPORTS\\STANDARD.RPC"; }

// Every branch's report, the user's current branch stored first and current again afterwards.
void print_every_branch() {
    const int32_t current = Network.CurrentElement;
    if (current > 0) store_branch(current);
    NetworkElement* e = &Network.first;
    for (int i = 0; i < Network.ElementCount && e; ++i, e = e->next) {
        if (e->kind < 1 || e->kind > 2) continue;
        load_branch(e->number);
        print_report_file(standard_report(), &current_branch_head);
    }
    if (current > 0 && Network.CurrentElement != current) {
        Network.CurrentElement = 0;
        load_branch(current);
    }
}

// The solvability query over the network before its bill of materials: the walk that finds the
// branch holding the network's fluid state, from the current branch, which is loaded again after.
void query_solvable() {
    const int32_t current = Network.CurrentElement;
    if (current <= 0 || Network.ElementCount <= 0) return;
    store_branch(current);
    reset_solution_state(0, 0);
    int32_t counter = 1;
    can_solve(-3, &counter, 1, 0, 0, current);
    Network.CurrentElement = 0;
    load_branch(current);
}

void print_text_reports() {
    ReportSectionMasks& m = ReportOutput.masks;
    if (PrintCommand.FirstPictureMask & kDescriptionBit) {
        // The network's own description, printed through the current branch's description
        // texts: the branch is stored first and loaded again afterwards, texts and all.
        const int32_t current = Network.CurrentElement;
        if (current > 0) store_branch(current);
        if (Network.first.texts[1]) {
            copy_description_block(&BranchDescription, Network.first.texts[1]);
            BranchDescriptionTexts& t = BranchDescription;
            t.branch_name[sizeof t.branch_name - 1] = t.description[sizeof t.description - 1] = '\0';
            t.created_by[sizeof t.created_by - 1] = t.creation_date[sizeof t.creation_date - 1] = '\0';
            t.revised_by[sizeof t.revised_by - 1] = t.revision_date[sizeof t.revision_date - 1] = '\0';
        } else {
            BranchDescription = BranchDescriptionTexts{};
        }
        const ReportSectionMasks kept = m;
        m = ReportSectionMasks{0, 0, 0, 8};
        print_report_file(standard_report(), &current_branch_head);
        m = kept;
        if (current > 0) {
            Network.CurrentElement = 0;
            load_branch(current);
        }
    }
    if (m.misc & 0x30) {
        // The bill of materials is printed with its own sections alone: the branch sections
        // chosen follow for every branch below, not once more for the current one.
        const ReportSectionMasks kept = m;
        m = ReportSectionMasks{0, 0, 0, kept.misc & 0x30};
        query_solvable();
        print_standard_report((kept.misc & 0x10) ? 1 : 0, (kept.misc & 0x20) ? 1 : 0, 1);
        m = kept;
        m.misc &= ~0x30;
    }
    if (m.fluids | m.hardware | m.flow | m.misc) print_every_branch();
}

}  // namespace

PrintCommandSeams& print_command_seams() {
    PrintCommandSeams& s = seams_storage();
    if (!s.run_network_options) reset_print_command_seams();
    return s;
}

void reset_print_command_seams() {
    PrintCommandSeams& s = seams_storage();
    s.run_network_options = default_network_options;
    s.run_branch_options = default_branch_options;
}

namespace {

// The printable picture area of a page: 3/4 inch margins (M) on each axis, the horizontal extent
// reduced to 19/20, each at most the device's resolution; the origin M in from the paper's edge.
struct PictureArea {
    int full_x = 0;       // horizontal extent before the 19/20 reduction
    int extent_x = 0, extent_y = 0;
    int origin_x = 0, origin_y = 0;
    int margin_x = 0, margin_y = 0, off_x = 0, off_y = 0;
};

PictureArea picture_area(plat::DC& dc) {
    PictureArea a;
    const int dpi_x = std::max(1, dc.device_caps(plat::LOGPIXELSX)), dpi_y = std::max(1, dc.device_caps(plat::LOGPIXELSY));
    a.margin_x = dpi_x * 3 / 4;
    a.margin_y = dpi_y * 3 / 4;
    const int page_w = dc.device_caps(plat::PHYSICALWIDTH) > 0 ? dc.device_caps(plat::PHYSICALWIDTH) : dc.device_caps(plat::HORZRES);
    const int page_h = dc.device_caps(plat::PHYSICALHEIGHT) > 0 ? dc.device_caps(plat::PHYSICALHEIGHT) : dc.device_caps(plat::VERTRES);
    a.off_x = dc.device_caps(plat::PHYSICALOFFSETX);
    a.off_y = dc.device_caps(plat::PHYSICALOFFSETY);
    a.full_x = std::min(page_w - 2 * a.margin_x, dc.device_caps(plat::HORZRES));
    a.extent_x = std::min((page_w - 2 * a.margin_x) * 19 / 20, dc.device_caps(plat::HORZRES));
    a.extent_y = std::min(page_h - 2 * a.margin_y, dc.device_caps(plat::VERTRES));
    a.origin_x = a.off_x < a.margin_x ? a.margin_x - a.off_x : a.off_x;
    a.origin_y = a.off_y < a.margin_y ? a.margin_y - a.off_y : a.off_y;
    return a;
}

void set_view_scales(int zoom_x, int zoom_y) {
    ViewState.zoom_x = std::max(1, zoom_x);
    ViewState.zoom_y = std::max(1, zoom_y);
    ViewState.item_width = static_cast<int16_t>(std::max(1, ViewState.zoom_x * 50 / 500));
    ViewState.item_height = static_cast<int16_t>(std::max(1, ViewState.zoom_y * 45 / 500));
    ViewState.snap_x = static_cast<int16_t>(ViewState.zoom_x * 9 / 500);
    ViewState.snap_y = static_cast<int16_t>(ViewState.zoom_y * 8 / 500);
}

}  // namespace

void print_network_picture(plat::DC& dc, int result_kind) {
    const PictureArea a = picture_area(dc);
    // The title strip below the drawing takes 1/30 of the height.
    const int extent_x = a.extent_x, extent_y = a.extent_y * 29 / 30;
    if (extent_x <= 0 || extent_y <= 0) return;

    // The world box of every element (each 50 by 45).
    int min_x = INT_MAX, min_y = INT_MAX, max_x = INT_MIN, max_y = INT_MIN;
    NetworkElement* e = &Network.first;
    for (int i = 0; i < Network.ElementCount && e; ++i, e = e->next) {
        if (e->kind > 7) continue;
        min_x = std::min<int>(min_x, e->x);
        min_y = std::min<int>(min_y, e->y);
        max_x = std::max<int>(max_x, e->x + 50);
        max_y = std::max<int>(max_y, e->y + 45);
    }
    if (min_x == INT_MAX) min_x = min_y = 0, max_x = 50, max_y = 45;

    const ViewStateRecord kept_view = ViewState;
    const NetViewRecord kept_net_view = NetView;
    const int world_w = max_x - min_x + 100, world_h = max_y - min_y + 90;
    const int scale = std::max(1, std::min(extent_x * 500 / world_w, extent_y * 500 / world_h));
    ViewState.origin_x = static_cast<int16_t>(min_x - 50);
    ViewState.origin_y = static_cast<int16_t>(min_y - 45);
    set_view_scales(scale, scale);
    ViewState.result_code = result_kind;
    NetView.print_extent_x = extent_x;
    NetView.print_extent_y = extent_y;
    NetView.print_layout = 2;
    NetView.offset_x = a.origin_x;
    NetView.offset_y = a.origin_y;
    NetView.display_mode = result_kind == 13 ? 1 : kept_net_view.display_mode;

    dc.start_page();
    const plat::Rect area{0, 0, extent_x, extent_y};
    paint_network(dc, true, area, area);
    draw_title_block(1, 0, dc);
    dc.end_page();

    ViewState = kept_view;
    NetView = kept_net_view;
}

int print_tiled_pictures(plat::DC& dc, int result_kind) {
    const PictureArea a = picture_area(dc);
    const int extent_x = a.full_x, extent_y = a.extent_y * 29 / 30;
    if (extent_x <= 0 || extent_y <= 0) return 0;
    const ViewStateRecord kept_view = ViewState;
    const NetViewRecord kept_net_view = NetView;
    // One factor on both scales makes the grid step 1/16 of the page's width.
    const int zoom_x = extent_x * 500 / (16 * 50);
    const int zoom_y = kept_view.zoom_x > 0
                           ? static_cast<int>(static_cast<int64_t>(kept_view.zoom_y) * zoom_x / kept_view.zoom_x)
                           : zoom_x;
    set_view_scales(zoom_x, zoom_y);
    ViewState.result_code = result_kind;
    NetView.print_extent_x = extent_x;
    NetView.print_extent_y = extent_y;
    NetView.print_layout = 1;
    NetView.offset_x = a.margin_x - a.off_x;
    NetView.offset_y = a.margin_y - a.off_y;
    NetView.display_mode = kept_net_view.display_mode;

    NetWindow.SchematicsPrinted = 0;
    int pages = 0;
    for (;;) {
        const int before = NetWindow.SchematicsPrinted;
        dc.start_page();
        const plat::Rect area{0, 0, extent_x, extent_y};
        paint_network(dc, true, area, area);
        dc.end_page();
        ++pages;
        if (NetWindow.MorePages == 0) break;
        // A page on which not even one branch fits ends the pictures: every further page would
        // be the same empty page.
        if (NetWindow.SchematicsPrinted == before) break;
    }
    NetWindow.SchematicsPrinted = 0;
    NetWindow.MorePages = 0;
    ViewState = kept_view;
    NetView = kept_net_view;
    return pages;
}

void CmPrint() {
    if (Shell.BusyLevel > 1 || PrintCommand.Printing) return;
    PrintCommand.Printing = true;
    // The Getting Started pane makes room for nothing on paper: it is closed while the command
    // runs and opened again afterwards, however the command ends.
    const bool pane_was_shown = tour_pane_shown();
    if (pane_was_shown) {
        CmTourToggle();
        repaint_network(0, 0);
    }
    struct EndPrinting {
        bool reopen_pane;
        ~EndPrinting() {
            PrintCommand.Printing = false;
            if (reopen_pane && !tour_pane_shown()) {
                CmTourToggle();
                repaint_network(0, 0);
            }
        }
    } end_printing{pane_was_shown};
    PrintCommand.FirstPictureMask = PrintCommand.SecondPictureMask = 0;
    ReportOutput.masks = ReportSectionMasks{};
    DialogState.NetworkReportMask = DialogState.NetworkReport2Mask = 0;
    DialogState.FluidReportMask = DialogState.HardwareReportMask = DialogState.FlowReportMask = 0;
    DialogState.MiscReportMask = 0;

    const bool network_open = Network.ElementCount > 0;
    if (NetWindow.SelectedElement > 0 || !network_open) {
        bool network = false;
        if (network_open)
            network = plat::message_box(main_frame(),
                                        "Do you wish to see print options for the network instead of this specific branch?",
                                        "Question", plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDYES;
        if (!network) {
            print_command_seams().run_branch_options();
            return;
        }
    }

    if (!print_command_seams().run_network_options()) return;
    invalidate_network_area(true, 1);
    PrintCommand.FirstPictureMask = DialogState.NetworkReportMask;
    PrintCommand.SecondPictureMask = DialogState.NetworkReport2Mask;
    ReportOutput.masks = ReportSectionMasks{DialogState.FluidReportMask, DialogState.HardwareReportMask,
                                            DialogState.FlowReportMask, DialogState.MiscReportMask};
    const ReportSectionMasks& m = ReportOutput.masks;
    auto anything = [&] {
        return PrintCommand.FirstPictureMask != 0 || PrintCommand.SecondPictureMask != 0 ||
               (m.fluids | m.hardware | m.flow | m.misc) != 0;
    };
    if (!anything()) return;
    ReportOutput.page_counter = 0;
    ReportOutput.report_time = plat::now_local();
    // Every branch element learns its component count, which the printed pictures show.
    count_branch_components();

    const bool batch = ProgramSettings.print_mode == 1;
    if (batch || ProgramSettings.printer_port != 0) {
        if (pictures_chosen()) {
            plat::message_box(main_frame(), kBatchPictureText, "Error", plat::MB_OK | plat::MB_ICONSTOP);
            PrintCommand.FirstPictureMask &= ~kFirstPictureBits;
            PrintCommand.SecondPictureMask &= ~kSecondPictureBits;
        }
        if (!anything()) {
            invalidate_network_area(true, 1);
            return;
        }
        print_text_reports();
        invalidate_network_area(true, 1);
        return;
    }

    plat::PrintDialogRequest request;
    request.allow_selection = false;
    request.allow_page_range = false;
    request.allow_print_to_file = false;
    const auto choice = plat::print_dialog(main_frame(), request);
    if (!choice) return;
    const int kept_busy = Shell.BusyLevel;
    Shell.BusyLevel = std::max(Shell.BusyLevel, 5);
    auto dc = plat::create_printer_dc(choice->setup);
    if (!dc || dc->start_doc("Pellavin") <= 0) {
        Shell.BusyLevel = kept_busy;
        plat::message_box(main_frame(), "The printer will not respond.", "Error", plat::MB_OK | plat::MB_ICONSTOP);
        return;
    }
    auto chosen = [](const PictureBit& p) {
        return (p.first && (PrintCommand.FirstPictureMask & p.first)) || (p.second && (PrintCommand.SecondPictureMask & p.second));
    };
    for (const PictureBit& p : kWholeNetworkPictures)
        if (chosen(p)) print_network_picture(*dc, p.result_kind);
    for (const PictureBit& p : kTiledPictures)
        if (chosen(p)) print_tiled_pictures(*dc, p.result_kind);
    select_printer_font(*dc);
    print_text_reports();
    end_started_printer_page();
    dc->end_doc();
    reset_print_page_state();
    Shell.BusyLevel = kept_busy;
    invalidate_network_area(true, 1);
}

void CmPrintWorkspace(int pages) {
    if (Shell.BusyLevel > 1 || PrintCommand.Printing || pages < 1 || Shell.Painting || Shell.Repainting) return;
    auto dc = plat::create_printer_dc(plat::print_setup());
    if (!dc || dc->start_doc("Pellavin") <= 0) return;
    PrintCommand.Printing = true;
    const int kept_busy = Shell.BusyLevel;
    Shell.BusyLevel = std::max(Shell.BusyLevel, 5);
    const ViewStateRecord kept_view = ViewState;
    const NetViewRecord kept_net_view = NetView;
    const int width = std::max(1, dc->device_caps(plat::HORZRES) * 19 / 20 - 1);
    const int height = std::max(1, dc->device_caps(plat::VERTRES) - 1);
    const int client_w = std::max(1, kept_view.client_width), client_h = std::max(1, kept_view.client_height);
    for (int page = 0; page < pages; ++page) {
        const ViewStateRecord shown = ViewState;
        ViewState.zoom_x = std::max(1, static_cast<int>(static_cast<int64_t>(shown.zoom_x) * width / client_w));
        ViewState.zoom_y = std::max(1, static_cast<int>(static_cast<int64_t>(shown.zoom_y) * height / client_h));
        ViewState.item_width = static_cast<int16_t>(std::max(1, ViewState.zoom_x * 50 / 500));
        ViewState.item_height = static_cast<int16_t>(std::max(1, ViewState.zoom_y * 45 / 500));
        ViewState.snap_x = static_cast<int16_t>(ViewState.zoom_x * 9 / 500);
        ViewState.snap_y = static_cast<int16_t>(ViewState.zoom_y * 8 / 500);
        NetView.print_extent_x = width;
        NetView.print_extent_y = height;
        NetView.print_layout = 2;
        NetView.offset_x = NetView.offset_y = 0;
        dc->start_page();
        const plat::Rect area{0, 0, width, height};
        paint_network(*dc, true, area, area);
        dc->end_page();
        ViewState = shown;
        NetView = kept_net_view;
        if (page + 1 < pages) page_view(2);
    }
    dc->end_doc();
    ViewState = kept_view;
    NetView = kept_net_view;
    Shell.BusyLevel = kept_busy;
    PrintCommand.Printing = false;
    invalidate_network_area(true, 1);
}

void install_print_command() {
    context_menu_seams().print_workspace = [](int pages) { CmPrintWorkspace(pages); };
}
