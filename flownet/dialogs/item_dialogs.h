// The small dialogs that take one annotation item: the branch description, a text item of the
// network drawing (plain or with its colour) and a picture item. Each copies its transfer buffer
// into its controls when it opens and back when the user accepts with "&Use".
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {
class Window;
class Dialog;
}

constexpr int kDescriptionResource = 62;
constexpr int kTextItemResource = 111;
constexpr int kColourTextItemResource = 116;
constexpr int kImageResource = 128;

// The branch's six description texts (1000 bytes).
struct BranchDescriptionBuffer {
    char branch_name[80];
    char description[800];
    char created_by[40];
    char creation_date[20];
    char revised_by[40];
    char revision_date[20];
};
static_assert(sizeof(BranchDescriptionBuffer) == 1000);

// A text item: its text and its size in percent as decimal text (820 bytes).
struct TextItemBuffer {
    char text[800];
    char size[20];
};
static_assert(sizeof(TextItemBuffer) == 820);

// A text item with its colour: the text, the size and the colour list with its selection.
struct TCTransferBuffer {
    TCTransferBuffer();   // filled from the selected text item
    char text[800];
    char size[20];
    std::vector<std::string> colours;
    int selection = -1;
};

// A picture item: the file, the scale range and position and the border choice.
struct PictureItemBuffer {
    char path[800];
    int32_t lowest_scale;
    int32_t highest_scale;
    int32_t scale;
    uint16_t include_border;
    uint16_t no_border;
};
static_assert(sizeof(PictureItemBuffer) == 816);

// The colours of the text items, in list order.
extern const char* const kTextItemColours[11];

// The selected text item of the network drawing, as the network window gives it.
struct SelectedTextItem {
    std::string text;
    int size_percent = 100;
    std::string colour;   // the colour name of the item being edited
};
// Installed by the network window; the default has no item.
extern SelectedTextItem (*selected_text_item)();
// The colour name that the colour dialog chose for the item being edited.
extern std::string ChosenTextItemColour;

void get_branch_description(BranchDescriptionBuffer& buffer);
void put_branch_description(const BranchDescriptionBuffer& buffer);
void get_text_item_data(TextItemBuffer& buffer);
void init_picture_item_data(PictureItemBuffer& buffer);

class DesInputDialog {
public:
    DesInputDialog(plat::Window* parent, BranchDescriptionBuffer& buffer);
    ~DesInputDialog();
    int Execute();   // 1 when accepted
private:
    std::unique_ptr<plat::Dialog> dialog_;
    BranchDescriptionBuffer& buffer_;
};

class TEXTInputDialog {
public:
    TEXTInputDialog(plat::Window* parent, TextItemBuffer& buffer);
    ~TEXTInputDialog();
    int Execute();
private:
    std::unique_ptr<plat::Dialog> dialog_;
    TextItemBuffer& buffer_;
};

class TCInputDialog {
public:
    TCInputDialog(plat::Window* parent, TCTransferBuffer& buffer);
    ~TCInputDialog();
    int Execute();
private:
    std::unique_ptr<plat::Dialog> dialog_;
    TCTransferBuffer& buffer_;
};

class IMAGEInputDialog {
public:
    IMAGEInputDialog(plat::Window* parent, PictureItemBuffer& buffer);
    ~IMAGEInputDialog();
    int Execute();
    void CmBrowse();
private:
    std::unique_ptr<plat::Dialog> dialog_;
    PictureItemBuffer& buffer_;
};
