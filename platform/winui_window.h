// Windows of both programs: the common window (text, visibility, geometry, focus, stacking among
// siblings, command table, timers, posted and sent events), windows that own a drawing buffer,
// the frame with menu bar, tool bar, tool box and status bar, and the MDI client with its children.
#pragma once
#include "platform/winui_types.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class Menu;
class Cursor;
class Bitmap;
struct AcceleratorTable;

class Window;
namespace detail {
bool dispatch(Window& w, const Event& e);
}

class Window {
public:
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    int id() const;                 // control id (0 for windows that are no control)
    Window* parent() const;

    // Single-byte texts, as the programs hold them: the caption, or a control's text.
    virtual std::string text() const;
    virtual void set_text(std::string_view text);

    // Visibility of the window itself; show and hide keep its place among its siblings.
    void show(bool visible = true);
    void hide() { show(false); }
    bool is_visible() const;
    void enable(bool enabled = true);
    bool is_enabled() const;

    // Geometry in pixels: rect() in the parent's client coordinates, client_rect() from 0,0.
    Rect rect() const;
    Rect client_rect() const;
    void move(const Rect& r);
    Point client_to_screen(Point p) const;
    Point screen_to_client(Point p) const;
    // The outer rectangle (frame and caption included) in screen coordinates.
    Rect window_rect() const;

    // Marks the window for repainting; update() repaints at once when something is marked.
    void invalidate();
    // Marks a part of the client for repainting, erased to the background first or not. The paint
    // event carries the part (Event::rect) and the erase flag (Event::a); a handler that refuses
    // the paint (*Event::answer = 1) leaves the picture as it was and the part still invalid.
    void invalidate_rect(const Rect& r, bool erase);
    bool is_invalid() const;
    void update();

    void set_focus();
    bool has_focus() const;

    // Stacking among siblings. bring_to_top raises above all siblings.
    void bring_to_top();
    // The child windows from the top of the stacking order down.
    std::vector<Window*> children_top_first() const;
    std::vector<int> child_ids_top_first() const;
    // The child with a control id, nullptr when there is none.
    Window* find_child(int id) const;
    // The child with a control id; a missing id is a fault of the caller: throws ResourceError.
    Window& child(int id) const;

    // Events: a command with an entry in the command table runs that entry (and counts as
    // handled, when its enabler allows it); every other event goes to the handler; what neither
    // handled gets the window's default (a dialog's OK and Cancel end it, a frame passes
    // commands on to its active MDI child and its client).
    void set_handler(EventHandler handler);
    void on_command(int command, std::function<void()> action);
    // An enabler decides whether the command's menu items and buttons are available.
    void on_command_enable(int command, std::function<bool()> enabled);
    bool command_enabled(int command) const;   // true when there is no enabler
    bool send(const Event& e);                  // runs at once (nested); true when handled
    void post(const Event& e);                  // queued; runs when messages are processed
    bool send_command(int command, int notify = 0) { return send(Event::command(command, notify)); }
    void post_command(int command, int notify = 0) { post(Event::command(command, notify)); }

    // Timers repeat every interval until killed; starting an id again restarts it.
    void start_timer(int timer_id, int interval_ms);
    void kill_timer(int timer_id);
    bool has_timer(int timer_id) const;

    void capture_mouse();
    void release_mouse();
    bool has_capture() const;
    void set_cursor(const Cursor& cursor);
    // The cursor last set on the window (the arrow when none was).
    Cursor cursor() const;
    // The window's icon from an ICON resource (its pictures in their sizes); false, and the icon
    // unchanged, when the resource or its file is missing or unreadable.
    bool set_icon(int icon_resource);
    // The largest picture of the window's icon, (0, 0) when it has none.
    Size icon_size() const;

    // Asks the window to close (its handler may refuse); destroy() closes it regardless.
    void close();
    void destroy();
    bool is_destroyed() const;

    // Background colour of the client area and colour and font of static texts.
    void set_background(Color c);
    void set_text_color(Color c);
    void set_font(std::string_view face, int points, bool bold = false, bool italic = false);
    // A font as the drawing layer describes it (height in pixels: negative for the character
    // height, positive for the cell height).
    void set_font(const Font& font);

    // The picture the window shows: drawing windows and owner-drawn controls keep their content
    // here, a paint event draws into it and the screen is refreshed from it.
    Bitmap& buffer();
    bool has_buffer() const;
    // Shows what was drawn into the buffer outside a paint event.
    void show_buffer();
    // The window as the screen would show it now (its children included), for screenshots.
    bool grab_to_png(const std::string& host_path) const;

    struct Impl;
    Impl* impl() const { return d_.get(); }

protected:
    explicit Window(std::unique_ptr<Impl> impl);
    friend struct Impl;
    friend bool detail::dispatch(Window& w, const Event& e);
    // What the window does with an event nobody handled.
    virtual bool default_event(const Event& e);

private:
    std::unique_ptr<Impl> d_;
};

// A plain child window (or a top-level one without parent) that owns a drawing buffer.
class DrawWindow : public Window {
public:
    explicit DrawWindow(Window* parent, int id = 0, Rect r = {0, 0, 100, 100});
    // A window of its own with a caption, owned by the parent (an About window): it stays with
    // its parent and goes with it. The rectangle is in screen pixels.
    static std::unique_ptr<DrawWindow> popup(Window* parent, std::string_view title, Rect r);

private:
    struct PopupTag {};
    DrawWindow(Window* parent, std::string_view title, Rect r, PopupTag);
};

// ---------------- menus ----------------
constexpr unsigned MF_CHECKED = 0x0008;
constexpr unsigned MF_GRAYED = 0x0001;

// A menu is a shared handle: changing it changes every bar and popup that shows it.
class Menu {
public:
    Menu();
    // A menu from the resources; throws ResourceError when there is none.
    static Menu from_resource(int id);
    static Menu from_resource(std::string_view name);

    void append(int command, std::string_view text, unsigned flags = 0);
    void append_separator();
    void append_popup(std::string_view text, const Menu& popup);
    void insert(int position, int command, std::string_view text, unsigned flags = 0);
    // Puts a popup in place of the item at the position (appends when the position is past the end).
    void replace_popup(int position, std::string_view text, const Menu& popup);
    void remove(int position);
    void clear();

    int count() const;
    int command_at(int position) const;        // 0 for separators and popups
    std::string text_at(int position) const;
    bool is_separator(int position) const;
    bool is_popup(int position) const;
    Menu popup_at(int position) const;

    // By command id, in this menu and its popups; false when the id is not there.
    bool contains(int command) const;
    bool check(int command, bool checked);
    bool is_checked(int command) const;
    bool enable(int command, bool enabled);
    bool is_enabled(int command) const;
    bool set_text(int command, std::string_view text);
    std::string text_of(int command) const;

    struct Data;
    const std::shared_ptr<Data>& data() const { return d_; }

private:
    std::shared_ptr<Data> d_;
};

// Shows a context menu at a client point of the owner and sends the chosen command to it.
// Returns the command, 0 when nothing was chosen. Tests answer it with popup_menu_answers().
int track_popup_menu(const Menu& menu, Window& owner, Point client_point);

// ---------------- cursors ----------------
enum class StdCursor { Arrow, Wait, Cross, IBeam, SizeAll, SizeNS, SizeWE, Hand, No };

class Cursor {
public:
    Cursor(StdCursor kind = StdCursor::Arrow);
    // A cursor from a picture file (a Windows path) with its hot spot.
    static Cursor from_picture(std::string_view win_path, int hot_x, int hot_y);
    // A cursor from a resource (CURSOR or BITMAP). A cursor file brings its own hot spot unless
    // one is given; a picture's hot spot is (0, 0) unless given.
    static Cursor from_resource(int id, int hot_x = 0, int hot_y = 0);
    StdCursor kind() const { return kind_; }
    bool is_picture() const { return !file_.empty(); }
    const std::string& file() const { return file_; }
    Point hot_spot() const { return hot_; }
    bool operator==(const Cursor& o) const { return kind_ == o.kind_ && file_ == o.file_ && hot_ == o.hot_; }

private:
    StdCursor kind_ = StdCursor::Arrow;
    std::string file_;   // host path of a picture cursor
    Point hot_;
};

// ---------------- frame ----------------
class FrameWindow;

class ToolBar {
public:
    explicit ToolBar(FrameWindow& frame, bool tool_box = false, int columns = 1);
    ~ToolBar();
    // A button with a picture (a Windows path or a BITMAP resource id); its tooltip and status
    // hint come from the string of the command unless given.
    void add_button(int command, std::string_view picture, std::string_view tooltip = {});
    void add_button(int command, int bitmap_resource, std::string_view tooltip = {});
    // A button with pictures for its released, pressed and disabled looks and its own texts.
    struct Button {
        int command = 0;
        std::string picture, pressed_picture, disabled_picture;
        std::string tooltip;
        std::string hint;      // the help-line text while the mouse is over it
    };
    void add_button(const Button& b);
    void add_separator(int width = 8);
    // Exchanges a button's picture while the program runs (a Windows path, or a BITMAP resource
    // id); false, and the picture kept, when there is no such button or picture.
    bool set_button_picture(int command, std::string_view picture);
    bool set_button_picture(int command, int bitmap_resource);
    // The picture a button shows, as it was named ("#915" for a resource).
    std::string button_picture(int command) const;
    void set_background(Color c);
    void enable_button(int command, bool enabled);
    bool is_button_enabled(int command) const;
    std::string hint(int command) const;
    void set_exclusive(bool exclusive);     // one button down at a time (tool boxes)
    void set_checked(int command, bool down);
    bool is_checked(int command) const;
    void set_floating(bool floating);
    bool is_floating() const;
    int button_count() const;
    std::string tooltip(int command) const;
    // Presses a button as a click would (tests).
    bool click(int command);
    void refresh_enabled();                 // asks the frame's command enablers again

    struct Impl;

private:
    std::unique_ptr<Impl> d_;
};

class FrameWindow : public Window {
public:
    explicit FrameWindow(std::string_view title, Rect r = {0, 0, 800, 600});
    ~FrameWindow() override;

    void set_menu(const Menu& menu);
    Menu menu() const;
    // Redraws the menu bar from the menu (after replacing popups of the bar).
    void redraw_menu_bar();
    void set_accelerators(const AcceleratorTable& table);
    void set_accelerators(int resource_id);   // throws ResourceError when missing
    const AcceleratorTable* accelerator_table() const;
    // Chooses a menu item as the user would; false when it is absent or greyed.
    bool choose_menu_command(int command);

    ToolBar& tool_bar();                      // created on first use, at the top
    ToolBar& tool_box(int columns = 2);       // created on first use, at the left, floatable
    void set_status_text(std::string_view text);
    std::string status_text() const;
    void show_command_hint(int command);      // the status-bar part of the command's string
    void set_status_indicators(bool on);      // caps, num, scroll lock and overtype panes
    // The status bar's colour and the width in pixels of its text field (0: the whole bar).
    void set_status_field(int width, Color background);

    // The client: a drawing window or an MDI client owned by the frame.
    void set_client(std::unique_ptr<Window> client);
    Window* client() const;
    void show_maximized();
    // The main frame (the first frame made, unless changed): when it is destroyed the message
    // loop ends.
    void set_main_window(bool main = true);

    struct FrameImpl;

protected:
    bool default_event(const Event& e) override;

private:
    friend void application_activated();
    std::unique_ptr<FrameImpl> f_;
};

class MdiChild;

class MdiClient : public Window {
public:
    explicit MdiClient(Window* frame);
    ~MdiClient() override;
    // A child window with a drawing buffer; the client owns it until it is closed.
    MdiChild& create_child(std::string_view title, Rect r = {0, 0, 400, 300});
    std::vector<MdiChild*> children() const;
    MdiChild* active_child() const;
    void activate(MdiChild& child);
    void tile();
    void cascade();
};

class MdiChild : public Window {
public:
    MdiChild(MdiClient& client, std::string_view title, Rect r);

protected:
    // A close request nobody refused destroys the child and takes it off the client.
    bool default_event(const Event& e) override;
};

// A window of the layer that holds the widget (nullptr for none): used by the toolkit side.
Window* window_of_native(void* native_widget);

}  // namespace plat
