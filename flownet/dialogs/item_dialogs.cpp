// The branch description, text item and picture item dialogs.
#include "dialogs/item_dialogs.h"

#include "dialogs/dialog_seams.h"
#include "dialogs/input_dialog.h"
#include "model/branch.h"

#include "platform/common_dialogs.h"
#include "platform/winpath.h"
#include "platform/winui_dialog.h"

#include <cstdio>
#include <cstring>

// Moves annotation data between caller-owned buffers and four modal dialogs. The caller fills a
// buffer, and Execute hands two callbacks to run, which calls the first when the dialog opens and
// the second when it is accepted. The dialogs hold the buffer by reference, so it must outlive
// them, and a cancelled dialog leaves it unchanged. Text passes through put and get, which keep it
// within the fixed fields. The selected item comes in through the selected_text_item hook; a
// chosen colour goes out through ChosenTextItemColour as well as the buffer.
const char* const kTextItemColours[11] = {"Black",   "Blue",     "Green",     "Red",      "Magenta", "Brown",
                                          "Lt Gray", "Dark Gray", "Lt Blue", "Lt Green", "Yellow"};

namespace {

SelectedTextItem no_text_item() { return SelectedTextItem{}; }

// A text into a field of n bytes: at most n - 1 characters and the NUL.
template <size_t N>
void put(char (&field)[N], const std::string& text) {
    // Longer text is cut without notice: a 20-byte field given 25 characters keeps the first 19,
    // and the NUL goes to index 19.
    const size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

template <size_t N>
std::string get(const char (&field)[N]) {
    // strnlen stops at N, so a field that has lost its NUL yields N characters instead of a read
    // past its end.
    return std::string(field, strnlen(field, N));
}

// Edit controls take the field's length and its text; on Use the text goes back.
template <size_t N>
void to_edit(plat::Dialog& d, int id, const char (&field)[N]) {
    // The limit leaves room for the NUL, 799 characters for an 800-byte field, so typed text comes
    // back through from_edit uncut.
    d.control(id).set_limit(static_cast<int>(N - 1));
    d.set_item_text(id, get(field));
}

template <size_t N>
void from_edit(const plat::Dialog& d, int id, char (&field)[N]) {
    put(field, d.item_text(id));
}

// Runs a dialog whose Init and Use copy the buffer in and out.
int run(plat::Dialog& d, std::function<void()> setup, std::function<bool()> accept) {
    // The handler's result is the inverse of accept's: accept returning true gives false here,
    // which leaves the close to go ahead. Setup runs before the scaling, so the controls are
    // already filled when the dialog is fitted.
    d.set_handler([setup, accept](plat::Window& w, const plat::Event& e) {
        if (e.kind == plat::EventKind::Init) {
            setup();
            scale_to_network_window(static_cast<plat::Dialog&>(w));
            return false;
        }
        if (e.kind == plat::EventKind::CanClose) return !accept();
        return false;
    });
    // Every result other than IDOK, closing without a button included, is reported as 2.
    return d.run_modal() == plat::IDOK ? 1 : 2;
}

}  // namespace

// Starts at a default that returns an empty item, so callers need no null check; an installed
// replacement must not be null either.
SelectedTextItem (*selected_text_item)() = no_text_item;
std::string ChosenTextItemColour;

// Copying through std::string lets the sizes of the global's fields differ from the buffer's; a
// text too long for its target is cut.
void get_branch_description(BranchDescriptionBuffer& b) {
    const BranchDescriptionTexts& t = BranchDescription;
    put(b.branch_name, get(t.branch_name));
    put(b.description, get(t.description));
    put(b.created_by, get(t.created_by));
    put(b.creation_date, get(t.creation_date));
    put(b.revised_by, get(t.revised_by));
    put(b.revision_date, get(t.revision_date));
}

// DesInputDialog changes just the buffer, so accepted texts reach BranchDescription by this call,
// to be made after Execute returns 1.
void put_branch_description(const BranchDescriptionBuffer& b) {
    BranchDescriptionTexts& t = BranchDescription;
    put(t.branch_name, get(b.branch_name));
    put(t.description, get(b.description));
    put(t.created_by, get(b.created_by));
    put(t.creation_date, get(b.creation_date));
    put(t.revised_by, get(b.revised_by));
    put(t.revision_date, get(b.revision_date));
}

void get_text_item_data(TextItemBuffer& buffer) {
    const SelectedTextItem item = selected_text_item();
    put(buffer.text, item.text);
    // The number becomes decimal text for the edit control; the default item gives "100".
    put(buffer.size, std::to_string(item.size_percent));
}

// Sets the scale fields alone. The path and both border fields keep what they held, and Execute
// reads them on opening, so the caller must fill them first.
void init_picture_item_data(PictureItemBuffer& buffer) {
    buffer.lowest_scale = 0;
    buffer.highest_scale = 1000;
    buffer.scale = 500;
}

// The selection member stays -1 here; the dialog finds the row from the item's colour when it
// opens.
TCTransferBuffer::TCTransferBuffer() {
    const SelectedTextItem item = selected_text_item();
    put(text, item.text);
    put(size, std::to_string(item.size_percent));
    colours.assign(std::begin(kTextItemColours), std::end(kTextItemColours));
}

// ---- the description ----

DesInputDialog::DesInputDialog(plat::Window* parent, BranchDescriptionBuffer& buffer)
    : dialog_(std::make_unique<plat::Dialog>(kDescriptionResource, parent)), buffer_(buffer) {}
// Defined here, where plat::Dialog is complete, because the header just declares it and unique_ptr
// needs the full type to delete it.
DesInputDialog::~DesInputDialog() = default;

int DesInputDialog::Execute() {
    plat::Dialog& d = *dialog_;
    BranchDescriptionBuffer& b = buffer_;
    return run(
        d,
        [&] {
            // These pairs of control id and field must match those in the accept step below, or
            // texts would come back in the wrong field.
            to_edit(d, 11106, b.branch_name);
            to_edit(d, 11101, b.description);
            to_edit(d, 11102, b.created_by);
            to_edit(d, 11103, b.creation_date);
            to_edit(d, 11104, b.revised_by);
            to_edit(d, 11105, b.revision_date);
        },
        [&] {
            from_edit(d, 11106, b.branch_name);
            from_edit(d, 11101, b.description);
            from_edit(d, 11102, b.created_by);
            from_edit(d, 11103, b.creation_date);
            from_edit(d, 11104, b.revised_by);
            from_edit(d, 11105, b.revision_date);
            return true;
        });
}

// ---- the text items ----

TEXTInputDialog::TEXTInputDialog(plat::Window* parent, TextItemBuffer& buffer)
    : dialog_(std::make_unique<plat::Dialog>(kTextItemResource, parent)), buffer_(buffer) {}
TEXTInputDialog::~TEXTInputDialog() = default;

int TEXTInputDialog::Execute() {
    plat::Dialog& d = *dialog_;
    TextItemBuffer& b = buffer_;
    return run(
        d,
        [&] {
            to_edit(d, 11113, b.text);
            to_edit(d, 11112, b.size);
        },
        [&] {
            from_edit(d, 11113, b.text);
            from_edit(d, 11112, b.size);
            return true;
        });
}

TCInputDialog::TCInputDialog(plat::Window* parent, TCTransferBuffer& buffer)
    : dialog_(std::make_unique<plat::Dialog>(kColourTextItemResource, parent)), buffer_(buffer) {}
TCInputDialog::~TCInputDialog() = default;

int TCInputDialog::Execute() {
    plat::Dialog& d = *dialog_;
    TCTransferBuffer& b = buffer_;
    return run(
        d,
        [&] {
            to_edit(d, 11113, b.text);
            to_edit(d, 11112, b.size);
            plat::Control& list = d.control(11114);
            list.clear_items();
            for (const char* name : kTextItemColours) list.add_item(name);
            // The item's colour, compared exactly; no selection when it is none of the list.
            const std::string colour = selected_text_item().colour;
            // With the colour "Red" the row is 3; "red" matches nothing and leaves -1.
            int row = -1;
            for (int i = 0; i < 11; ++i)
                if (colour == kTextItemColours[i]) row = i;
            list.set_selection(row);
        },
        [&] {
            from_edit(d, 11113, b.text);
            from_edit(d, 11112, b.size);
            const int row = d.control(11114).selection();
            b.selection = row;
            // The row test keeps -1 from indexing the array; no selection gives an empty name.
            // After a cancel the global keeps its earlier value, so read it only when Execute
            // returned 1.
            ChosenTextItemColour = row >= 0 ? kTextItemColours[row] : "";
            return true;
        });
}

// ---- the picture item ----

IMAGEInputDialog::IMAGEInputDialog(plat::Window* parent, PictureItemBuffer& buffer)
    : dialog_(std::make_unique<plat::Dialog>(kImageResource, parent)), buffer_(buffer) {}
IMAGEInputDialog::~IMAGEInputDialog() = default;

// Changes just the edit control; the path enters the buffer on acceptance, where from_edit cuts it
// to 799 characters. Cancelling the file dialog keeps the path already shown.
void IMAGEInputDialog::CmBrowse() {
    plat::FileDialogOptions o;
    o.filter = "Bitmap|*.bmp|";
    o.default_ext = "BMP";
    const std::optional<std::string> file = plat::open_file_dialog(dialog_seams().network_window(), o);
    if (!file) return;
    dialog_->set_item_text(11117, "");
    dialog_->set_item_text(11117, *file);
}

int IMAGEInputDialog::Execute() {
    plat::Dialog& d = *dialog_;
    PictureItemBuffer& b = buffer_;
    // Registered before run, which does not return until the dialog has closed.
    d.on_command(11118, [this] { CmBrowse(); });
    return run(
        d,
        [&] {
            to_edit(d, 11117, b.path);
            plat::Control& bar = d.control(11114);
            // The range comes first so that the position is set against the new bounds, for
            // instance 500 within 0 to 1000.
            bar.set_scroll_range(b.lowest_scale, b.highest_scale);
            bar.set_scroll_pos(b.scale);
            d.check_item(11113, b.include_border ? plat::BST_CHECKED : plat::BST_UNCHECKED);
            d.check_item(11115, b.no_border ? plat::BST_CHECKED : plat::BST_UNCHECKED);
        },
        [&] {
            from_edit(d, 11117, b.path);
            b.scale = d.control(11114).scroll_pos();
            // The two border boxes are stored as separate flags; this code does not derive one
            // from the other.
            b.include_border = d.is_item_checked(11113) ? 1 : 0;
            b.no_border = d.is_item_checked(11115) ? 1 : 0;
            return true;
        });
}
