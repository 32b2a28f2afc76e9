// The one-value entry dialog "Data Input" (resource 200) and the value entry state it works on:
// the caller fills prompt, unit and value texts and the parameter, runs the dialog, and reads the
// accepted value text back.
#pragma once
#include <memory>
#include <string>

namespace plat {
class Window;
class Dialog;
}

constexpr int kDataInputResource = 200;
constexpr int kValueTextChars = 39;   // the value text holds 40 bytes with its NUL

struct DataEntryRecord {
    std::string prompt;        // static 201
    std::string unit_text;     // static 204
    std::string value_text;    // edit 202; the accepted text afterwards
    int param_id = -127;
    int unit_row = 999;        // the row the value is typed in; 999 no unit
    class DataInputDialog* open_dialog = nullptr;
};
extern DataEntryRecord DataEntry;
void reset_data_entry();

// Turns a typed number into the text the value entry reads: separators removed (every comma,
// every point after the first), upper-cased, trailing zeros and a trailing point dropped unless
// it is an exponent text. False when the result, without surrounding blanks, is not a number.
bool normalise_number_text(std::string& text, double* value = nullptr);

class DataInputDialog {
public:
    explicit DataInputDialog(plat::Window* parent);
    ~DataInputDialog();
    DataInputDialog(const DataInputDialog&) = delete;
    DataInputDialog& operator=(const DataInputDialog&) = delete;

    // Runs the dialog modally: 1 when the user accepted ("&Use"), 2 otherwise.
    int Execute();
    plat::Dialog& window();
    void SetupWindow();
    bool CanClose();
    void CmUnits();

private:
    std::unique_ptr<plat::Dialog> dialog_;
};

// Makes the range checks and the value texts of the calculations read the value entry state
// (the parameter, unit and owner window of the entry in progress).
void install_value_entry_seams();
