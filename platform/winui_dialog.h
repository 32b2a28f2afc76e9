// Dialogs made from resource templates, modal or modeless, with one event handler each; their
// controls by id; custom control classes registered by name; and the dialog script that drives
// dialogs in headless tests.
#pragma once
#include "platform/msgbox.h"
#include "platform/rcscript.h"
#include "platform/winui_window.h"

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class TableEditor;

// Check states.
constexpr int BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2;

class Control : public Window {
public:
    // A control on any window, placed in pixels of the parent's client area (dialogs make theirs
    // from their template); its notifications go to the parent as commands.
    Control(Window& parent, const ControlTemplate& t, Rect pixels);
    ~Control() override;

    ControlKind kind() const;
    const std::string& class_name() const;
    uint32_t style() const;

    // Text of statics, edits, buttons, the edit part of combo boxes.
    std::string get_text() const;
    void put_text(std::string_view text);   // edits notify EN_CHANGE as on Windows
    std::string text() const override { return get_text(); }
    void set_text(std::string_view text) override { put_text(text); }
    // The text as a whole number; ok false (and 0) when it is none.
    int get_int(bool* ok = nullptr) const;
    void put_int(int value);

    // Check boxes and radio buttons.
    int check_state() const;
    void set_check(int state);
    bool is_checked() const { return check_state() == BST_CHECKED; }

    // List and combo boxes. Sorted lists insert in order; indexes from 0; -1 = none.
    int add_item(std::string_view text);
    int insert_item(int index, std::string_view text);
    bool delete_item(int index);
    void clear_items();
    int item_count() const;
    std::string item_text(int index) const;
    int find_item_exact(std::string_view text) const;   // case-insensitive, as Windows looks up
    int selection() const;
    void set_selection(int index);                      // no notification
    std::vector<int> selections() const;                // multi-select lists
    void set_item_selected(int index, bool selected);
    // Selects as the user would: the parent gets LBN_SELCHANGE / CBN_SELCHANGE.
    void choose_item(int index);
    // A double click on an item: it is chosen, then the parent gets LBN_DBLCLK (or CBN_DBLCLK).
    void double_click_item(int index);
    // Owner-drawn lists and combo boxes (LBS_OWNERDRAWFIXED, CBS_OWNERDRAWFIXED): the height of
    // every item and, for multi-column lists, the width of a column, in pixels.
    void set_item_height(int pixels);
    void set_column_width(int pixels);
    bool owner_drawn_items() const;
    // Combo boxes: the height of the control with its list dropped down, as Windows counts it.
    void set_drop_height(int pixels);
    int drop_height() const;
    // Draws one item through the dialog's DrawItem handler into a picture of the item's size,
    // with the action and state the list would give it now.
    Bitmap draw_item(int index);
    // A number kept with an item (0 until set).
    void set_item_data(int index, long data);
    long item_data(int index) const;

    // Edits.
    void set_limit(int chars);
    // Selects characters start..end (end -1: to the end of the text).
    void select_text(int start, int end = -1);
    std::string selected_text() const;
    void set_read_only(bool read_only);
    bool is_read_only() const;

    // Scroll bars.
    void set_scroll_range(int min, int max);
    int scroll_pos() const;
    void set_scroll_pos(int pos);

    // Tab strips.
    int add_tab(std::string_view text);
    int tab_count() const;
    int current_tab() const;
    void set_current_tab(int index);

    // Picture controls: a picture file (Windows path) or a BITMAP resource id as "#id".
    bool set_picture(std::string_view picture);

    // As a click of the user: buttons notify BN_CLICKED, check boxes and radio buttons also
    // change their state when they are automatic ones.
    void click();

    // The table editor of a table control, created by TableEditor::init.
    TableEditor* table() const;
    void set_table(std::unique_ptr<TableEditor> table);

    struct Parts;
    Parts* parts() const { return p_.get(); }

protected:
    bool default_event(const Event& e) override;

private:
    std::unique_ptr<Parts> p_;
};

// Custom control classes: a control of the class in a template is a drawing window whose
// events all go to the class handler first (create, paint, mouse, keys, user events).
void register_control_class(std::string_view name, EventHandler handler);
bool control_class_registered(std::string_view name);
void clear_control_classes();   // for tests

// The dialog package's field list: the fields whose values a dialog gives back, texts and list
// buttons, some texts with a length limit. The limit is a check made when OK is accepted, not a
// typing limit: a longer text is refused with an error box naming the field and its limit.
struct DialogField {
    int id = 0;
    std::string name;        // how the length error names the field
    int length_limit = 0;    // 0: no limit
    bool list_button = false;
    bool check_box = false;
};
struct FieldValue {
    int id = 0;
    std::string text;        // a text field's text, a list button's selected item, a check box's "1" or "0"
    int index = -1;          // a list button's selected index (-1: none), a check box's state
};

class Dialog : public Window {
public:
    // Throws ResourceError when the template is missing.
    Dialog(int resource_id, Window* owner, EventHandler handler = {});
    Dialog(std::string_view resource_name, Window* owner, EventHandler handler = {});
    ~Dialog() override;

    // Runs the dialog until it ends; returns the code given to end() (IDCANCEL when it was
    // closed otherwise).
    int run_modal();
    // Shows the dialog and returns at once; it lives until it ends or is destroyed.
    void open_modeless();
    // Ends the dialog with a code. Asked from inside a handler, it takes effect when the
    // outermost handler returns.
    void end(int code);
    bool is_open() const;
    bool is_modal() const;
    int result() const;

    const DialogTemplate& dialog_template() const;
    int resource_id() const;
    DialogBaseUnits base_units() const;
    Rect dialog_to_pixels(int x, int y, int cx, int cy) const;

    // Control access; a missing id throws ResourceError at once.
    Control& control(int id) const;
    Control* find_control(int id) const;
    std::vector<Control*> controls() const;   // template order
    // A control made at run time (dialog units); it goes to the bottom of the stacking order,
    // after the template's controls, as a window created later does on Windows.
    Control& add_control(const ControlTemplate& t);

    std::string item_text(int id) const { return control(id).get_text(); }
    void set_item_text(int id, std::string_view text) { control(id).put_text(text); }
    int item_int(int id, bool* ok = nullptr) const { return control(id).get_int(ok); }
    void set_item_int(int id, int value) { control(id).put_int(value); }
    bool is_item_checked(int id) const { return control(id).is_checked(); }
    void check_item(int id, int state = BST_CHECKED) { control(id).set_check(state); }
    // Checks one radio button of first..last and clears the others.
    void check_radio(int first, int last, int id);
    // The checked radio button of first..last, or 0.
    int checked_radio(int first, int last) const;
    void enable_item(int id, bool enabled) { control(id).enable(enabled); }
    void show_item(int id, bool visible) { control(id).show(visible); }
    void focus_item(int id) { control(id).set_focus(); }
    // Presses a button as the user would (tests and keyboard).
    void press(int id) { control(id).click(); }
    int default_button() const;   // id of the DEFPUSHBUTTON, else 0

    // The field list (see DialogField). The values can be asked for while the dialog runs and
    // after it ended, as long as the dialog object lives.
    void set_fields(std::vector<DialogField> fields);
    const std::vector<DialogField>& fields() const;
    std::vector<FieldValue> field_values() const;
    // The length check of OK: true when every limited text fits; otherwise the error box, the
    // focus on the first field too long with its text selected, and false.
    bool check_field_lengths();

    // A status line along the foot of the dialog, below the template's area and kStatusLineUnits
    // dialog units high: the dialog grows by its height when it is first shown, and keeps it.
    static constexpr int kStatusLineUnits = 10;
    void show_status_line();
    bool has_status_line() const;
    // Its text (the line is shown first when the dialog has none).
    void set_status_text(std::string_view text);
    std::string status_text() const;

    struct DlgImpl;

protected:
    bool default_event(const Event& e) override;

private:
    void build(const DialogTemplate& t, Window* owner);
    std::unique_ptr<DlgImpl> g_;
};

// Acts on dialogs when they open (after their init), in order. A modal dialog that the step
// leaves open ends with IDCANCEL, and one that opens with no step left is cancelled at once;
// both are marked in the log.
class DialogScript {
public:
    using Step = std::function<void(Dialog&)>;
    DialogScript();
    ~DialogScript();
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    // A step for the next dialog to open; with a resource id it only takes that dialog (another
    // dialog opening first is cancelled and logged as unexpected).
    void add(Step step);
    void add(int resource_id, Step step);

    struct Record {
        int resource_id = 0;
        std::string caption;
        std::string shown_caption;   // the caption when it opened (its handler may have set it)
        bool modal = true;
        int result = 0;
        bool scripted = false;   // a step acted on it
        bool left_open = false;  // the step did not end it
        bool unexpected = false; // no step was there for it
    };
    const std::vector<Record>& log() const { return log_; }
    size_t pending() const { return steps_.size(); }

    // Used by dialogs.
    bool take(int resource_id, Step& step);
    Record& record(Record r);

private:
    std::deque<std::pair<int, Step>> steps_;
    std::vector<Record> log_;
    DialogScript* previous_ = nullptr;
};
DialogScript* dialog_script();

}  // namespace plat
