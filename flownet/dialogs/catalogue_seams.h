// What the catalogue dialogs (units, fluids, materials, library components) ask of the shell
// and of the dialogs that come later, as replaceable functions with plain defaults. The shell
// installs its own at start-up; tests install fakes and call reset_catalogue_seams().
#pragma once
#include <functional>
#include <optional>
#include <string>

namespace plat {
class Window;
}

struct CatalogueSeams {
    // Runs the data utility for one task and waits for it ("create" with a kind letter, or "edit"
    // with a file path). Default: nothing.
    std::function<void(const std::string& verb, const std::string& item)> run_data_utility;
    // Puts component id into the current branch as the data-entry dialogs add or replace it;
    // true when it was applied. Default: nothing applied.
    std::function<bool(plat::Window& parent, int id)> apply_component_selection;
    // A one-line input (caption, prompt, initial text, most characters); nothing on Cancel.
    std::function<std::optional<std::string>(const std::string& caption, const std::string& prompt,
                                             const std::string& initial, int max_chars)> input_text;
    // The current branch to its working file and back, and a repaint of the network window.
    std::function<void()> store_branch;
    std::function<void()> load_branch;
    std::function<void()> repaint_network;
    // Whether the current branch already holds a component that is neither pipe nor fitting, and
    // the position (from 1) of the current component in its branch.
    std::function<bool()> branch_has_component;
    std::function<int()> current_component_position;
};

CatalogueSeams& catalogue_seams();
void reset_catalogue_seams();

// Hands the catalogue dialogs to the data dialogs' seams: the unit choices of the value buttons
// and of the value entry, and the material choice.
void install_catalogue_dialog_seams();
