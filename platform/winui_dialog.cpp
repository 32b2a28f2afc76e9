// Dialogs from templates: building the controls in dialog units of the dialog font, stacking
// them as Windows does, modal and modeless runs, deferred ends, and the test script.
#include "platform/winui_dialog.h"
#include "platform/rcscript.h"
#include "platform/text_input.h"
#include "platform/fonts.h"
#include "platform/textcodec.h"
#include "platform/winui_app.h"
#include "platform/winui_private.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>

#include <cstdio>

namespace plat {
namespace {

// The innermost live DialogScript, or null when none exists. Constructing a script puts it here
// and destroying it restores the one before; both dialog runs consult it through dialog_script().
DialogScript* g_script = nullptr;

// The Qt side of a Dialog. It turns Qt's own ways of closing a dialog into events for the owner
// and closes nothing itself, so the window goes away only when Dialog::end() hides it or calls
// done().
class DialogWidget : public QDialog {
public:
    using QDialog::QDialog;
    // Null until build() sets it and again once ~Dialog has begun to let the widget go; each
    // handler here tests it before sending.
    Dialog* owner = nullptr;

protected:
    // Escape and the close box ask the dialog to cancel, as IDCANCEL from a button would.
    void reject() override {
        // QDialog::reject() is not called: the dialog stays up unless the command leads to end(),
        // which default_event() does for IDCANCEL.
        if (owner) owner->send(Event::command(IDCANCEL, BN_CLICKED));
    }
    void closeEvent(QCloseEvent* ce) override {
        // Ignoring the event keeps Qt from hiding the window behind the dialog's back while open
        // is still true.
        ce->ignore();
        if (!owner) return;
        Event e;
        e.kind = EventKind::Close;
        owner->send(e);
    }
    void keyPressEvent(QKeyEvent* ke) override {
        // Enter presses the default button (Windows' IDOK when there is none).
        if (owner && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)) {
            // Zero means no default button. Returning without the base class keeps QDialog from
            // pressing a button of its own choice as well.
            int def = owner->default_button();
            if (def) owner->press(def);
            else owner->send(Event::command(IDOK, BN_CLICKED));
            return;
        }
        // Escape takes this path too: QDialog answers it by calling reject(), overridden above.
        QDialog::keyPressEvent(ke);
    }
};

// The Window base is constructed before there is a widget, so this holds only the parent; build()
// attaches the widget once the template is known.
std::unique_ptr<Window::Impl> dialog_impl(Window* owner) {
    auto d = std::make_unique<Window::Impl>();
    d->parent = owner;
    return d;
}

// Throws rather than returning null. The constructors call it before build(), so an unknown id or
// name fails before any widget is made.
const DialogTemplate& find_template(int id) {
    const DialogTemplate* t = resources().dialog(id);
    if (!t) throw ResourceError("no dialog resource " + std::to_string(id));
    return *t;
}
const DialogTemplate& find_template(std::string_view name) {
    const DialogTemplate* t = resources().dialog(name);
    if (!t) throw ResourceError("no dialog resource " + std::string(name));
    return *t;
}

}  // namespace

struct Dialog::DlgImpl {
    // A copy, not a reference: add_control() appends to it without touching the registered
    // resource.
    DialogTemplate templ;
    DialogWidget* widget = nullptr;
    // Owned, in template order. Lookups, radio groups, tab order and the first focus all follow
    // this order.
    std::vector<std::unique_ptr<Control>> controls;
    DialogBaseUnits base;
    bool open = false;
    bool modal = false;
    // True only while exec() runs its loop; end() reads it to choose between done() and hide().
    bool in_exec = false;
    // Stays IDCANCEL until end() takes effect, so a dialog that never ends properly reads as
    // cancelled.
    int result = IDCANCEL;
    std::vector<DialogField> fields;
    // A child of the dialog widget, which deletes it; null until the status line is first shown.
    QLabel* status = nullptr;
    std::string status_text;
};

Dialog::Dialog(int resource_id, Window* owner, EventHandler handler)
    : Window(dialog_impl(owner)), g_(std::make_unique<DlgImpl>()) {
    // The handler goes in before build(), because build() already sends the dialog MeasureItem
    // events.
    set_handler(std::move(handler));
    build(find_template(resource_id), owner);
}

Dialog::Dialog(std::string_view resource_name, Window* owner, EventHandler handler)
    : Window(dialog_impl(owner)), g_(std::make_unique<DlgImpl>()) {
    set_handler(std::move(handler));
    build(find_template(resource_name), owner);
}

Dialog::~Dialog() {
    // The controls hear of their end before they go, as they do on Windows.
    for (auto& c : g_->controls)
        if (c) c->destroy();
    // The control objects go while the dialog's widget still exists; only then is the widget cut
    // off from its owner and released.
    g_->controls.clear();
    if (impl()->widget) g_->widget->owner = nullptr;
    detail::release_widget(*this);
}

// Makes the widget and its controls from the template, without showing them. The order matters:
// the font gives the base units, these give every rectangle, and events go out only when all the
// controls exist.
void Dialog::build(const DialogTemplate& t, Window* owner) {
    g_->templ = t;
    QWidget* ow = owner ? owner->impl()->widget : nullptr;
    auto* w = new DialogWidget(ow ? ow->window() : nullptr);
    w->owner = this;
    g_->widget = w;
    detail::attach_widget(*this, w);
    w->setWindowTitle(latin1_to_qstring(t.caption));
    // Lowered for the comparisons below only; apply_font gets the name as written. The cast to
    // unsigned char is needed because tolower is undefined for negative values.
    std::string face = t.font_face;
    for (char& c : face) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The system font is a bold face with a 16-pixel cell whatever size the template names; three
    // of those pixels are leading, so its letters are those of a 10-point face, not a 12-point one
    // (at 12 points "Incompressible" no longer fits the fluid-type box it was laid out for).
    const bool system_font = face == "system";
    if (system_font) detail::apply_font(w, t.font_face, 10, true, false);
    else detail::apply_font(w, t.font_face, t.font_size, t.font_weight >= 600, t.font_italic);
    // Base units from the dialog font, as Windows measures them.
    QFontMetrics fm(w->font());
    // The sum covers 52 letters, so dividing by 26 gives twice the average, and adding 1 before
    // halving rounds it. A width of 312 gives 12, then 13 / 2 = 6; a width of 338 gives 13, then
    // 14 / 2 = 7.
    int avg = fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    g_->base.x = (avg / 26 + 1) / 2;
    g_->base.y = fm.height();
    // The classic dialog face and the system font are bitmap fonts whose cells the stand-in face
    // does not reproduce: their known base units keep the templates' layout.
    if (face == "ms sans serif" && t.font_size == 8 && screen_dpi() == 96) g_->base = DialogBaseUnits{6, 13};
    if (system_font && screen_dpi() == 96) g_->base = DialogBaseUnits{8, 16};
    // A horizontal unit is a quarter of base.x and a vertical one an eighth of base.y: a template
    // 220 units wide with base 6 is 330 pixels wide. This is the client size, without the frame.
    Rect client = dialog_units_to_pixels(0, 0, t.cx, t.cy, g_->base);
    w->setFixedSize(client.width(), client.height());
    // The frame follows the template's style: a caption with or without the close box, or none.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    // WS_CAPTION is made of two bits, one of them WS_BORDER, so the whole mask is compared; a
    // plain border alone must not bring a title bar.
    if ((t.style & WS_CAPTION) == WS_CAPTION) {
        flags |= Qt::WindowTitleHint;
        if (t.style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    } else {
        flags |= Qt::FramelessWindowHint;
    }
    w->setWindowFlags(flags);
    // Placed in dialog units from the owner's client area, or centred when the template asks.
    Rect at = dialog_units_to_pixels(t.x, t.y, 0, 0, g_->base);
    // Without an owner a 1024 by 768 area at the origin stands for the screen: its centre x is
    // 511, so a client 330 wide starts at 511 - 165 = 346. The frame's own size is not counted.
    if (t.style & DS_CENTER) {
        QRect area = ow ? ow->window()->frameGeometry() : QRect(0, 0, 1024, 768);
        w->move(area.center().x() - client.width() / 2, area.center().y() - client.height() / 2);
    } else if (ow) {
        QPoint p = ow->mapToGlobal(QPoint(at.left, at.top));
        w->move(p);
    } else {
        w->move(at.left, at.top);
    }
    // Controls before the first WS_GROUP share group 0, and each WS_GROUP starts the next number.
    // Styles of none, group, none, group give 0, 1, 1, 2.
    int group = 0;
    for (const auto& ct : t.controls) {
        if (ct.style & WS_GROUP) ++group;
        Rect px = dialog_units_to_pixels(ct.x, ct.y, ct.cx, ct.cy, g_->base);
        auto c = std::make_unique<Control>(*this, ct, px);
        detail::set_radio_group(*c, group);
        g_->controls.push_back(std::move(c));
    }
    // Windows keeps the first control of the template on top.
    for (auto it = g_->controls.rbegin(); it != g_->controls.rend(); ++it) (*it)->bring_to_top();
    // Chains neighbouring pairs so that Tab follows the template order; a pair in which either
    // control has no widget is skipped.
    for (size_t i = 1; i < g_->controls.size(); ++i) {
        QWidget* a = g_->controls[i - 1]->impl()->widget;
        QWidget* b = g_->controls[i]->impl()->widget;
        if (a && b) QWidget::setTabOrder(a, b);
    }
    // A static text's mnemonic moves the focus to the control after it, as on Windows.
    for (size_t i = 0; i + 1 < g_->controls.size(); ++i) {
        // SS_NOPREFIX makes an ampersand plain text, so such a label has no mnemonic and gets no
        // buddy.
        Control& c = *g_->controls[i];
        if (c.kind() == ControlKind::Static && !(c.style() & SS_NOPREFIX))
            if (auto* label = qobject_cast<QLabel*>(c.impl()->widget))
                label->setBuddy(g_->controls[i + 1]->impl()->widget);
    }
    // Sent in a loop of its own, after all the controls are built, so that whoever handles Create
    // can already look up any other control.
    for (auto& c : g_->controls) {
        Event e;
        e.kind = EventKind::Create;
        e.id = c->id();
        detail::dispatch(*c, e);
    }
    // Owner-drawn lists ask their dialog for the size of their items.
    for (auto& c : g_->controls) {
        if (!c->owner_drawn_items()) continue;
        // The answer packs two sizes: item height in the high 16 bits, column width in the low 16.
        // 0x00100050 means 16 high and 80 wide. An unhandled event or a zero answer leaves the
        // control's sizes alone.
        long size = 0;
        Event e;
        e.kind = EventKind::MeasureItem;
        e.id = c->id();
        e.source = c.get();
        e.answer = &size;
        if (detail::dispatch(*this, e) && size > 0) {
            c->set_item_height(static_cast<int>(size >> 16));
            c->set_column_width(static_cast<int>(size & 0xFFFF));
        }
    }
}

namespace {

// After init the first control with a tab stop takes the focus, unless init placed it.
void focus_first(std::vector<std::unique_ptr<Control>>& controls) {
    // Any control that already has the focus settles it, even one without a tab stop.
    for (auto& c : controls)
        if (c->has_focus()) return;
    for (auto& c : controls)
        if ((c->style() & WS_TABSTOP) && !c->is_destroyed() && c->is_visible() && c->is_enabled()) {
            c->set_focus();
            return;
        }
}

// Marks the dialog open, with IDCANCEL as its answer until it ends, and sends it Init. The
// handler may end or destroy the dialog: callers hold its alive flag from before.
void open_and_init(Dialog& d, Dialog::DlgImpl& g, bool modal) {
    g.modal = modal;
    // Must be set before Init is sent: end() does nothing on a dialog that is not open, so a
    // handler could not end it from Init.
    g.open = true;
    g.result = IDCANCEL;
    Event init;
    init.kind = EventKind::Init;
    detail::dispatch(d, init);
}

}  // namespace

// Sends Init, shows the dialog and returns its result code. A live script answers in the user's
// place, headless runs are cancelled, and otherwise exec() waits for end().
int Dialog::run_modal() {
    // A copy of the shared flag, which outlives the dialog. After a handler or step has run it is
    // read first, since g_ is gone if the dialog was destroyed.
    auto alive = impl()->alive;
    open_and_init(*this, *g_, true);
    if (!*alive) return IDCANCEL;
    // Init ended the dialog, so it is never shown and its code is returned at once.
    if (!g_->open) return g_->result;
    // Qt takes up a change of modality only when a window is shown, so this comes before show().
    g_->widget->setWindowModality(Qt::ApplicationModal);
    g_->widget->show();
    focus_first(g_->controls);
    if (DialogScript* s = dialog_script()) {
        DialogScript::Record rec;
        rec.resource_id = g_->templ.id;
        rec.caption = g_->templ.caption;
        // The title as it stands now, which Init or the caller may have changed from the
        // template's caption.
        rec.shown_caption = text();
        DialogScript::Step step;
        g_->widget->show();
        if (s->take(g_->templ.id, step)) {
            rec.scripted = true;
            step(*this);
            if (!*alive) return IDCANCEL;
            // Handles what the step left waiting before open is tested, so a dialog that this work
            // ends is not recorded as left open.
            pump_waiting_messages();
            if (g_->open) {
                // The step returned without ending the dialog; it is cancelled here so that the
                // modal call can still return.
                rec.left_open = true;
                end(IDCANCEL);
            }
        } else {
            // No step is waiting, or the front one names another dialog. That step stays queued.
            rec.unexpected = true;
            end(IDCANCEL);
        }
        rec.result = g_->result;
        s->record(rec);
        return g_->result;
    }
    if (headless()) {
        // Nobody can answer a dialog without a window system: it is cancelled.
        std::fprintf(stderr, "[dialog %d \"%s\"] no script -> cancelled\n", g_->templ.id, g_->templ.caption.c_str());
        end(IDCANCEL);
        return g_->result;
    }
    g_->in_exec = true;
    g_->widget->exec();
    g_->in_exec = false;
    // The code comes from end(), not from exec(), so all the paths report the same field.
    return g_->result;
}

// Returns with the dialog normally still open. A script step runs here only if it names this
// dialog; without one the dialog simply stays up.
void Dialog::open_modeless() {
    auto alive = impl()->alive;
    open_and_init(*this, *g_, false);
    if (!*alive || !g_->open) return;
    g_->widget->show();
    focus_first(g_->controls);
    // Showing the window and moving the focus can run handlers too, so both conditions are tested
    // again.
    if (!*alive || !g_->open) return;
    if (DialogScript* s = dialog_script()) {
        DialogScript::Step step;
        // The id is folded into the negative range to mark a modeless request: 5 becomes -6, and
        // take() turns it back with 6 - 1 = 5.
        if (s->take(-g_->templ.id - 1, step)) {   // modeless dialogs take only steps named for them
            DialogScript::Record rec;
            rec.resource_id = g_->templ.id;
            rec.caption = g_->templ.caption;
            rec.shown_caption = text();
            rec.modal = false;
            rec.scripted = true;
            step(*this);
            if (!*alive) return;
            rec.result = g_->result;
            rec.left_open = g_->open;
            s->record(rec);
        }
    }
}

// Asks for the dialog to close with this code. The work waits until the current dispatch is over,
// so handlers up the stack do not lose the window beneath them.
void Dialog::end(int code) {
    if (!g_->open) return;
    auto alive = impl()->alive;
    detail::after_dispatch(*this, [this, alive, code] {
        // Tested again because several ends may be queued in one dispatch: the first to run sets
        // the result and the later ones find the dialog closed.
        if (!*alive || !g_->open) return;
        g_->open = false;
        g_->result = code;
        // done() also leaves the exec() loop. Modeless, scripted and headless dialogs have no such
        // loop and are only hidden.
        if (g_->in_exec) g_->widget->done(code);
        else g_->widget->hide();
    });
}

bool Dialog::is_open() const { return g_->open; }
bool Dialog::is_modal() const { return g_->modal; }
int Dialog::result() const { return g_->result; }
const DialogTemplate& Dialog::dialog_template() const { return g_->templ; }
int Dialog::resource_id() const { return g_->templ.id; }
DialogBaseUnits Dialog::base_units() const { return g_->base; }
Rect Dialog::dialog_to_pixels(int x, int y, int cx, int cy) const {
    return dialog_units_to_pixels(x, y, cx, cy, g_->base);
}

// Returns the first match in template order, or null. Of several controls sharing id -1 only the
// first can be found this way.
Control* Dialog::find_control(int id) const {
    for (auto& c : g_->controls)
        if (c->id() == id) return c.get();
    return nullptr;
}

// For callers that require the control: a missing id throws, naming the dialog, where
// find_control() gives null.
Control& Dialog::control(int id) const {
    Control* c = find_control(id);
    if (!c)
        throw ResourceError("dialog " + std::to_string(g_->templ.id) + " (\"" + g_->templ.caption +
                            "\") has no control " + std::to_string(id));
    return *c;
}

// The pointers are borrowed; the dialog keeps ownership.
std::vector<Control*> Dialog::controls() const {
    std::vector<Control*> out;
    for (auto& c : g_->controls) out.push_back(c.get());
    return out;
}

// Adds a control after the dialog is built, placed in dialog units like the template's own. Ids
// must be unique, except -1, which may repeat.
Control& Dialog::add_control(const ControlTemplate& t) {
    if (find_control(t.id) && t.id != -1)
        throw ResourceError("dialog " + std::to_string(g_->templ.id) + " has a control " + std::to_string(t.id) + " already");
    Rect px = dialog_units_to_pixels(t.x, t.y, t.cx, t.cy, g_->base);
    auto c = std::make_unique<Control>(*this, t, px);
    Control& ref = *c;
    // It joins the group of the last control unless it starts one.
    int group = g_->controls.empty() ? 0 : detail::radio_group(*g_->controls.back());
    if (t.style & WS_GROUP) ++group;
    detail::set_radio_group(ref, group);
    // Goes beneath the others, matching build(), where earlier controls lie above later ones.
    if (ref.impl()->widget) ref.impl()->widget->lower();
    g_->controls.push_back(std::move(c));
    // Keeps the dialog's copy of the template in step with its controls, so dialog_template()
    // lists the added one too.
    g_->templ.controls.push_back(t);
    Event e;
    e.kind = EventKind::Create;
    e.id = ref.id();
    detail::dispatch(ref, e);
    return ref;
}

// The range includes both ends, and controls in it that are not radio buttons are left alone. An
// id matching none of the buttons unchecks them all.
void Dialog::check_radio(int first, int last, int id) {
    for (auto& c : g_->controls)
        if (c->id() >= first && c->id() <= last && c->kind() == ControlKind::RadioButton)
            c->set_check(c->id() == id ? BST_CHECKED : BST_UNCHECKED);
}

int Dialog::checked_radio(int first, int last) const {
    for (auto& c : g_->controls)
        if (c->id() >= first && c->id() <= last && c->kind() == ControlKind::RadioButton && c->is_checked())
            return c->id();
    return 0;
}

// The low bits of a button style hold a type number, not separate flags, so they are masked and
// compared whole. Gives 0 when no button qualifies.
int Dialog::default_button() const {
    for (auto& c : g_->controls)
        if (c->kind() == ControlKind::Button && (c->style() & BS_TYPEMASK) == BS_DEFPUSHBUTTON) return c->id();
    return 0;
}

void Dialog::set_fields(std::vector<DialogField> fields) { g_->fields = std::move(fields); }
const std::vector<DialogField>& Dialog::fields() const { return g_->fields; }

// Gives one value per field, in field order. A field whose control is missing still gets an entry,
// carrying only its id.
std::vector<FieldValue> Dialog::field_values() const {
    std::vector<FieldValue> values;
    for (const auto& f : g_->fields) {
        FieldValue v;
        v.id = f.id;
        if (Control* c = find_control(f.id)) {
            if (f.check_box) {
                v.index = c->check_state();
                // Any state but checked reads as "0"; index keeps the exact state.
                v.text = v.index == BST_CHECKED ? "1" : "0";
            } else if (f.list_button) {
                v.index = c->selection();
                // With nothing selected the index is negative and there is no item text to fetch.
                if (v.index >= 0) v.text = c->item_text(v.index);
            } else {
                v.text = c->get_text();
            }
        }
        values.push_back(std::move(v));
    }
    return values;
}

// Stops at the first field that is too long, tells the user, and returns false so that
// default_event() keeps the dialog open.
bool Dialog::check_field_lengths() {
    for (const auto& f : g_->fields) {
        // A limit of zero or less means no limit; lists and check boxes hold no typed text to
        // measure.
        if (f.list_button || f.check_box || f.length_limit <= 0) continue;
        Control* c = find_control(f.id);
        // Text of exactly the limit passes: with a limit of 8, eight characters are accepted and
        // nine refused.
        if (!c || c->get_text().size() <= static_cast<size_t>(f.length_limit)) continue;
        const std::string name = f.name.empty() ? "This field" : "The field \"" + f.name + "\"";
        message_box(this, name + " contains more than " + std::to_string(f.length_limit) + " characters.", "Error",
                    MB_OK | MB_ICONSTOP);
        // Focus and a full selection let the user's next typing replace the overlong text.
        c->set_focus();
        c->select_text(0, -1);
        return false;
    }
    return true;
}

// Adds a strip below the template's area and makes the window taller by its height, so no control
// moves. Further calls do nothing.
void Dialog::show_status_line() {
    if (g_->status || !g_->widget) return;
    // Measured from the template rather than the widget, whose height changes below.
    const Rect area = dialog_units_to_pixels(0, 0, g_->templ.cx, g_->templ.cy, g_->base);
    const Rect line = dialog_units_to_pixels(0, 0, 0, kStatusLineUnits, g_->base);
    auto* label = new QLabel(g_->widget);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setIndent(4);
    label->setAutoFillBackground(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    pal.setColor(QPalette::WindowText, QColor(0, 0, 0));
    label->setPalette(pal);
    label->setGeometry(0, area.height(), area.width(), line.height());
    label->setText(latin1_to_qstring(g_->status_text));
    label->show();
    g_->status = label;
    g_->widget->setFixedSize(area.width(), area.height() + line.height());
}

bool Dialog::has_status_line() const { return g_->status != nullptr; }

void Dialog::set_status_text(std::string_view text) {
    // Stored first, because show_status_line() fills a new label from this field.
    g_->status_text = std::string(text);
    show_status_line();
    if (g_->status) g_->status->setText(latin1_to_qstring(g_->status_text));
}

std::string Dialog::status_text() const { return g_->status_text; }

// The standard answers to OK, Cancel and Close. Returning true means handled, which is not the
// same as closed: a refused OK also returns true.
bool Dialog::default_event(const Event& e) {
    // A command with a source control counts only if it is a click, so other notifications from a
    // control with one of these ids do not end the dialog.
    if (e.kind == EventKind::Command && (e.id == IDOK || e.id == IDCANCEL) &&
        (e.notify == BN_CLICKED || e.source == nullptr)) {
        if (e.id == IDOK) {
            if (!check_field_lengths()) return true;
            // The handler vetoes OK by returning true for CanClose. Cancel skips both this
            // question and the length check.
            Event ask;
            ask.kind = EventKind::CanClose;
            if (send(ask)) return true;
        }
        end(e.id);
        return true;
    }
    if (e.kind == EventKind::Close) {
        end(IDCANCEL);
        return true;
    }
    return false;
}

// ---------------- script ----------------

DialogScript::DialogScript() {
    // Scripts nest: each remembers the one it covers, so they must be destroyed in reverse order
    // of construction.
    previous_ = g_script;
    g_script = this;
}
DialogScript::~DialogScript() { g_script = previous_; }

// Id 0 marks a step that serves whichever modal dialog comes next.
void DialogScript::add(Step step) { steps_.emplace_back(0, std::move(step)); }
void DialogScript::add(int resource_id, Step step) { steps_.emplace_back(resource_id, std::move(step)); }

// Hands over the front step if it fits the dialog and removes it. Only the front is looked at, so
// steps must be added in the order the dialogs will open.
bool DialogScript::take(int resource_id, Step& step) {
    if (steps_.empty()) return false;
    auto& front = steps_.front();
    if (resource_id < 0) {
        // A modeless dialog: only a step named for it.
        int id = -resource_id - 1;
        // Steps for any dialog are stored under 0, so id 0 is refused here; otherwise a modeless
        // dialog with that id would use one up.
        if (front.first != id || id == 0) return false;
    } else if (front.first != 0 && front.first != resource_id) {
        return false;
    }
    step = std::move(front.second);
    steps_.pop_front();
    return true;
}

DialogScript::Record& DialogScript::record(Record r) {
    log_.push_back(std::move(r));
    return log_.back();
}

DialogScript* dialog_script() { return g_script; }

}  // namespace plat

// ---- the one-line text input box, made from a template of its own ----
namespace plat {

const char* const kTextInputTemplate = "TEXTINPUT";

namespace {

// Buttons 1 and 2 are IDOK and IDCANCEL, so default_event() ends the box without code of its own.
constexpr const char* kScript = R"(TEXTINPUT DIALOG 0, 0, 220, 62
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Input"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "", 101, 8, 8, 204, 10
    EDITTEXT        102, 8, 21, 204, 12, ES_AUTOHSCROLL
    DEFPUSHBUTTON   "OK", 1, 104, 41, 50, 14
    PUSHBUTTON      "Cancel", 2, 162, 41, 50, 14
END
)";

// Registers the script on first use only; later calls find the template already there.
void ensure_template() {
    if (!resources().dialog(kTextInputTemplate)) register_resource_script(kScript, "text input");
}

}  // namespace

// Runs the box modally and returns the text, or nullopt if it was not confirmed, so an empty entry
// confirmed with OK stays distinct from a cancel. A max_chars of zero or less means no limit.
std::optional<std::string> input_text(Window* owner, const std::string& caption, const std::string& prompt,
                                      const std::string& initial, int max_chars) {
    ensure_template();
    std::string entered;
    Dialog box(kTextInputTemplate, owner, [&](Window& w, const Event& e) {
        auto& d = static_cast<Dialog&>(w);
        // The text is copied when OK arrives, before the box ends. Returning false passes the
        // event on, so default_event() still closes the box.
        if (e.kind == EventKind::Command && e.id == IDOK) entered = d.item_text(kTextInputEdit);
        return false;
    });
    box.set_text(caption);
    box.set_item_text(kTextInputPrompt, prompt);
    Control& edit = box.control(kTextInputEdit);
    if (max_chars > 0) edit.set_limit(max_chars);
    // The initial text is cut here as well as limiting the control: with max_chars 5, "abcdefg"
    // starts as "abcde".
    edit.put_text(max_chars > 0 && static_cast<int>(initial.size()) > max_chars ? initial.substr(0, max_chars) : initial);
    edit.set_focus();
    if (box.run_modal() != IDOK) return std::nullopt;
    if (max_chars > 0 && static_cast<int>(entered.size()) > max_chars) entered.resize(max_chars);
    return entered;
}

}  // namespace plat
