// The progress dialog and its window: resource 63 made modeless through the window layer, with
// the placeholder hidden and the gauge (control 101) in its place showing the percentage.
#include <cstdio>
#include <memory>

#include "dialogs/status_dialog.h"
#include "platform/app.h"
#include "platform/rcscript.h"
#include "platform/winui_dialog.h"

namespace rc_scripts {
const char* solution_status();
}

struct TStatusDlg::Window {
    std::unique_ptr<plat::Dialog> dialog;
};

namespace {
// Registers the dialog's script the first time it is needed. A script that can't be registered
// gives false, and Create then goes on without a window.
bool ensure_resources() {
    if (plat::resources().dialog(kStatusDialogResource)) return true;
    try {
        plat::register_resource_script(rc_scripts::solution_status(), "solution_status.rc");
    } catch (const plat::ResourceError&) {
        return false;
    }
    return plat::resources().dialog(kStatusDialogResource) != nullptr;
}
}  // namespace

TStatusDlg::TStatusDlg(void* parent) : parent_(parent) {}
TStatusDlg::~TStatusDlg() { Destroy(); }

void TStatusDlg::SetupWindow() {
    // Resource 63 is 207 x 64 dialog units; the desktop of the headless layer is 1024 x 768.
    width = 207 * 3 / 2;
    height = 64 * 2;
    x = (1024 - width) / 2;
    y = (768 - height) / 2;
    gauge_ = 0;
}

// Limits the value to 0 to 100 and repaints only when it changes. Messages are pumped on each
// call, even for an unchanged value, so that windows keep responding during a long solution.
void TStatusDlg::SetProgress(int percent) {
    const int v = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    if (v != gauge_) {
        gauge_ = v;
        ++repaints_;
        RefreshWindow();
        if (dialog_view_seams().show_gauge) dialog_view_seams().show_gauge(v);
    }
    pump_waiting_messages(0);
}

std::string TStatusDlg::GaugeText() const {
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", gauge_);
    return text;
}

// Does nothing when a window exists, when no application runs or when the resource can't be had.
// The gauge value is still kept in those cases, and ShownText answers from it.
void TStatusDlg::Create() {
    if (window_ || !plat::application_exists() || !ensure_resources()) return;
    try {
        auto w = std::make_unique<Window>();
        w->dialog = std::make_unique<plat::Dialog>(kStatusDialogResource, nullptr);
        plat::Dialog& d = *w->dialog;
        // The placeholder is hidden but still supplies the rectangle for the gauge.
        d.show_item(207, false);
        const plat::ControlTemplate* placeholder = d.dialog_template().control(207);
        plat::ControlTemplate gauge;
        gauge.kind = plat::ControlKind::Static;
        gauge.class_name = "Static";
        gauge.id = 101;
        gauge.style = plat::SS_CENTER | plat::SS_SUNKEN | plat::WS_CHILD | plat::WS_VISIBLE;
        if (placeholder) {
            gauge.x = placeholder->x;
            gauge.y = placeholder->y;
            gauge.cx = placeholder->cx;
            gauge.cy = placeholder->cy;
        }
        gauge.text = GaugeText();
        d.add_control(gauge);
        d.open_modeless();
        // Ownership passes to the raw pointer only after the dialog has opened. If an earlier step
        // throws, the unique_ptr deletes the half-built window and the progress dialog carries on
        // without one.
        window_ = w.release();
    } catch (const plat::ResourceError&) {
        window_ = nullptr;
    }
}

void TStatusDlg::Destroy() {
    if (!window_) return;
    // An open window is ended before its object is deleted. Destroy can be called repeatedly, as
    // the pointer is cleared afterwards.
    if (window_->dialog && window_->dialog->is_open()) window_->dialog->end(plat::IDCANCEL);
    delete window_;
    window_ = nullptr;
}

bool TStatusDlg::HasWindow() const { return window_ != nullptr; }

std::string TStatusDlg::ShownText() const {
    if (window_ && window_->dialog) return window_->dialog->item_text(101);
    return GaugeText();
}

void TStatusDlg::RefreshWindow() {
    if (window_ && window_->dialog) window_->dialog->set_item_text(101, GaugeText());
}

// The first call with a percentage of 0 or more creates the dialog and shows 0 before the value
// itself. A negative one closes it, and does no harm when none is open.
void show_solution_status(void* parent, int percent) {
    if (percent < 0) {
        close_solution_status();
        return;
    }
    if (!SolutionStatus.dialog) {
        SolutionStatus.dialog = new TStatusDlg(parent);
        SolutionStatus.dialog->SetupWindow();
        SolutionStatus.dialog->Create();
        SolutionStatus.progress = 0;
        SolutionStatus.dialog->SetProgress(0);
    }
    // Recorded before the gauge moves, because SetProgress pumps messages and code run from there
    // may ask for the progress. The value is kept as given, while the gauge limits its own to 100.
    SolutionStatus.progress = percent;
    SolutionStatus.dialog->SetProgress(percent);
}

void close_solution_status() {
    // The shared record is cleared before the delete, so code that runs while the window closes
    // finds no dialog and a progress of -1.
    TStatusDlg* d = SolutionStatus.dialog;
    SolutionStatus.dialog = nullptr;
    SolutionStatus.progress = -1;
    delete d;
}
