// The common window: its widget, event dispatch, input bridging, geometry, stacking, drawing
// buffer and cursors.
#include "platform/winui_window.h"
#include "platform/bitmap.h"
#include "platform/fonts.h"
#include "platform/icon_file.h"
#include "platform/rcscript.h"
#include "platform/gdi.h"
#include "platform/textcodec.h"
#include "platform/winpath.h"
#include "platform/winui_app.h"
#include "platform/winui_private.h"

#include <cctype>

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWheelEvent>
#include <QWidget>

namespace plat {
namespace {

// Holds the address of a Window as an integer on a Qt object. route_widget writes it, window_of
// reads it back, and dispose_widget clears it, so a widget waiting for deletion no longer leads to
// a window that is gone.
const char* const kWindowProperty = "plat_window";
// Set on widgets the mouse always passes through (group boxes).
const char* const kMouseThroughProperty = "plat_mouse_through";

// Translates input of joined widgets into events of their windows.
class Bridge : public QObject {
public:
    // The return value decides what Qt does next: true stops the event here, false lets the widget
    // process it as usual. Objects without the window property pass through untouched, so joined
    // and plain widgets can be mixed in one tree.
    bool eventFilter(QObject* obj, QEvent* ev) override {
        Window* w = detail::window_of(obj);
        if (!w) return false;
        switch (ev->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(ev);
            Event e;
            e.kind = ev->type() == QEvent::MouseButtonPress     ? EventKind::MouseDown
                     : ev->type() == QEvent::MouseButtonRelease ? EventKind::MouseUp
                     : ev->type() == QEvent::MouseButtonDblClick ? EventKind::MouseDouble
                                                                 : EventKind::MouseMove;
            // A window may consist of several widgets, but its handler expects coordinates of the
            // main one. A click at (3, 4) in a part that sits at (10, 20) in the host is reported
            // as (13, 24).
            QWidget* host = w->impl()->widget;
            QPoint p = me->position().toPoint();
            if (host && obj != host && obj->isWidgetType())
                p = static_cast<QWidget*>(obj)->mapTo(host, p);
            e.pt = Point{p.x(), p.y()};
            e.button = me->button() == Qt::LeftButton ? 1 : me->button() == Qt::RightButton ? 2
                       : me->button() == Qt::MiddleButton ? 3 : 0;
            auto buttons = me->buttons();
            // The released button must not count as held: letting go of the left button while the
            // right one is down reports MK_RBUTTON without MK_LBUTTON.
            if (ev->type() == QEvent::MouseButtonRelease) buttons &= ~me->button();
            if (buttons & Qt::LeftButton) e.keys |= MK_LBUTTON;
            if (buttons & Qt::RightButton) e.keys |= MK_RBUTTON;
            if (buttons & Qt::MiddleButton) e.keys |= MK_MBUTTON;
            if (me->modifiers() & Qt::ShiftModifier) e.keys |= MK_SHIFT;
            if (me->modifiers() & Qt::ControlModifier) e.keys |= MK_CONTROL;
            e.mods = detail::qt_mods_to_keys(me->modifiers());
            return detail::dispatch(*w, e);
        }
        case QEvent::Wheel: {
            auto* we = static_cast<QWheelEvent*>(ev);
            Event e;
            e.kind = EventKind::MouseWheel;
            e.a = we->angleDelta().y();
            e.pt = Point{static_cast<int>(we->position().x()), static_cast<int>(we->position().y())};
            e.mods = detail::qt_mods_to_keys(we->modifiers());
            return detail::dispatch(*w, e);
        }
        case QEvent::KeyPress: {
            auto* ke = static_cast<QKeyEvent*>(ev);
            Event e;
            e.kind = EventKind::KeyDown;
            e.vk = detail::qt_key_to_vk(ke->key());
            e.mods = detail::qt_mods_to_keys(ke->modifiers());
            // The KeyDown handler may delete the window. This copy of the flag outlives it, so the
            // check after the dispatch can be made without touching w, and the key then counts as
            // handled because nobody is left to receive a Char.
            auto alive = w->impl()->alive;
            if (detail::dispatch(*w, e)) return true;
            if (!*alive) return true;
            // An unhandled key press is offered a second time as a character. Only the first
            // UTF-16 unit of the text is used; Insert produces no text, so it gets a code of its
            // own, and keys with no character at all go back to the widget.
            Event c;
            c.kind = EventKind::Char;
            c.mods = e.mods;
            if (ke->key() == Qt::Key_Insert) c.ch = CHAR_INSERT_KEY;
            else if (!ke->text().isEmpty()) c.ch = ke->text().at(0).unicode();
            if (c.ch == 0) return false;
            return detail::dispatch(*w, c);
        }
        case QEvent::KeyRelease: {
            auto* ke = static_cast<QKeyEvent*>(ev);
            Event e;
            e.kind = EventKind::KeyUp;
            e.vk = detail::qt_key_to_vk(ke->key());
            e.mods = detail::qt_mods_to_keys(ke->modifiers());
            return detail::dispatch(*w, e);
        }
        case QEvent::Move:
        case QEvent::Resize: {
            // Drawing windows report their size themselves, after their buffer follows it.
            if (obj != w->impl()->widget || (ev->type() == QEvent::Resize && w->has_buffer())) return false;
            Event e;
            e.kind = ev->type() == QEvent::Move ? EventKind::Move : EventKind::Size;
            // The handler's answer is dropped on purpose: the event is only a notification, and
            // the toolkit must still finish its own move or resize.
            detail::dispatch(*w, e);
            return false;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            if (headless()) return false;   // focus is kept by the layer itself there
            // The focus moving into a part of the same control (the cell being typed into in a
            // table) does not leave the control.
            QWidget* own = w->impl()->widget;
            QWidget* now = QApplication::focusWidget();
            if (ev->type() == QEvent::FocusOut && own && now && own->isAncestorOf(now)) return false;
            Event e;
            e.kind = ev->type() == QEvent::FocusIn ? EventKind::SetFocus : EventKind::KillFocus;
            detail::dispatch(*w, e);
            return false;
        }
        default:
            return false;
        }
    }
};

// Unlike the depth kept in each Impl, this counts nested dispatches across all windows.
// dispose_widget reads it to decide whether a widget can be deleted at once.
int g_dispatch_depth = 0;   // dispatches running anywhere

// Without a window system no window is ever active, so the toolkit moves no focus: the layer
// keeps the focus itself and sends the focus events.
Window* g_focus = nullptr;
// Guards the raw pointer above: g_focus may be used only while this still locks and the flag is
// true, because a window can be deleted while it holds the focus.
std::weak_ptr<bool> g_focus_alive;

// One filter object serves every routed widget, since it keeps no state and finds the window from
// the object itself. It is never deleted, so it stays valid for widgets that are destroyed late in
// the program's exit.
Bridge* bridge() {
    static Bridge* b = new Bridge();
    return b;
}

// Brings the buffer up to date by sending a Paint event, and does nothing when it is neither dirty
// nor of the wrong size. Both paintEvent and Window::update come through here, so a picture
// already painted by update is not painted again.
void ensure_painted(Window& w) {
    auto* d = w.impl();
    if (!d->wants_buffer || !d->widget) return;
    QSize sz = d->widget->size();
    if (!d->buffer) d->buffer = std::make_unique<Bitmap>();
    bool resized = d->buffer->width() != sz.width() || d->buffer->height() != sz.height();
    if (!d->dirty && !resized) return;
    Color back = d->has_background ? d->background : rgb(255, 255, 255);
    const Rect whole{0, 0, std::max(1, sz.width()), std::max(1, sz.height())};
    // While the window is dirty, an empty invalid rectangle stands for the whole client area, not
    // for nothing. After a resize the old rectangle is useless as well, since the new bitmap has
    // no earlier content.
    Rect area = resized || d->invalid.empty() ? whole : d->invalid;
    const bool erase = resized || d->erase;
    // A paint the handler refuses keeps the picture as it was: the erased part is put back.
    std::unique_ptr<Bitmap> before;
    if (resized) {
        // Resetting already fills the bitmap with the background colour, so no separate erase is
        // needed. The old picture has the wrong size and is not kept for a refusal.
        d->buffer->reset(whole.right, whole.bottom, back);
    } else if (erase) {
        before = std::make_unique<Bitmap>(*d->buffer);
        DC dc(*d->buffer);
        dc.fill_rect(area, solid_brush(back));
    }
    // The state is cleared before the event goes out, so that an invalidate made by the Paint
    // handler itself survives and leads to another paint. Clearing it afterwards would lose that
    // request.
    d->dirty = false;
    d->invalid = Rect{};
    d->erase = false;
    long refused = 0;
    Event e;
    e.kind = EventKind::Paint;
    e.id = d->id;
    e.source = &w;
    e.rect = area;
    e.a = erase ? 1 : 0;
    // The handler refuses the paint by writing a non-zero value through this pointer. It points to
    // a local variable, so it must not be kept beyond the dispatch.
    e.answer = &refused;
    detail::dispatch(w, e);
    if (refused) {
        if (before) *d->buffer = *before;
        // The area stays invalid: it is painted by the next paint request.
        d->dirty = true;
        // A refused full paint is stored as the empty rectangle, following the convention above; a
        // partial one keeps its exact area so that a later invalidate_rect can extend it.
        d->invalid = area == whole ? Rect{} : area;
        d->erase = erase;
    }
}

// The widget of windows that draw: it shows the window's buffer.
class HostWidget : public QWidget {
public:
    explicit HostWidget(QWidget* parent) : QWidget(parent) {
        // The buffer covers the whole widget, so Qt need not clear the background first, which
        // would flicker. Mouse tracking below delivers moves with no button held, and the strong
        // focus policy lets both clicks and Tab give the window the keyboard.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }
    // Set by attach_widget and cleared by dispose_widget. The handlers that use it test for null,
    // because the widget can receive events before it is attached and while its deletion is
    // pending.
    Window* owner = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!owner) return;
        ensure_painted(*owner);
        auto* d = owner->impl();
        QPainter p(this);
        if (d->buffer && !d->buffer->empty()) p.drawImage(0, 0, d->buffer->qimage());
    }
    void resizeEvent(QResizeEvent*) override {
        if (!owner) return;
        // Marked before the Size event, so a handler that calls update at once already gets a
        // fresh picture in the new size.
        owner->impl()->dirty = true;
        Event e;
        e.kind = EventKind::Size;
        detail::dispatch(*owner, e);
    }
    // Keys a drawing window did not handle stop here, as on Windows: no parent sees them.
    void keyPressEvent(QKeyEvent* ke) override { ke->accept(); }
    // The close is ignored whenever the dispatch reports it handled, which includes
    // Window::default_event: that one hides a top-level widget itself, so Qt must not act on the
    // request a second time.
    void closeEvent(QCloseEvent* ce) override {
        if (!owner) return;
        Event e;
        e.kind = EventKind::Close;
        if (detail::dispatch(*owner, e)) ce->ignore();
    }
};

}  // namespace

Window::Impl::~Impl() = default;

namespace detail {

// Several widgets may lead to the same window, since the parts of a control are routed to it too.
// Null comes back for a null object and for one that was never routed or has been disposed of.
Window* window_of(const QObject* obj) {
    if (!obj) return nullptr;
    QVariant v = obj->property(kWindowProperty);
    if (!v.isValid()) return nullptr;
    return reinterpret_cast<Window*>(v.value<quintptr>());
}

void set_mouse_through(QWidget* widget) { widget->setProperty(kMouseThroughProperty, true); }
bool mouse_through(const QWidget* widget) { return widget && widget->property(kMouseThroughProperty).toBool(); }

// Sends a widget's input to w without making it the window's main widget; attach_widget does both.
// The property has to be there for the filter to find the window.
void route_widget(Window& w, QWidget* widget) {
    widget->setProperty(kWindowProperty, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(&w)));
    widget->installEventFilter(bridge());
}

void attach_widget(Window& w, QWidget* widget) {
    auto* d = w.impl();
    d->widget = widget;
    route_widget(w, widget);
    std::weak_ptr<bool> alive = d->alive;
    // The widget can go first, for example when its Qt parent deletes its children; the pointer is
    // then cleared, so that release_widget does not delete it again. In the opposite order the
    // weak flag shows that w is gone, and the captured reference is not touched.
    QObject::connect(widget, &QObject::destroyed, [alive, &w] {
        auto a = alive.lock();
        if (a && *a) w.impl()->widget = nullptr;
    });
    if (auto* host = dynamic_cast<HostWidget*>(widget)) host->owner = &w;
    install_key_filter();
}

// Offers the event to three places in turn and stops at the first that handles it: the command
// table, the installed handler, then default_event. A command that is registered but disabled is
// not run and goes on to the handler like any other event.
bool dispatch(Window& w, const Event& e) {
    struct Depth {
        Depth() { ++g_dispatch_depth; }
        ~Depth() { --g_dispatch_depth; }
    } depth;
    auto* d = w.impl();
    // A shared copy, because each of the calls below may delete the window, and d with it. Check
    // this flag after every such call before using w or d again.
    auto alive = d->alive;
    ++d->depth;
    bool handled = false;
    if (e.kind == EventKind::Command) {
        auto it = d->commands.find(e.id);
        if (it != d->commands.end() && w.command_enabled(e.id)) {
            auto action = it->second;   // the table may change while it runs
            action();
            handled = true;
        }
    }
    if (!handled && *alive && d->handler) {
        // Copied because the handler may install another one while it runs, which would otherwise
        // destroy the function being executed.
        auto h = d->handler;
        handled = h(w, e);
    }
    if (!handled && *alive) handled = w.default_event(e);
    // The window's data is gone at this point, so even its depth counter must be left alone.
    if (!*alive) return handled;
    // Only the outermost dispatch of this window runs the postponed action. With one event sent
    // from within another the depth goes 2, 1, 0, and the action runs at 0, when none of the
    // window's handlers is on the stack any more.
    if (--d->depth == 0 && d->after_dispatch) {
        // Taken out of the window before it runs: the action may delete the window, or send it an
        // event whose own end would otherwise find the same action and run it again.
        auto action = std::move(d->after_dispatch);
        d->after_dispatch = nullptr;
        action();
    }
    return handled;
}

// Runs the action at once when the window is handling no event, otherwise when its outermost
// dispatch ends. This suits work that would pull the window away from under its own handler.
void after_dispatch(Window& w, std::function<void()> action) {
    auto* d = w.impl();
    if (d->depth == 0) {
        action();
        return;
    }
    if (d->after_dispatch) {
        auto first = std::move(d->after_dispatch);
        // Requests made during the same dispatch are chained into one function and run in the
        // order they were made.
        d->after_dispatch = [first, action] {
            first();
            action();
        };
    } else {
        d->after_dispatch = std::move(action);
    }
}

QWidget* make_host_widget(QWidget* parent) { return new HostWidget(parent); }

// Accepts three forms. "#12" means bitmap resource 12 and gives an empty string if there is none;
// a name with a slash that exists is taken as a host path; the rest is converted as a Windows
// path.
std::string picture_host_path(std::string_view picture) {
    std::string p(picture);
    if (!p.empty() && p[0] == '#') {
        const FileResource* r = resources().bitmap(std::atoi(p.c_str() + 1));
        return r ? r->host_path() : std::string();
    }
    if (p.find('/') != std::string::npos && QFile::exists(QString::fromStdString(p))) return p;
    return to_host_path(p);
}

void apply_font(QWidget* widget, std::string_view face, int points, bool bold, bool italic) {
    QFont f = widget->font();
    f.setFamily(QString::fromStdString(host_font_family(face)));
    // Points at the screen resolution the drawing layer measures fonts with (96 in tests).
    int dpi = screen_dpi();
    // Adding half of 72 rounds to the nearest pixel. At 96 dpi, 9 points give (864 + 36) / 72 = 12
    // pixels, and 8 points give 804 / 72 = 11, where plain division would give 10.
    f.setPixelSize(std::max(1, (points * dpi + 36) / 72));
    f.setBold(bold);
    f.setItalic(italic);
    widget->setFont(f);
}

}  // namespace detail

// ---------------- Window ----------------

Window::Window(std::unique_ptr<Impl> impl) : d_(std::move(impl)) { d_->self = this; }

// Cuts every link to the window before the widget goes. Hiding or deleting a widget can still
// produce events, and with the properties cleared the filter finds no window for them.
void detail::dispose_widget(QWidget* w) {
    // Its parts forget their windows (the layer's connections ended with their contexts).
    for (QObject* o : w->findChildren<QObject*>()) o->setProperty(kWindowProperty, QVariant());
    w->setProperty(kWindowProperty, QVariant());
    if (auto* host = dynamic_cast<HostWidget*>(w)) host->owner = nullptr;
    // A window destroyed from one of its own handlers still has the toolkit's code on its
    // stack: its widget goes when the event is over.
    if (g_dispatch_depth > 0) {
        w->hide();
        w->deleteLater();
    } else {
        delete w;
    }
}

// The order matters: the flag falls first, so that every holder of a copy sees the window as dead
// during the rest of the teardown. The widget pointer is cleared before disposal, so nothing
// reaches a half-deleted widget through the window.
void detail::release_widget(Window& win) {
    auto* d = win.impl();
    *d->alive = false;
    timers_forget(win);
    if (d->widget) {
        QWidget* w = d->widget;
        d->widget = nullptr;
        dispose_widget(w);
    }
}

Window::~Window() { detail::release_widget(*this); }

int Window::id() const { return d_->id; }
Window* Window::parent() const { return d_->parent; }

std::string Window::text() const {
    return d_->widget ? qstring_to_latin1(d_->widget->windowTitle()) : std::string();
}

void Window::set_text(std::string_view text) {
    if (d_->widget) d_->widget->setWindowTitle(latin1_to_qstring(text));
}

void Window::show(bool visible) {
    if (d_->widget) d_->widget->setVisible(visible);
}
// Tells whether the window itself was hidden, not whether it can be seen: a shown child of a
// hidden parent still counts as visible.
bool Window::is_visible() const { return d_->widget && !d_->widget->isHidden(); }

void Window::enable(bool enabled) {
    if (!d_->widget) return;
    d_->widget->setEnabled(enabled);
    // A disabled child lets the mouse through to the widget beneath it, its parent as a rule.
    // Enabling it again must not undo this for widgets marked as always mouse-through.
    if (d_->parent) d_->widget->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled || detail::mouse_through(d_->widget));
}
bool Window::is_enabled() const { return d_->widget && d_->widget->isEnabled(); }

Rect Window::rect() const {
    if (!d_->widget) return {};
    QRect g = d_->widget->geometry();
    // Right and bottom lie one past the last pixel: x = 10 with a width of 100 gives right = 110.
    // QRect::right() would give 109, so it is not used here.
    return Rect{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

Rect Window::client_rect() const {
    if (!d_->widget) return {};
    return Rect{0, 0, d_->widget->width(), d_->widget->height()};
}

void Window::move(const Rect& r) {
    if (!d_->widget) return;
    QWidget* w = d_->widget;
    // Dialogs keep a fixed size against the user; the program may still change it.
    if (w->minimumSize() == w->maximumSize()) w->setFixedSize(std::max(0, r.width()), std::max(0, r.height()));
    // Qt keeps the size given here within the widget's minimum and maximum, which is why fixed
    // limits have to be changed first. A rectangle with right before left becomes zero wide
    // instead of negative.
    w->setGeometry(r.left, r.top, std::max(0, r.width()), std::max(0, r.height()));
}

Point Window::client_to_screen(Point p) const {
    if (!d_->widget) return p;
    QPoint g = d_->widget->mapToGlobal(QPoint(p.x, p.y));
    return Point{g.x(), g.y()};
}

Point Window::screen_to_client(Point p) const {
    if (!d_->widget) return p;
    QPoint l = d_->widget->mapFromGlobal(QPoint(p.x, p.y));
    return Point{l.x(), l.y()};
}

// In screen coordinates, unlike rect. A top-level window includes its frame and title bar; a child
// has no frame, so its own origin is mapped to the screen.
Rect Window::window_rect() const {
    if (!d_->widget) return {};
    QRect g = d_->widget->isWindow() ? d_->widget->frameGeometry() : d_->widget->geometry();
    QPoint tl = d_->widget->isWindow() ? g.topLeft() : d_->widget->mapToGlobal(QPoint(0, 0));
    return Rect{tl.x(), tl.y(), tl.x() + g.width(), tl.y() + g.height()};
}

void Window::invalidate() {
    d_->dirty = true;
    // Empty together with dirty means the whole client area, so this also swallows any smaller
    // area noted before.
    d_->invalid = Rect{};
    d_->erase = true;
    if (d_->widget) d_->widget->update();
}

void Window::invalidate_rect(const Rect& r, bool erase) {
    if (r.empty()) return;
    if (!d_->dirty) {
        d_->invalid = r;
        d_->erase = erase;
    } else if (!d_->invalid.empty()) {
        // Only one rectangle is kept, so two areas become the box around both: {0,0,10,10} and
        // {20,20,30,30} give {0,0,30,30}. Once one of the requests asks for erasing, the whole box
        // is erased.
        d_->invalid = Rect{std::min(d_->invalid.left, r.left), std::min(d_->invalid.top, r.top),
                           std::max(d_->invalid.right, r.right), std::max(d_->invalid.bottom, r.bottom)};
        d_->erase = d_->erase || erase;
    } else {
        d_->erase = d_->erase || erase;   // the whole client is already invalid
    }
    d_->dirty = true;
    if (d_->widget) d_->widget->update(QRect(r.left, r.top, r.width(), r.height()));
}

bool Window::is_invalid() const { return d_->dirty; }

void Window::update() {
    if (!d_->widget) return;
    // Painting the buffer first makes the Paint handler run even while the widget is hidden, when
    // repaint by itself would do nothing.
    if (d_->wants_buffer) ensure_painted(*this);
    d_->widget->repaint();
}

// With a window system, Qt's own focus events reach the window through the filter. In headless
// mode those are ignored, and the rest of this method sends them instead: KillFocus to the old
// window, then SetFocus to this one.
void Window::set_focus() {
    if (!d_->widget) return;
    d_->widget->setFocus(Qt::OtherFocusReason);
    if (!headless()) return;
    auto old_alive = g_focus_alive.lock();
    Window* old = old_alive && *old_alive ? g_focus : nullptr;
    if (old == this) return;
    // Changed before either event is sent, so a handler that asks has_focus during KillFocus
    // already gets the new answer.
    g_focus = this;
    g_focus_alive = d_->alive;
    if (old) {
        Event k;
        k.kind = EventKind::KillFocus;
        detail::dispatch(*old, k);
    }
    Event e;
    e.kind = EventKind::SetFocus;
    detail::dispatch(*this, e);
}

bool Window::has_focus() const {
    if (!d_->widget) return false;
    if (headless()) {
        auto alive = g_focus_alive.lock();
        if (!alive || !*alive) return false;
        // A window also has the focus when one of its descendants does, so the parents are walked
        // upwards from the focused one. This matches the isAncestorOf test used with a window
        // system.
        for (const Window* w = g_focus; w; w = w->parent())
            if (w == this) return true;
        return false;
    }
    QWidget* f = QApplication::focusWidget();
    return f && (f == d_->widget || d_->widget->isAncestorOf(f));
}

void Window::bring_to_top() {
    if (!d_->widget) return;
    d_->widget->raise();
    // A raised top-level window keeps the boxes and dialogs it owns above it; nothing takes the focus.
    if (d_->widget->isWindow())
        for (QObject* o : d_->widget->children())
            if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow() && static_cast<QWidget*>(o)->isVisible())
                static_cast<QWidget*>(o)->raise();
}

std::vector<Window*> Window::children_top_first() const {
    std::vector<Window*> out;
    if (!d_->widget) return out;
    // The toolkit keeps children bottom first, in stacking order.
    const auto& kids = d_->widget->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        // Windows of their own (owned pop-ups, dialogs) are not stacked among the children.
        if (!(*it)->isWidgetType() || static_cast<QWidget*>(*it)->isWindow()) continue;
        Window* w = detail::window_of(*it);
        // Parts of this window's own control lead back to this window rather than to a child;
        // comparing the parent leaves them out.
        if (w && w->parent() == this) out.push_back(w);
    }
    return out;
}

std::vector<int> Window::child_ids_top_first() const {
    std::vector<int> ids;
    for (Window* w : children_top_first()) ids.push_back(w->id());
    return ids;
}

// Searches direct children only, and unlike children_top_first it also finds owned dialogs and
// pop-ups. With duplicate ids the first in Qt's child list wins.
Window* Window::find_child(int id) const {
    if (!d_->widget) return nullptr;
    for (QObject* o : d_->widget->children()) {
        Window* w = detail::window_of(o);
        if (w && w->parent() == this && w->id() == id) return w;
    }
    return nullptr;
}

// For callers that rely on the control being there: a missing id throws instead of returning null.
Window& Window::child(int id) const {
    Window* w = find_child(id);
    if (!w) throw ResourceError("no control with id " + std::to_string(id) + " in window \"" + text() + "\"");
    return *w;
}

void Window::set_handler(EventHandler handler) { d_->handler = std::move(handler); }
void Window::on_command(int command, std::function<void()> action) { d_->commands[command] = std::move(action); }
void Window::on_command_enable(int command, std::function<bool()> enabled) {
    d_->enablers[command] = std::move(enabled);
}
bool Window::command_enabled(int command) const {
    auto it = d_->enablers.find(command);
    // A command without an enabler, or with an empty one, counts as enabled. The enabler is asked
    // anew each time, so its answer may follow the program's state.
    return it == d_->enablers.end() || !it->second || it->second();
}

bool Window::send(const Event& e) { return detail::dispatch(*this, e); }
void Window::post(const Event& e) { detail::post_event(*this, e); }

void Window::start_timer(int timer_id, int interval_ms) { detail::timer_start(*this, timer_id, interval_ms); }
void Window::kill_timer(int timer_id) { detail::timer_kill(*this, timer_id); }
bool Window::has_timer(int timer_id) const { return detail::timer_running(*this, timer_id); }

void Window::capture_mouse() {
    if (d_->widget) d_->widget->grabMouse();
}
void Window::release_mouse() {
    // Checks who holds the mouse first, so that a late release does not end a capture another
    // window has taken since.
    if (d_->widget && QWidget::mouseGrabber() == d_->widget) d_->widget->releaseMouse();
}
bool Window::has_capture() const { return d_->widget && QWidget::mouseGrabber() == d_->widget; }

namespace {
QImage icon_qimage(const IconImage& p) {
    QImage img(p.width, p.height, QImage::Format_ARGB32);
    // The pixels lie row by row from the top: in a picture 32 wide, (5, 2) is entry 2 * 32 + 5 =
    // 69. The array must hold width * height entries.
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) img.setPixel(x, y, p.argb[static_cast<size_t>(y) * p.width + x]);
    return img;
}
bool is_icon_file(const std::string& host_path) {
    const size_t dot = host_path.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = host_path.substr(dot);
    // The cast matters because tolower is undefined for negative values, which a char above 127
    // can be.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".cur" || ext == ".ico" || ext == ".ani";
}
}  // namespace

Cursor Window::cursor() const { return d_->cursor ? *d_->cursor : Cursor(StdCursor::Arrow); }

// Adds every picture in the file, so that Qt can pick the size that fits each place. When the
// resource is missing or gives no pictures, it returns false and the former icon stays.
bool Window::set_icon(int icon_resource) {
    const FileResource* r = resources().icon(icon_resource);
    if (!r) return false;
    const std::vector<IconImage> pictures = read_icon_file(r->host_path());
    if (pictures.empty()) return false;
    QIcon icon;
    Size largest{0, 0};
    for (const IconImage& p : pictures) {
        icon.addPixmap(QPixmap::fromImage(icon_qimage(p)));
        // Compares areas, and the first of equally large pictures is kept. The size is recorded
        // even when there is no widget to show the icon.
        if (p.width * p.height > largest.cx * largest.cy) largest = Size{p.width, p.height};
    }
    if (d_->widget) d_->widget->setWindowIcon(icon);
    d_->icon_size = largest;
    return true;
}

Size Window::icon_size() const { return d_->icon_size; }

// Tries the picture as an icon file, then as an ordinary image, and ends with the standard shape.
// The cursor is stored first, so cursor() returns what was asked for even if the picture cannot be
// loaded.
void Window::set_cursor(const Cursor& cursor) {
    d_->cursor = std::make_unique<Cursor>(cursor);
    if (!d_->widget) return;
    if (cursor.is_picture() && is_icon_file(cursor.file())) {
        const std::vector<IconImage> pictures = read_icon_file(cursor.file());
        if (!pictures.empty()) {
            // The 32-pixel picture where there is one, the first otherwise.
            const IconImage* p = &pictures.front();
            // The search does not stop at the first match, so the last 32-pixel picture in the
            // file is the one used.
            for (const IconImage& q : pictures)
                if (q.width == 32) p = &q;
            d_->widget->setCursor(QCursor(QPixmap::fromImage(icon_qimage(*p)), cursor.hot_spot().x, cursor.hot_spot().y));
            return;
        }
    }
    if (cursor.is_picture()) {
        QPixmap pm(QString::fromStdString(cursor.file()));
        if (!pm.isNull()) {
            d_->widget->setCursor(QCursor(pm, cursor.hot_spot().x, cursor.hot_spot().y));
            return;
        }
    }
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (cursor.kind()) {
    case StdCursor::Arrow: shape = Qt::ArrowCursor; break;
    case StdCursor::Wait: shape = Qt::WaitCursor; break;
    case StdCursor::Cross: shape = Qt::CrossCursor; break;
    case StdCursor::IBeam: shape = Qt::IBeamCursor; break;
    case StdCursor::SizeAll: shape = Qt::SizeAllCursor; break;
    case StdCursor::SizeNS: shape = Qt::SizeVerCursor; break;
    case StdCursor::SizeWE: shape = Qt::SizeHorCursor; break;
    case StdCursor::Hand: shape = Qt::PointingHandCursor; break;
    case StdCursor::No: shape = Qt::ForbiddenCursor; break;
    }
    d_->widget->setCursor(shape);
}

void Window::close() {
    Event e;
    e.kind = EventKind::Close;
    // A request rather than a command: a handler that returns true keeps the window open, because
    // default_event is then not reached and nothing hides the widget.
    if (detail::dispatch(*this, e)) return;
}

void Window::destroy() {
    if (d_->destroyed) return;
    // Set before the event goes out, so a Destroy handler that calls destroy again returns at once
    // instead of recursing.
    d_->destroyed = true;
    Event e;
    e.kind = EventKind::Destroy;
    detail::dispatch(*this, e);
    // Done after the handler has run, so that timers it may have started are dropped too. The
    // widget is only hidden here; release_widget disposes of it.
    detail::timers_forget(*this);
    if (d_->widget) d_->widget->hide();
    detail::window_destroyed(*this);
}

bool Window::is_destroyed() const { return d_->destroyed; }

void Window::set_background(Color c) {
    d_->has_background = true;
    d_->background = c;
    // Windows that draw take the colour from ensure_painted when their buffer is erased; the
    // others need it in the palette, with automatic filling turned on.
    if (d_->widget && !d_->wants_buffer) {
        QPalette pal = d_->widget->palette();
        pal.setColor(QPalette::Window, QColor(red_of(c), green_of(c), blue_of(c)));
        d_->widget->setPalette(pal);
        d_->widget->setAutoFillBackground(true);
    }
    invalidate();
}

void Window::set_text_color(Color c) {
    d_->has_text_color = true;
    d_->text_color = c;
    if (!d_->widget) return;
    QPalette pal = d_->widget->palette();
    pal.setColor(QPalette::WindowText, QColor(red_of(c), green_of(c), blue_of(c)));
    pal.setColor(QPalette::Text, QColor(red_of(c), green_of(c), blue_of(c)));
    pal.setColor(QPalette::ButtonText, QColor(red_of(c), green_of(c), blue_of(c)));
    d_->widget->setPalette(pal);
}

void Window::set_font(std::string_view face, int points, bool bold, bool italic) {
    if (!d_->widget) return;
    Event e;
    e.kind = EventKind::Font;
    if (detail::dispatch(*this, e)) return;   // a control may refuse fonts
    detail::apply_font(d_->widget, face, points, bold, italic);
}

void Window::set_font(const Font& font) {
    if (!d_->widget) return;
    Event e;
    e.kind = EventKind::Font;
    if (detail::dispatch(*this, e)) return;
    QFont f = d_->widget->font();
    f.setFamily(QString::fromStdString(host_font_family(font.face, font.pitch_and_family)));
    // A negative height is the character height itself, so -13 gives 13 pixels, while a cell
    // height of 20 gives 20 * 8 / 10 = 16. Zero leaves the present size alone.
    if (font.height != 0) {
        // A positive height is the cell: take the character height at the usual leading.
        int px = font.height < 0 ? -font.height : std::max(1, font.height * 8 / 10);
        f.setPixelSize(std::max(1, px));
    }
    f.setWeight(font.weight >= FW_BOLD ? QFont::Bold : QFont::Normal);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeout);
    d_->widget->setFont(f);
}

// Can be called before the first paint: the bitmap is then created in the widget's size, at least
// 1 by 1, and filled with the background. It does not clear the dirty state, so a pending Paint
// event still comes.
Bitmap& Window::buffer() {
    if (!d_->buffer) {
        d_->buffer = std::make_unique<Bitmap>();
        QSize sz = d_->widget ? d_->widget->size() : QSize(1, 1);
        d_->buffer->reset(std::max(1, sz.width()), std::max(1, sz.height()),
                          d_->has_background ? d_->background : rgb(255, 255, 255));
    }
    return *d_->buffer;
}

bool Window::has_buffer() const { return d_->wants_buffer; }

// Shows what the program drew into the buffer directly. The window is not marked dirty, so this by
// itself causes no Paint event that would draw over it.
void Window::show_buffer() {
    if (d_->widget) d_->widget->update();
}

bool Window::grab_to_png(const std::string& host_path) const {
    if (!d_->widget) return false;
    QPixmap pm = d_->widget->grab();
    return pm.save(QString::fromStdString(host_path), "PNG");
}

// Close counts as handled even for a child, where nothing happens; this makes closeEvent ignore
// the request, so Qt does not hide the child either.
bool Window::default_event(const Event& e) {
    if (e.kind == EventKind::Close) {
        // Top-level windows close; children ignore the request.
        if (d_->widget && d_->widget->isWindow()) d_->widget->hide();
        return true;
    }
    return false;
}

// ---------------- DrawWindow ----------------

namespace {
std::unique_ptr<Window::Impl> draw_impl(Window* parent, int id) {
    auto d = std::make_unique<Window::Impl>();
    d->parent = parent;
    d->id = id;
    d->wants_buffer = true;
    return d;
}
}  // namespace

DrawWindow::DrawWindow(Window* parent, int id, Rect r) : Window(draw_impl(parent, id)) {
    QWidget* pw = parent ? parent->impl()->widget : nullptr;
    auto* w = new HostWidget(pw);
    // Attached before it is moved, so that the widget already leads to this window when the
    // geometry changes. Qt does not show a child added to a visible parent by itself, hence the
    // explicit show; without a parent widget it stays hidden.
    detail::attach_widget(*this, w);
    move(r);
    if (pw) w->show();
}

DrawWindow::DrawWindow(Window* parent, std::string_view title, Rect r, PopupTag) : Window(draw_impl(parent, 0)) {
    // The owner is the top-level widget around the parent, so the pop-up stays above the whole
    // window even when a control deep inside opened it. It is not shown until the program asks for
    // it.
    QWidget* pw = parent && parent->impl()->widget ? parent->impl()->widget->window() : nullptr;
    auto* w = new HostWidget(pw);
    w->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    detail::attach_widget(*this, w);
    set_text(title);
    move(r);
}

std::unique_ptr<DrawWindow> DrawWindow::popup(Window* parent, std::string_view title, Rect r) {
    return std::unique_ptr<DrawWindow>(new DrawWindow(parent, title, r, PopupTag{}));
}

Window* window_of_native(void* native_widget) {
    return detail::window_of(static_cast<QObject*>(native_widget));
}

// ---------------- Cursor ----------------

Cursor::Cursor(StdCursor kind) : kind_(kind) {}

// The file is not checked here. The kind stays Arrow, so set_cursor falls back to the arrow if the
// picture cannot be loaded.
Cursor Cursor::from_picture(std::string_view win_path, int hot_x, int hot_y) {
    Cursor c(StdCursor::Arrow);
    c.file_ = detail::picture_host_path(win_path);
    c.hot_ = Point{hot_x, hot_y};
    return c;
}

// Looks among the cursors first, then among the bitmaps with the same id, and throws when neither
// has it.
Cursor Cursor::from_resource(int id, int hot_x, int hot_y) {
    const FileResource* r = resources().cursor(id);
    if (!r) r = resources().bitmap(id);
    if (!r) throw ResourceError("no cursor resource " + std::to_string(id));
    Cursor c(StdCursor::Arrow);
    c.file_ = r->host_path();
    c.hot_ = Point{hot_x, hot_y};
    // A hot spot of (0, 0) is read as not given, and the one stored in the file's first picture is
    // used instead. Any other value from the caller wins over the file.
    if (hot_x == 0 && hot_y == 0 && is_icon_file(c.file_)) {
        const std::vector<IconImage> pictures = read_icon_file(c.file_);
        if (!pictures.empty()) c.hot_ = Point{pictures.front().hot_x, pictures.front().hot_y};
    }
    return c;
}

}  // namespace plat
