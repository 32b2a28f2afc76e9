// Shared inner parts of the window layer, for the platform's own .cpp files only (the toolkit's
// classes are named here, never included).
#pragma once
#include <functional>
#include "platform/bitmap.h"
#include "platform/rcscript.h"
#include "platform/winui_window.h"

#include <map>
#include <memory>

class QWidget;
class QObject;
class QMenu;
class QString;

namespace plat {

struct MenuItem {
    int id = 0;
    std::string text;
    bool separator = false;
    bool checked = false;
    bool grayed = false;
    std::shared_ptr<Menu::Data> popup;
};

struct Menu::Data {
    std::vector<MenuItem> items;
};

struct Window::Impl {
    Window* self = nullptr;
    QWidget* widget = nullptr;   // cleared when the toolkit destroys it
    Window* parent = nullptr;
    int id = 0;
    EventHandler handler;
    std::map<int, std::function<void()>> commands;
    std::map<int, std::function<bool()>> enablers;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    int depth = 0;                          // nested dispatches running on this window
    std::function<void()> after_dispatch;   // what waits for the outermost dispatch to return
    bool destroyed = false;
    bool wants_buffer = false;
    bool dirty = true;
    // The part to paint (empty: the whole client) and whether it is erased to the background first.
    Rect invalid;
    bool erase = true;
    std::unique_ptr<Bitmap> buffer;
    bool has_text_color = false;
    Color text_color = 0;
    bool has_background = false;
    Color background = 0;
    std::unique_ptr<Cursor> cursor;   // the cursor last set on the window
    Size icon_size;                   // the largest picture of the window's icon

    ~Impl();
};

class Control;

namespace detail {

// Radio buttons of one WS_GROUP run share a group number.
void set_radio_group(Control& c, int group);
int radio_group(const Control& c);
// Asks the control's dialog to draw one owner-drawn item; false when nobody drew it.
bool draw_owner_item(Control& c, int index, bool selected, bool focused, Bitmap& canvas);

// Handler, command table, then the window's default; runs what waited for the dispatch to end.
bool dispatch(Window& w, const Event& e);
// Joins a widget to a window: the window can be found from the widget, input reaches the
// window's handler, and the window forgets the widget when the toolkit destroys it.
void attach_widget(Window& w, QWidget* widget);
// After a window's destroy event: the main frame's destruction, however it came (a close
// request, a menu's Exit, the program), ends the message loop.
void window_destroyed(Window& w);
// Marks a widget the mouse always passes through (a group box), also once it is enabled again.
void set_mouse_through(QWidget* widget);
bool mouse_through(const QWidget* widget);
// Routes the input of a further widget (an inner part of a control) to the window.
void route_widget(Window& w, QWidget* widget);
// Forgets and deletes the window's widget; derived windows call it first in their destructor so
// that the widget's last signals find them whole.
void release_widget(Window& w);
// Deletes a widget of the layer, later when a handler may still be running on it.
void dispose_widget(QWidget* widget);
Window* window_of(const QObject* widget);
// The widget of windows that draw: it shows the window's buffer and sends paint events.
QWidget* make_host_widget(QWidget* parent);
// Runs the action when the window's outermost dispatch returns (at once when none runs).
void after_dispatch(Window& w, std::function<void()> action);

// Timers and posted events (winui_app.cpp).
void timer_start(Window& w, int id, int interval_ms);
void timer_kill(Window& w, int id);
bool timer_running(const Window& w, int id);
void timers_forget(Window& w);
void post_event(Window& w, const Event& e);

// Key codes between the toolkit and Windows.
int qt_key_to_vk(int qt_key);
int vk_to_qt_key(int vk);
unsigned qt_mods_to_keys(int qt_modifiers);
int keys_to_qt_mods(unsigned mods);

// Menus in the toolkit: labels, filling a menu (chosen items go to the target as commands),
// and redrawing the bars of every frame after a menu changed.
QString menu_label(const std::string& text);
// `enabled`, when given, answers for the items instead of the target's own enablers.
void build_qmenu(QMenu* menu, const std::shared_ptr<Menu::Data>& data, Window* target,
                 const std::function<bool(int)>& enabled = {});
void redraw_menu_bars();

// The accelerators of a top-level window (winui_window.cpp), used by the key filter.
const AcceleratorTable* accelerators_of(Window& top);
void install_key_filter();

// A picture for buttons and picture controls: a Windows path, or a BITMAP resource id as text
// ("#123"); an empty path when it cannot be found.
std::string picture_host_path(std::string_view picture);

// Font of a face in points, as the toolkit font to apply (family mapped onto installed faces).
void apply_font(QWidget* widget, std::string_view face, int points, bool bold, bool italic);

}  // namespace detail
}  // namespace plat
