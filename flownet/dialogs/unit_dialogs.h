// The unit dialogs: the choice of the unit a parameter is shown (or typed) in with its decimal
// digits and the US and metric presets, the unit converter with its value input, and the list of
// unit categories that opens the converter.
#pragma once
#include <memory>
#include <string>

namespace plat {
class Window;
class Dialog;
}

// Resources.
constexpr int kUnitChoicesResource = 7;      // mode 9100
constexpr int kUnitSelectionResource = 81;   // mode 9101
constexpr int kAllUnitsSelectionResource = 39;   // mode 9102
constexpr int kUnitConversionResource = 8;
constexpr int kConvertInputResource = 9;
constexpr int kUnitCategoriesResource = 10;

// Modes of the unit selection.
constexpr int kUnitModeEntry = 9100;        // the unit one value is typed in
constexpr int kUnitModeParameter = 9101;    // a parameter's unit button
constexpr int kUnitModeAllUnits = 9102;     // the all-units dialog's unit button
constexpr int kUnitModePreset = 9105;       // a preset was applied

struct UnitDialogContextRecord {
    int parameter_id = 0;
    int slot = 0;          // the converter's unit slot
    int entry_row = 0;     // the row chosen for a one-value entry
    int mode = 0;
};
extern UnitDialogContextRecord UnitDialogContext;
void reset_unit_dialog_context();

// The parameter that shares a unit choice with id, or -1.
int unit_twin(int id);

// The converter's result text: "%10.8E" outside 0.001..1,000,000, else fixed digits; tidied and
// grouped by thousands.
std::string conversion_result_text(double value);

class SelectUnitDialog {
public:
    // The resource follows the mode of UnitDialogContext (7, 81 or 39).
    explicit SelectUnitDialog(plat::Window* parent);
    ~SelectUnitDialog();
    int Execute();   // plat::IDOK or IDCANCEL
    void SetupWindow();
    bool CanClose();
    void CmAllUSUnits();
    void CmAllMetricUnits();
    void CmDecimalDigits();
    void CmEditUnits();
private:
    void fill_list(int category);
    std::unique_ptr<plat::Dialog> dialog_;
};

class ConvertInputDialog {
public:
    ConvertInputDialog(plat::Window* parent, const std::string& prompt);
    ~ConvertInputDialog();
    int Execute();
    double value = 0;
    std::string text;   // the entered text as shown: tidied, with thousands separators
private:
    std::unique_ptr<plat::Dialog> dialog_;
    std::string prompt_;
};

class ConvertUnitDialog {
public:
    explicit ConvertUnitDialog(plat::Window* parent);   // on UnitDialogContext.slot
    ~ConvertUnitDialog();
    int Execute();
    bool Convert();     // the close query: one conversion, the dialog stays
    void CmAddUnits();
private:
    void fill_lists();
    std::unique_ptr<plat::Dialog> dialog_;
};

class ConvertCatDialog {
public:
    explicit ConvertCatDialog(plat::Window* parent);
    ~ConvertCatDialog();
    int Execute();
private:
    std::unique_ptr<plat::Dialog> dialog_;
};

// Opens the converter for a unit slot (the Units menu's category commands).
void run_unit_conversion(plat::Window* parent, int slot);
// The unit choice of a parameter in a mode (9100, 9101, 9102); the chosen row for 9100, else -1.
int run_unit_selection(plat::Window* parent, int parameter_id, int mode, int entry_row);
