// The data dialog: construction, set-up, the command table of its value and unit buttons, the
// refresh of its buttons, and the creator protocol of the dialog stack.
#include "dialogs/input_dialog.h"

#include "dialogs/component_selection.h"
#include "dialogs/dialog_seams.h"
#include "dialogs/input_commands.h"
#include "dialogs/status_dialog.h"
#include "fluids/param_names.h"
#include "fluids/param_units.h"
#include "fluids/units.h"
#include "fluids/value_format.h"
#include "model/branch.h"
#include "model/ext_file_name.h"
#include "model/params.h"
#include "model/seams.h"

#include "platform/gdi_types.h"
#include "platform/winui_dialog.h"

#include <cstdio>
#include <cstring>
#include <string>

// Runs one data dialog from the push of its level on the dialog stack to the pop. The set-up event
// fits the frame to the network window and fills in the texts, and button ids are then sorted by
// range into value entry, unit choice and the remaining commands. Each refresh asks anew which
// record the selection stands for and rewrites the buttons from it. The level must be pushed
// before the dialog object is made, because construction, refresh and destruction all look up the
// dialog's kind and parameter ids there. The control pointers kept here are valid only while the
// dialog that set them exists.
DialogControlsRecord DialogControls;

namespace {

// The component at 1-based position n of the current branch; the current-branch record when
// the branch has no such component.
BRANCH* component_at(int n) {
    // Kind 10 marks the branch head that closes the list, so the walk stops there as well as at
    // null. Callers always get a usable record: n = 0 or a position past the end yields the
    // current-branch record.
    if (current_branch_head.kind != 10 || n < 1) return &current_record;
    BRANCH* rec = current_branch_head.next;
    // Position 1 is the record after the head; n = 3 moves on twice.
    for (int i = 1; i < n && rec && rec != &current_branch_head && rec->kind != 10; ++i) rec = rec->next;
    if (!rec || rec == &current_branch_head || rec->kind == 10) return &current_record;
    return rec;
}

// An empty result, which comes only from CLIQUID with code 3, makes SetupWindow keep the caption
// the dialog already has.
std::string caption_for_fluid() {
    std::string name = get_ext_file_name_part(&current_record, 1);
    const int code = get_param_int(&current_record, 114);
    const int end = DialogState.FluidStateEnd;
    const std::string suffix = end == 1 ? "-Inlet" : end == 2 ? "-Outlet" : "";
    if (name == "WATER") return "Water" + suffix;
    const std::string display = get_setting_text(&current_record, 218);
    // The bracketed liquid caption leaves out the inlet or outlet suffix that water and the gases
    // carry.
    if (name != "CLIQUID" && code == 3) return "Lqd [" + display + "]";
    if (name != "CUSTOMGAS" && code != 3) return "Gas [" + display + "]" + suffix;
    if (name == "CUSTOMGAS") return "Ideal Gas" + suffix;
    return std::string();
}

}  // namespace

// Collects the geometry, lets scale_dialog_to_window change it in place, then applies the result.
// Without a network window the dialog keeps its size and place.
void scale_to_network_window(plat::Dialog& dialog) {
    plat::Window* network = dialog_seams().network_window();
    if (!network) return;
    ScaleContext ctx;
    const plat::Rect client = network->client_rect();
    ctx.client_left = network->client_to_screen(plat::Point{0, 0}).x;
    ctx.client_width = client.width();
    ctx.tour_pane_shown = dialog_seams().tour_pane_shown();
    // The main window's rows: a data dialog stays inside it.
    const plat::Window* top = network;
    while (top->parent()) top = top->parent();
    const plat::Rect main_rect = top->window_rect();
    ctx.area_top = main_rect.top;
    ctx.area_bottom = main_rect.bottom;
    DialogGeometry g;
    const plat::Rect frame = dialog.window_rect();
    const plat::Rect placed = dialog.rect();
    g.left = frame.left;
    g.top = frame.top;
    g.width = frame.width();
    g.height = frame.height();
    // Controls in the dialog's client coordinates, the origin at 0,0.
    std::vector<plat::Control*> controls = dialog.controls();
    std::vector<ControlGeometry> boxes(controls.size());
    for (size_t i = 0; i < controls.size(); ++i) {
        const plat::Rect r = controls[i]->rect();
        boxes[i] = ControlGeometry{r.left, r.top, r.right, r.bottom};
    }
    scale_dialog_to_window(ctx, g, boxes.data(), static_cast<int>(boxes.size()), 0, 0);
    // At a scale of 1200 or more the controls stay where they are; the frame below is moved in
    // either case.
    if (DialogScale < 1200)
        for (size_t i = 0; i < controls.size(); ++i)
            controls[i]->move(plat::Rect{boxes[i].left, boxes[i].top, boxes[i].right, boxes[i].bottom});
    // The frame keeps its offset to the placed rectangle; only its size and left edge change.
    const int dx = g.left - frame.left;
    const int dw = g.width - frame.width(), dh = g.height - frame.height();
    const int dy = g.top - frame.top;
    // The scaling works on the window rectangle, while move takes the placed one, so only
    // differences are carried over. With frame left 100, placed left 20 and a scaled left of 130,
    // dx is 30 and the new left is 50; the right edge takes the shift plus the change in width.
    dialog.move(plat::Rect{placed.left + dx, placed.top + dy, placed.right + dx + dw, placed.bottom + dy + dh});
}

InputDialog::InputDialog(plat::Window* parent, int resource)
    : dialog_(std::make_unique<plat::Dialog>(resource, parent)) {
    // Work of a higher busy level finishes first; the level is not restored here.
    if (model_seams().begin_busy) model_seams().begin_busy(0);
    // Remembered for the object's whole life, so a dialog opened on top of this one does not
    // change which level it reads. A negative value means no level was pushed.
    level_ = DialogStack.depth;
    // The handler captures this object's address, so the object must stay in place while the
    // dialog can send events.
    dialog_->set_handler([this](plat::Window&, const plat::Event& e) { return handle(e); });
    if (level_ < 0) return;
    cancel_flag = false;
    switch (DialogStack.kind[level_]) {
    case kHardwareDialog:
        DialogControls.hardware_list = dialog_->find_control(101);
        break;
    case kWallThicknessDialog:
        DialogControls.size_list = dialog_->find_control(4204);
        break;
    case kBranchReportsDialog:
    case kNetworkBranchReportsDialog:
        // Branch reports use slots 1 to 15 and network reports 16 to 38 of the same array, so
        // neither kind overwrites the other's pointers.
        for (int slot = 1; slot <= 15; ++slot) DialogControls.report_boxes[slot] = dialog_->find_control(kReportBoxIds[slot]);
        break;
    case kNetworkReportsDialog:
        for (int slot = 16; slot <= 38; ++slot)
            DialogControls.report_boxes[slot] = dialog_->find_control(kReportBoxIds[slot]);
        break;
    default:
        break;
    }
}

// Clears what the constructor stored for the same kind, so later code finds null instead of a
// destroyed control. It needs the level still on the stack, so it has to run before the pop.
InputDialog::~InputDialog() {
    if (level_ < 0) return;
    switch (DialogStack.kind[level_]) {
    case kHardwareDialog: DialogControls.hardware_list = nullptr; break;
    case kWallThicknessDialog: DialogControls.size_list = nullptr; break;
    case kBranchReportsDialog:
    case kNetworkBranchReportsDialog:
        for (int slot = 1; slot <= 15; ++slot) DialogControls.report_boxes[slot] = nullptr;
        break;
    case kNetworkReportsDialog:
        for (int slot = 16; slot <= 38; ++slot) DialogControls.report_boxes[slot] = nullptr;
        break;
    default: break;
    }
}

plat::Dialog& InputDialog::window() { return *dialog_; }

int InputDialog::Execute() { return dialog_->run_modal() == plat::IDOK ? 1 : 2; }

// The node dialogs are drawn with the inlet's row names; at an outlet end each row is named by the
// outlet value it holds.
void InputDialog::label_outlet_rows() {
    // A list that starts with parameter 38 marks the outlet end; any other list keeps the drawn
    // labels.
    const std::vector<int> ids = dialog_level_ids(level_);
    if (ids.empty() || ids.front() != 38) return;
    std::vector<plat::Control*> labels;
    for (plat::Control* c : dialog_->controls())
        if (c->kind() == plat::ControlKind::Static && !c->text().empty() && c->text().back() == ':') labels.push_back(c);
    // Labels and parameters are paired purely by order, so with unequal counts nothing is renamed
    // rather than naming rows wrongly.
    if (labels.size() != ids.size()) return;
    for (size_t k = 0; k < ids.size(); ++k) labels[k]->set_text(param_name(ids[k]) + ":");
}

void InputDialog::SetupWindow() {
    scale_to_network_window(*dialog_);
    if (level_ < 0) return;
    std::string caption;
    switch (DialogStack.kind[level_]) {
    case kFluidDialog:
        caption = caption_for_fluid();
        break;
    case kFlowDialog:
        caption = "Flow Rate/Pressure Drop - " + format_param_value(calc_record, 113);
        break;
    case kNodeDialog:
        caption = "Node Flow Rate/Temperature/Pressure";
        label_outlet_rows();
        break;
    default:
        if (DialogState.ComponentEditMode == 2) caption = "Details";
        break;
    }
    if (!caption.empty()) dialog_->set_text(caption);
    dialog_->set_background(plat::rgb(kDialogColourRed, kDialogColourGreen, kDialogColourBlue));
    // The hardware list shows the branch's components with their totals from the start.
    if (DialogStack.kind[level_] == kHardwareDialog) update_hardware_totals();
    ShowValues();
}

BRANCH* InputDialog::ShownRecord() const {
    if (level_ < 0) return &current_record;
    const int32_t kind = DialogStack.kind[level_];
    if (kind == kHardwareDialog) {
        plat::Control* list = DialogControls.hardware_list;
        const int row = list ? list->selection() : -1;
        // List rows count from 0 and components from 1. Without a list or a selected row the
        // values of the branch itself are shown.
        return row >= 0 ? component_at(row + 1) : &current_record;
    }
    if (kind == kHardwareOptionsDialog || kind == kComponentDetailsDialog)
        return component_at(input_command_seams().component_tab() + 1);
    const SelectedElementInfo e = dialog_seams().selected_element();
    const int side = e.hit_side;
    // Sides 3 to 7 stand for components 1 to 5.
    if (side >= 3 && side <= 7) return component_at(side - 2);
    if ((side == 1 || side == 2) && e.number != 0 && e.kind > 2) return component_at(side);
    if (side == 8) return component_at(1);
    return &current_record;
}

void InputDialog::ShowValues() {
    if (level_ < 0) return;
    // A refresh never runs inside a paint of the network window: it is left to the paint's end.
    if (dialog_seams().network_painting()) {
        // refresh_pending_dialog picks this flag up and repeats the refresh.
        DialogState.RefreshPending = 1;
        return;
    }
    DialogState.RefreshPending = 0;
    DialogState.RefreshInProgress = 1;
    const BRANCH* rec = ShownRecord();
    for (int k = 0; k < kDialogSlots; ++k) {
        const int p = DialogStack.param_ids[level_][k];
        // The id list ends at the first -1; slots behind it are not touched.
        if (p == -1) break;
        if (p != 232) {
            if (plat::Control* button = dialog_->find_control(kFirstValueButton + k)) {
                std::string text;
                // The bound keeps ids without a status entry from reading past the array; they
                // count as not given and show only in the all-values view.
                const bool given = p < kStatusCount && rec->status[p] == kStatusGiven;
                if (DialogState.ShowAllValues == 1 || given) {
                    if ((rec->kind == 1200 || rec->kind == 9996) && (p == 80 || p == 81 || p == 83 || p == 95))
                        text = "PUMP";
                    else
                        text = format_param_value(*rec, p);
                }
                // An empty text is written too, which blanks calculated values when the view
                // changes to inputs only.
                button->put_text(text);
            }
        }
        // Parameters of category 999, and ids from 200 up, leave their unit button as it is.
        if (p >= 0 && p < 200 && p < kParameterUnitCount && ParameterUnits[p].category != 999)
            if (plat::Control* unit = dialog_->find_control(kFirstUnitButton + k))
                unit->put_text(parameter_unit_name(p, ParameterUnits[p].display_row));
    }
    // The caption names the other view, not the one now shown.
    if (plat::Control* b = dialog_->find_control(kInputsOnlyButton))
        b->put_text(DialogState.ShowAllValues == 1 ? "&Inputs Only" : "&All Values");
    update_command_buttons();
    DialogState.RefreshInProgress = 0;
    dialog_seams().invalidate_network_area(0, 0);
}

void InputDialog::CloseWindow(int result) {
    // While the utility runs the request is dropped, not postponed, and the dialog stays open.
    if (dialog_seams().utility_running()) return;
    dialog_->end(result);
}

bool InputDialog::handle(const plat::Event& e) {
    using plat::EventKind;
    switch (e.kind) {
    case EventKind::Init:
        SetupWindow();
        return false;
    case EventKind::Close:
        return true;   // the frame's close box does nothing: a data dialog closes by its buttons
    case EventKind::CanClose:
        // For this event true means the dialog must stay open, hence the negated CanClose below.
        if (dialog_seams().utility_running()) return true;
        return !CanClose();
    case EventKind::User:
        if (e.a == kFocusFieldMessage) {
            if (plat::Control* c = dialog_->find_control(static_cast<int>(e.b))) c->set_focus();
            return true;
        }
        return false;
    case EventKind::Command:
        break;
    default:
        return false;
    }
    const int id = e.id;
    if (id >= kFirstValueButton && id < kFirstValueButton + kDialogSlots) {
        if (level_ < 0) return true;
        const int k = id - kFirstValueButton;
        // Checks every slot up to the pressed one, since entries behind the first -1 do not belong
        // to the dialog. With ids 38, 40, -1 a press on the fourth button is swallowed.
        for (int j = 0; j <= k; ++j)
            if (DialogStack.param_ids[level_][j] == -1) return true;   // behind the list's end
        EnterValue(DialogStack.param_ids[level_][k]);
        return true;
    }
    if (id >= kFirstUnitButton && id < kFirstUnitButton + kDialogSlots) {
        // Unit rows are passed counting from 1, unlike the value slots.
        ChooseUnit(id - kFirstUnitButton + 1);
        return true;
    }
    return dispatch_command(id, e.notify);
}

// Call this once the paint has ended: during a paint ShowValues would only set the flag again, and
// the last step here would clear it and lose the refresh.
void refresh_pending_dialog() {
    if (!DialogState.RefreshPending) return;
    if (InputDialog* d = innermost_dialog()) d->ShowValues();
    DialogState.RefreshPending = 0;
}

// Returns 1 for OK and 2 for everything else, including a refused level and a dialog that could
// not be made.
int run_input_dialog(plat::Window* parent, int resource, int32_t kind, const std::vector<int>& ids) {
    if (!push_dialog_level(kind, ids)) return 2;
    if (!parent) parent = dialog_seams().network_window();
    int result = 2;
    try {
        InputDialog dialog(parent, resource);
        // Entered only after construction has succeeded, so the stack does not receive a pointer
        // to a half-built dialog.
        DialogStack.dialog[DialogStack.depth] = &dialog;
        result = dialog.Execute();
    } catch (const plat::ResourceError& error) {
        // A dialog that cannot be made is a cancelled one; the level goes as it came.
        std::fprintf(stderr, "data dialog %d: %s\n", resource, error.what());
        result = 2;
    }
    // The dialog object is already destroyed here, as its scope is the try block, so its
    // destructor could still read the level. The pop also follows a failed construction and keeps
    // pushes and pops paired.
    pop_dialog_level();
    return result;
}
