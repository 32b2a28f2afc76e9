// The material dialog: the material specifications (the titles that group the material files)
// and, on top of them, the materials of the chosen title; the chosen one becomes the current
// branch's material. The data utility can create a material file from either step and edit the
// chosen one from the second.
#pragma once
#include <memory>
#include <string>

namespace plat {
class Window;
class Dialog;
}

constexpr int kMaterialSpecsResource = 43;
constexpr int kMaterialsResource = 44;

class MatDialog {
public:
    // Mode 0 the specifications (resource 43), mode 1 the materials (resource 44).
    MatDialog(int mode, plat::Window* parent, int resource);
    ~MatDialog();
    int Execute();
    void SetupWindow();
    bool CanClose();
    void CmCreate();
    void CmEdit();
private:
    void fill_materials(int group);
    std::string chosen_file() const;
    void reload_lists();
    int mode_;
    std::unique_ptr<plat::Dialog> dialog_;
};

// The material choice of the data-entry dialogs; true when a material was applied.
bool run_material_dialog(plat::Window* parent);
