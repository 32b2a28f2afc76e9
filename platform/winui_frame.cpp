// The frame window with its menu bar, tool bar, tool box, status bar, accelerators and command
// routing, and the MDI client with its children.
#include "platform/textcodec.h"
#include "platform/winui_app.h"
#include "platform/winui_private.h"

#include <map>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDockWidget>
#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QStatusBar>
#include <QThread>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <set>

namespace plat {

// ---------------- tool bars ----------------

struct ToolBar::Impl {
    FrameWindow* frame = nullptr;
    bool box = false;
    int columns = 1;
    QToolBar* bar = nullptr;         // tool bar
    QDockWidget* dock = nullptr;     // tool box
    QWidget* grid_host = nullptr;
    QGridLayout* grid = nullptr;
    // The next free cell of the tool box grid; place() and add_separator() move it on, and col
    // stays below columns. A tool bar leaves both at 0.
    int row = 0, col = 0;
    // Read at each click, not fixed when a button is made, so set_exclusive() also changes how
    // existing buttons behave.
    bool exclusive = false;
    // In the order added. The buttons are Qt children of the bar or the grid host, so these
    // pointers own nothing.
    std::vector<std::pair<int, QToolButton*>> buttons;
    std::map<int, std::string> pictures;   // the picture each button shows, as it was named

    // A tool bar appends; a tool box fills its grid row by row. With 2 columns, three buttons land
    // in (0,0), (0,1) and (1,0), leaving row 1, col 1 as the next free cell.
    void place(QWidget* w) {
        if (!box) {
            bar->addWidget(w);
            return;
        }
        grid->addWidget(w, row, col);
        if (++col >= columns) {
            col = 0;
            ++row;
        }
    }
    // The first button added for a command wins when two share one. The callers treat null as a
    // button that does not exist.
    QToolButton* find(int command) const {
        for (auto& [c, b] : buttons)
            if (c == command) return b;
        return nullptr;
    }
};

// The widgets are created as descendants of the frame's main window, so the frame must already
// have its widget. A column count below 1 is taken as 1 and matters only to the tool box.
ToolBar::ToolBar(FrameWindow& frame, bool tool_box, int columns) : d_(std::make_unique<Impl>()) {
    d_->frame = &frame;
    d_->box = tool_box;
    d_->columns = std::max(1, columns);
    auto* mw = static_cast<QMainWindow*>(frame.impl()->widget);
    if (!tool_box) {
        d_->bar = new QToolBar(mw);
        d_->bar->setMovable(false);
        mw->addToolBar(Qt::TopToolBarArea, d_->bar);
    } else {
        d_->dock = new QDockWidget(mw);
        d_->dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
        d_->grid_host = new QWidget(d_->dock);
        d_->grid = new QGridLayout(d_->grid_host);
        d_->grid->setSpacing(1);
        d_->grid->setContentsMargins(2, 2, 2, 2);
        d_->grid->setAlignment(Qt::AlignTop);
        d_->dock->setWidget(d_->grid_host);
        mw->addDockWidget(Qt::LeftDockWidgetArea, d_->dock);
    }
}

// Frees only the bookkeeping; the Qt widgets belong to the main window. ~FrameWindow drops its
// tool bars just before it releases that window.
ToolBar::~ToolBar() = default;

// An empty tooltip falls back to the command's own text, while the status bar hint comes from the
// command in either case.
void ToolBar::add_button(int command, std::string_view picture, std::string_view tooltip) {
    Button b;
    b.command = command;
    b.picture = std::string(picture);
    b.tooltip = tooltip.empty() ? command_tooltip(command) : std::string(tooltip);
    b.hint = command_hint(command);
    add_button(b);
}

// The button shows its picture when that loads, and otherwise the command number as text, so a
// button with a missing picture can still be seen and used. The pressed and disabled pictures
// count only when the main one loaded.
void ToolBar::add_button(const Button& button) {
    const int command = button.command;
    QWidget* parent = d_->box ? d_->grid_host : static_cast<QWidget*>(d_->bar);
    auto* b = new QToolButton(parent);
    auto pixmap = [](const std::string& picture) {
        return picture.empty() ? QPixmap() : QPixmap(QString::fromStdString(detail::picture_host_path(picture)));
    };
    QPixmap pm = pixmap(button.picture);
    if (!pm.isNull()) {
        QIcon icon(pm);
        QPixmap down = pixmap(button.pressed_picture);
        QPixmap off = pixmap(button.disabled_picture);
        // Without a disabled picture Qt derives a greyed one from the normal icon.
        if (!off.isNull()) icon.addPixmap(off, QIcon::Disabled);
        b->setIcon(icon);
        b->setIconSize(pm.size());
        if (!down.isNull()) {
            // The pressed picture shows while the button is held down.
            QObject::connect(b, &QToolButton::pressed, b, [b, down] { b->setIcon(QIcon(down)); });
            QObject::connect(b, &QToolButton::released, b, [b, icon] { b->setIcon(icon); });
        }
    } else {
        b->setText(QString::number(command));
    }
    b->setToolTip(latin1_to_qstring(button.tooltip));
    b->setStatusTip(latin1_to_qstring(button.hint));
    b->setCheckable(d_->exclusive);
    FrameWindow* frame = d_->frame;
    Impl* d = d_.get();
    // Qt toggles a checkable button before it emits clicked, so clicking the tool that is already
    // down would release it. Setting every button from the comparison puts it down again and
    // raises the others. This happens before the command is sent, so the frame's handler already
    // sees the new state; setChecked() does not emit clicked, so nothing recurses.
    QObject::connect(b, &QToolButton::clicked, [frame, d, command] {
        if (d->exclusive)
            for (auto& [c, other] : d->buttons) other->setChecked(c == command);
        frame->send(Event::command(command));
    });
    d_->buttons.emplace_back(command, b);
    // Recorded even when the picture could not be loaded, so button_picture() gives back the name
    // that was asked for.
    d_->pictures[command] = button.picture;
    d_->place(b);
}

// The new picture is loaded before anything changes: for an unknown command or a picture that does
// not load, the button, its icon size and the recorded name stay as they were, and the result is
// false.
bool ToolBar::set_button_picture(int command, std::string_view picture) {
    QToolButton* b = d_->find(command);
    if (!b) return false;
    const QPixmap pm(QString::fromStdString(detail::picture_host_path(picture)));
    if (pm.isNull()) return false;
    b->setIcon(QIcon(pm));
    b->setIconSize(pm.size());
    d_->pictures[command] = std::string(picture);
    return true;
}

// Resource ids travel as names: bitmap 120 becomes "#120", which is also what button_picture()
// then returns.
bool ToolBar::set_button_picture(int command, int bitmap_resource) {
    return set_button_picture(command, "#" + std::to_string(bitmap_resource));
}

std::string ToolBar::button_picture(int command) const {
    auto it = d_->pictures.find(command);
    return it == d_->pictures.end() ? std::string() : it->second;
}

void ToolBar::add_button(int command, int bitmap_resource, std::string_view tooltip) {
    add_button(command, "#" + std::to_string(bitmap_resource), tooltip);
}

// Both palette roles get the color, and auto fill is switched on because a plain child widget
// otherwise lets its parent's background show through.
void ToolBar::set_background(Color c) {
    QWidget* w = d_->box ? static_cast<QWidget*>(d_->grid_host) : static_cast<QWidget*>(d_->bar);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, QColor(red_of(c), green_of(c), blue_of(c)));
    pal.setColor(QPalette::Button, QColor(red_of(c), green_of(c), blue_of(c)));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

void ToolBar::enable_button(int command, bool enabled) {
    if (QToolButton* b = d_->find(command)) b->setEnabled(enabled);
}

bool ToolBar::is_button_enabled(int command) const {
    QToolButton* b = d_->find(command);
    return b && b->isEnabled();
}

std::string ToolBar::hint(int command) const {
    QToolButton* b = d_->find(command);
    return b ? qstring_to_latin1(b->statusTip()) : std::string();
}

// A tool bar uses Qt's separator and ignores the width. In a tool box the gap is an empty grid row
// of that height, so an unfinished row is closed first. With 2 columns and three buttons the cell
// is row 1, col 1: the gap becomes row 2 and the next button starts row 3.
void ToolBar::add_separator(int width) {
    if (!d_->box) {
        d_->bar->addSeparator();
        return;
    }
    if (d_->col != 0) {
        d_->col = 0;
        ++d_->row;
    }
    d_->grid->setRowMinimumHeight(d_->row, width);
    ++d_->row;
}

// Applies to the buttons already there as well as later ones. A button that stops being checkable
// also loses its down state in Qt.
void ToolBar::set_exclusive(bool exclusive) {
    d_->exclusive = exclusive;
    for (auto& [c, b] : d_->buttons) b->setCheckable(exclusive);
}

// The button is made checkable first because Qt ignores setChecked() on one that is not. No
// command is sent, and the other buttons keep their state even in an exclusive tool box.
void ToolBar::set_checked(int command, bool down) {
    if (QToolButton* b = d_->find(command)) {
        b->setCheckable(true);
        b->setChecked(down);
    }
}
bool ToolBar::is_checked(int command) const {
    QToolButton* b = d_->find(command);
    return b && b->isChecked();
}
// Only the tool box has a dock to float; on a tool bar this does nothing, and is_floating() stays
// false.
void ToolBar::set_floating(bool floating) {
    if (d_->dock) d_->dock->setFloating(floating);
}
bool ToolBar::is_floating() const { return d_->dock && d_->dock->isFloating(); }
int ToolBar::button_count() const { return static_cast<int>(d_->buttons.size()); }
std::string ToolBar::tooltip(int command) const {
    QToolButton* b = d_->find(command);
    return b ? qstring_to_latin1(b->toolTip()) : std::string();
}
// Goes through Qt's own click, so the handler made in add_button() runs as for the mouse,
// including the exclusive switch. True means the button was pressed, not that something handled
// its command.
bool ToolBar::click(int command) {
    QToolButton* b = d_->find(command);
    if (!b || !b->isEnabled()) return false;
    b->click();
    return true;
}
// Asks the frame alone; the menu popups also ask the client and the active MDI child.
void ToolBar::refresh_enabled() {
    for (auto& [c, b] : d_->buttons) b->setEnabled(d_->frame->command_enabled(c));
}

// ---------------- frame ----------------

struct FrameWindow::FrameImpl {
    Menu menu;
    // Until set_menu() sets this, redraw_menu_bar() leaves the window without a menu bar and
    // choose_menu_command() refuses every command.
    bool has_menu = false;
    AcceleratorTable accel;
    // Each is created on the first call of tool_bar() or tool_box().
    std::unique_ptr<ToolBar> bar, box;
    // Null until the first status text; like the indicators it is a child of the main window and
    // is not deleted here.
    QLabel* status = nullptr;
    std::vector<QLabel*> indicators;
    // Owned here while its Qt widget sits inside the main window as the central widget, which is
    // why the destructor drops the client before releasing that window.
    std::unique_ptr<Window> client;
    bool main = false;
};

namespace {

// Frames in order of creation, entered by the constructor and removed by the destructor. The
// pointers do not own the frames.
std::vector<FrameWindow*> g_frames;
// The frames whose destruction ends the message loop.
std::set<const FrameWindow*> g_main_frames;

// Turns Qt's close request into a Close event of the owning frame. The owner is cleared before the
// widget is released, so a late close request does not reach a frame being destroyed.
class FrameWidget : public QMainWindow {
public:
    Window* owner = nullptr;

protected:
    void closeEvent(QCloseEvent* ce) override {
        if (!owner) return;
        Event e;
        e.kind = EventKind::Close;
        // FrameWindow::default_event() answers true after destroying the frame itself, and a
        // handler that refuses the close answers true as well. In both cases Qt must not carry out
        // its own close on top.
        if (detail::dispatch(*owner, e)) ce->ignore();
    }
};

std::unique_ptr<Window::Impl> frame_impl() { return std::make_unique<Window::Impl>(); }


// Accelerators of frames act before the focused window sees the key.
class KeyFilter : public QObject {
public:
    // Sits on the application object, so it sees a key press before the widget it is meant for.
    // Returning true swallows the key; false lets it go its normal way.
    bool eventFilter(QObject* obj, QEvent* ev) override {
        if (ev->type() != QEvent::KeyPress || !obj->isWidgetType()) return false;
        // The table is looked up by the top-level window of the key's target. A dialog is no frame
        // and has no table, so its keys pass through even while a frame behind it has
        // accelerators.
        QWidget* top = static_cast<QWidget*>(obj)->window();
        Window* w = detail::window_of(top);
        if (!w) return false;
        const AcceleratorTable* table = detail::accelerators_of(*w);
        if (!table) return false;
        auto* ke = static_cast<QKeyEvent*>(ev);
        int vk = detail::qt_key_to_vk(ke->key());
        int cmd = table->command_for(vk, detail::qt_mods_to_keys(ke->modifiers()));
        if (!cmd) return false;
        // The key of a disabled command is still swallowed: it must not arrive as typing in the
        // focused control.
        if (w->command_enabled(cmd)) w->send(Event::command(cmd));
        return true;
    }
};

}  // namespace

namespace detail {

// Finds the frame through the list, so it has an effect only while the frame is still registered.
// ~FrameWindow takes itself out first, and any call after that does nothing, as does one for
// another kind of window.
void window_destroyed(Window& w) {
    for (FrameWindow* f : g_frames)
        if (f == &w) {
            // Only a running loop is told to end: a quit with none running would make the next
            // modal dialog's loop end at once.
            if (g_main_frames.count(f) && QThread::currentThread()->loopLevel() > 0) quit_application(0);
            return;
        }
}

void redraw_menu_bars() {
    for (FrameWindow* f : g_frames) f->redraw_menu_bar();
}

// The list check turns away a frame whose destructor has already unregistered it.
const AcceleratorTable* accelerators_of(Window& top) {
    auto* f = dynamic_cast<FrameWindow*>(&top);
    if (!f) return nullptr;
    for (FrameWindow* g : g_frames)
        if (g == f) return f->accelerator_table();
    return nullptr;
}

// May be called repeatedly: one filter is installed for the process, and a call made before the
// application object exists leaves it to a later one.
void install_key_filter() {
    static KeyFilter* filter = nullptr;
    if (!filter && QCoreApplication::instance()) {
        filter = new KeyFilter();
        qApp->installEventFilter(filter);
    }
}

}  // namespace detail

FrameWindow::FrameWindow(std::string_view title, Rect r) : Window(frame_impl()), f_(std::make_unique<FrameImpl>()) {
    auto* w = new FrameWidget();
    w->owner = this;
    detail::attach_widget(*this, w);
    set_text(title);
    move(r);
    f_->main = g_frames.empty();   // the first frame is the main one unless told otherwise
    if (f_->main) g_main_frames.insert(this);
    // Must follow the test for the main frame, which would otherwise find this frame in the list
    // and never see it empty. Once all frames are gone, the next one created is a main frame
    // again.
    g_frames.push_back(this);
}

// The order matters. Leaving the lists first keeps the key filter and the menu redraw away from a
// half-destroyed frame; the client and tool bars go while the main window they live in still
// exists; the widget loses its owner and is released last.
FrameWindow::~FrameWindow() {
    g_frames.erase(std::remove(g_frames.begin(), g_frames.end(), this), g_frames.end());
    g_main_frames.erase(this);
    f_->client.reset();
    f_->bar.reset();
    f_->box.reset();
    if (auto* fw = dynamic_cast<FrameWidget*>(impl()->widget)) fw->owner = nullptr;
    detail::release_widget(*this);
}

void FrameWindow::set_menu(const Menu& menu) {
    f_->menu = menu;
    f_->has_menu = true;
    redraw_menu_bar();
}

Menu FrameWindow::menu() const { return f_->menu; }

// Rebuilds the whole bar from the stored menu, so it has to run again after the menu's top level
// changes. Separators at the top level are skipped.
void FrameWindow::redraw_menu_bar() {
    auto* mw = static_cast<QMainWindow*>(impl()->widget);
    if (!mw || !f_->has_menu) return;
    QMenuBar* bar = mw->menuBar();
    bar->clear();
    for (const auto& it : f_->menu.data()->items) {
        if (it.separator) continue;
        if (it.popup) {
            QMenu* qm = bar->addMenu(detail::menu_label(it.text));
            auto data = it.popup;
            // A command of the frame goes on to the active MDI child and the client: the item is
            // offered only when none of them refuses it.
            auto enabled = [this](int id) {
                if (!command_enabled(id)) return false;
                if (auto* mdi = dynamic_cast<MdiClient*>(f_->client.get()))
                    if (MdiChild* c = mdi->active_child())
                        if (!c->command_enabled(id)) return false;
                return !f_->client || f_->client->command_enabled(id);
            };
            detail::build_qmenu(qm, data, this, enabled);
            // Enablers are asked again each time the popup opens.
            QObject::connect(qm, &QMenu::aboutToShow, [qm, data, this, enabled] { detail::build_qmenu(qm, data, this, enabled); });
        } else {
            QAction* a = bar->addAction(detail::menu_label(it.text));
            int id = it.id;
            // An item without a popup takes its state when the bar is built; no enabler is asked
            // for it until the next redraw.
            a->setEnabled(!it.grayed);
            QObject::connect(a, &QAction::triggered, [this, id] { send(Event::command(id)); });
        }
    }
}

void FrameWindow::set_accelerators(const AcceleratorTable& table) { f_->accel = table; }

// Throws before touching the current table, so a missing resource leaves the old accelerators in
// force.
void FrameWindow::set_accelerators(int resource_id) {
    const AcceleratorTable* t = resources().accelerator_table(resource_id);
    if (!t) throw ResourceError("no accelerator resource " + std::to_string(resource_id));
    f_->accel = *t;
}

const AcceleratorTable* FrameWindow::accelerator_table() const { return &f_->accel; }

// Stands in for the user picking an item: the command must be in the menu, not grayed there, and
// enabled by the frame. The client and the MDI child are not asked here. True means the command
// was sent.
bool FrameWindow::choose_menu_command(int command) {
    if (!f_->has_menu || !f_->menu.contains(command) || !f_->menu.is_enabled(command) || !command_enabled(command))
        return false;
    send(Event::command(command));
    return true;
}

ToolBar& FrameWindow::tool_bar() {
    if (!f_->bar) f_->bar = std::make_unique<ToolBar>(*this, false, 1);
    return *f_->bar;
}

// The column count takes effect only on the call that creates the box; later calls return the same
// box whatever they pass.
ToolBar& FrameWindow::tool_box(int columns) {
    if (!f_->box) {
        f_->box = std::make_unique<ToolBar>(*this, true, columns);
        // Choosing one tool releases the one chosen before.
        f_->box->set_exclusive(true);
    }
    return *f_->box;
}

// The label is created with the first text and stretches over the space the indicators leave free.
void FrameWindow::set_status_text(std::string_view text) {
    auto* mw = static_cast<QMainWindow*>(impl()->widget);
    if (!mw) return;
    if (!f_->status) {
        f_->status = new QLabel(mw);
        mw->statusBar()->addWidget(f_->status, 1);
    }
    f_->status->setText(latin1_to_qstring(text));
}

std::string FrameWindow::status_text() const { return f_->status ? qstring_to_latin1(f_->status->text()) : ""; }

void FrameWindow::show_command_hint(int command) { set_status_text(command_hint(command)); }

// A width of 0 or less keeps the label's present width. The empty text is set only to have the
// label made, so an existing text survives.
void FrameWindow::set_status_field(int width, Color background) {
    auto* mw = static_cast<QMainWindow*>(impl()->widget);
    if (!mw) return;
    if (!f_->status) set_status_text("");
    if (width > 0) f_->status->setFixedWidth(width);
    QStatusBar* bar = mw->statusBar();
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, QColor(red_of(background), green_of(background), blue_of(background)));
    bar->setPalette(pal);
    bar->setAutoFillBackground(true);
}

// The labels are made once, on the first switch on; after that only their visibility changes.
// Switching off before that finds an empty list and creates none.
void FrameWindow::set_status_indicators(bool on) {
    auto* mw = static_cast<QMainWindow*>(impl()->widget);
    if (!mw) return;
    if (on && f_->indicators.empty()) {
        for (const char* t : {"CAP", "NUM", "SCRL", "OVR"}) {
            auto* l = new QLabel(t, mw);
            l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            mw->statusBar()->addPermanentWidget(l);
            f_->indicators.push_back(l);
        }
    }
    for (QLabel* l : f_->indicators) l->setVisible(on);
    if (!f_->status) set_status_text("");
}

// The assignment destroys the previous client before the new one is placed. A client without a
// widget is kept and still receives commands, but nothing is shown for it. Null removes the
// client.
void FrameWindow::set_client(std::unique_ptr<Window> client) {
    auto* mw = static_cast<QMainWindow*>(impl()->widget);
    f_->client = std::move(client);
    if (mw && f_->client && f_->client->impl()->widget) {
        mw->setCentralWidget(f_->client->impl()->widget);
        f_->client->impl()->widget->show();
    }
}

Window* FrameWindow::client() const { return f_->client.get(); }

void FrameWindow::show_maximized() {
    if (impl()->widget) impl()->widget->showMaximized();
}

// With an MDI client a command goes to the active child first and reaches the client only when the
// child returns false. With another kind of client it goes there directly.
bool FrameWindow::default_event(const Event& e) {
    if (e.kind == EventKind::Command && f_->client) {
        // Commands of the frame go on to the active MDI child, then to the client.
        if (auto* mdi = dynamic_cast<MdiClient*>(f_->client.get()))
            if (MdiChild* c = mdi->active_child())
                if (c->send(e)) return true;
        // The client's answer is final: Window::default_event() sees a command only in a frame
        // without a client.
        return f_->client->send(e);
    }
    if (e.kind == EventKind::Close) {
        // A close request the program does not refuse destroys the frame; the main frame's
        // destruction ends the message loop.
        destroy();
        return true;
    }
    return Window::default_event(e);
}

// Adds this frame to the main ones or removes it without changing the others, so several frames
// can be main together and the destruction of any of them ends a running loop.
void FrameWindow::set_main_window(bool main) {
    f_->main = main;
    if (main) g_main_frames.insert(this);
    else g_main_frames.erase(this);
    static bool watching = false;
    if (main && !watching && QCoreApplication::instance()) {
        watching = true;
        // Connected once for the process, on the first call that makes a frame main while the
        // application exists. The handler looks up the main frames at each activation, so later
        // ones need no connection of their own.
        QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp, [](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) application_activated();
        });
    }
}

void application_activated() {
    Event e;
    e.kind = EventKind::ActivateApp;
    e.a = 1;
    // A handler may open or destroy frames and so change g_frames; walking a copy keeps the loop's
    // iterators valid.
    const std::vector<FrameWindow*> frames = g_frames;
    for (FrameWindow* f : frames) {
        // Checked at each turn because an earlier handler may have destroyed this frame in the
        // meantime.
        if (!f->f_->main || f->is_destroyed()) continue;
        detail::dispatch(*f, e);
        if (Window* client = f->client()) detail::dispatch(*client, e);
    }
}

// ---------------- MDI ----------------

namespace {
struct MdiState {
    std::vector<std::unique_ptr<MdiChild>> children;
};
// Owns the children of each client. The entry is made in the client's constructor and erased in
// its destructor.
std::map<const MdiClient*, MdiState> g_mdi;

std::unique_ptr<Window::Impl> mdi_impl(Window* frame) {
    auto d = std::make_unique<Window::Impl>();
    d->parent = frame;
    return d;
}
std::unique_ptr<Window::Impl> child_impl(Window* client) {
    auto d = std::make_unique<Window::Impl>();
    d->parent = client;
    d->wants_buffer = true;
    return d;
}
}  // namespace

MdiClient::MdiClient(Window* frame) : Window(mdi_impl(frame)) {
    QWidget* pw = frame ? frame->impl()->widget : nullptr;
    auto* area = new QMdiArea(pw);
    detail::attach_widget(*this, area);
    g_mdi[this];
}

MdiClient::~MdiClient() {
    // Deletes the child objects while the MDI area that holds their widgets still exists; the area
    // is released after them.
    g_mdi.erase(this);
    detail::release_widget(*this);
}

// The client owns the child, and the reference stays good until the client is destroyed: growing
// the vector moves only the pointers, and closing a child does not take it out of the list.
MdiChild& MdiClient::create_child(std::string_view title, Rect r) {
    auto child = std::make_unique<MdiChild>(*this, title, r);
    MdiChild& ref = *child;
    g_mdi[this].children.push_back(std::move(child));
    return ref;
}

// In order of creation, closed children included; check is_destroyed() before using one.
std::vector<MdiChild*> MdiClient::children() const {
    std::vector<MdiChild*> out;
    auto it = g_mdi.find(this);
    if (it != g_mdi.end())
        for (auto& c : it->second.children) out.push_back(c.get());
    return out;
}

MdiChild* MdiClient::active_child() const {
    auto* area = static_cast<QMdiArea*>(impl()->widget);
    if (!area) return nullptr;
    QMdiSubWindow* sub = area->activeSubWindow();
    // A closed child's sub window is only hidden and may still be the area's active one, so hidden
    // and destroyed ones are passed over here.
    if (sub && !sub->isHidden())
        if (auto* c = dynamic_cast<MdiChild*>(detail::window_of(sub->widget())))
            if (!c->is_destroyed()) return c;
    // Without a window system nothing becomes active; the newest open child stands in.
    auto kids = children();
    // Walks from the newest back: with A, B and C created in turn and C closed, B is returned.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (!(*it)->is_destroyed() && (*it)->is_visible()) return *it;
    return nullptr;
}

void MdiClient::activate(MdiChild& child) {
    auto* area = static_cast<QMdiArea*>(impl()->widget);
    QWidget* w = child.impl()->widget;
    if (!area || !w) return;
    // The area knows only its sub windows, so the child is found by the widget inside. Nothing
    // happens when no sub window holds it.
    for (QMdiSubWindow* sub : area->subWindowList())
        if (sub->widget() == w) area->setActiveSubWindow(sub);
}

void MdiClient::tile() {
    if (auto* area = static_cast<QMdiArea*>(impl()->widget)) area->tileSubWindows();
}
void MdiClient::cascade() {
    if (auto* area = static_cast<QMdiArea*>(impl()->widget)) area->cascadeSubWindows();
}

// Closing destroys the child's window but keeps the object in the client's list.
bool MdiChild::default_event(const Event& e) {
    if (e.kind != EventKind::Close) return Window::default_event(e);
    destroy();
    if (QWidget* w = impl()->widget)
        if (QWidget* sub = w->parentWidget()) sub->hide();
    return true;
}

// The client must still have its MDI area. The host widget starts without a parent because
// addSubWindow() wraps it in a sub window and takes it over.
MdiChild::MdiChild(MdiClient& client, std::string_view title, Rect r) : Window(child_impl(&client)) {
    auto* area = static_cast<QMdiArea*>(client.impl()->widget);
    QWidget* w = detail::make_host_widget(nullptr);
    detail::attach_widget(*this, w);
    set_text(title);
    QMdiSubWindow* sub = area->addSubWindow(w);
    // Applied to the sub window, so the rectangle includes the title bar and border; the drawing
    // area inside is smaller.
    sub->setGeometry(r.left, r.top, r.width(), r.height());
    sub->show();
}

}  // namespace plat
