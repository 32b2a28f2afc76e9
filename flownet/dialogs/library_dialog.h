// The component library dialog: the component categories and, on top of them, the components of
// the chosen category with a picture of the highlighted one. The chosen component is put into
// the current branch; the data utility can create library components from both steps and edit
// the file of a library component from the second.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace plat {
class Window;
class Dialog;
}

constexpr int kComponentCategoriesResource = 47;
constexpr int kComponentsResource = 41;
inline constexpr int kComponentListCapacity = 10000;

// The catalogue entry number at each position of the component list.
extern std::vector<int> ComponentListRows;

// The list text of a built-in component id: the entrance and exit types (37 to 39) carry
// "Entrance, " or "Exit, " as where the component goes in the branch asks.
std::string component_list_text(int id);

class LibDialog {
public:
    // Mode 0 the categories (resource 47), mode 1 the components (resource 41).
    LibDialog(plat::Window* parent, int mode, int resource);
    ~LibDialog();
    int Execute();
    void SetupWindow();
    bool CanClose();
    void Paint();
    void CmEditComponent();
    void CmAddNewComponent();
    void CmCreateComponent(const std::string& letter);
private:
    int mode_;
    std::unique_ptr<plat::Dialog> dialog_;
};

// Refills the open lists after the catalogue was rebuilt, keeping the remembered selection.
void refresh_component_list();

// The data-entry dialogs' component choice: the category step; true when a component was applied.
bool run_component_library(plat::Window* parent);
