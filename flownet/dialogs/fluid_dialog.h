// The fluid dialog: the fluid categories (the class texts of the fluid files) and, on top of
// them, the fluids of the chosen category; the chosen fluid becomes the current branch's fluid.
// From either step the data utility can create a fluid file, and from the second edit one.
#pragma once
#include <memory>
#include <string>

namespace plat {
class Window;
class Dialog;
}

constexpr int kFluidCategoriesResource = 21;
constexpr int kFluidsResource = 20;

class FluidDialog {
public:
    // Mode 0 the categories (resource 21), mode 1 the fluids (resource 20).
    FluidDialog(plat::Window* parent, int mode, int resource);
    ~FluidDialog();
    int Execute();
    void SetupWindow();
    bool CanClose();
    void CmCreate();
    void CmEdit();
private:
    void fill_fluids(int category);
    std::string chosen_file() const;
    void reload_lists();
    int mode_;
    std::unique_ptr<plat::Dialog> dialog_;
};

// The shell's fluid command: the categories step on the current branch; true when a fluid was
// chosen.
bool run_fluid_dialog(plat::Window* parent);
