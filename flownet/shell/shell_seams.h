// What the shell asks of subsystems that come later (catalogue loaders, the network file reader
// and writer, branch working files, the branch solver, the File commands, batch runs and report
// output), as replaceable functions with plain defaults. The owners install their own at
// start-up; tests install fakes and call reset_shell_seams() afterwards.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct ShellSeams {
    // ---- catalogues, loaded at start in this order ----
    std::function<void()> list_fluid_files;
    std::function<void()> load_compress_family;
    std::function<void()> build_component_categories;
    std::function<void()> load_unit_files;          // default: the unit files of the UNITS folder
    std::function<int()> units_complete;            // default: the units code's own test
    std::function<void()> list_pipe_specs;
    std::function<void()> list_materials;
    std::function<void(const std::string& spec_file)> load_pipe_spec;

    // ---- network and branch files ----
    // Reads a network file (merge 1: into the open network); false when it could not be read.
    std::function<bool(const std::string& path, int merge)> open_network_file;
    // Writes the whole network; user_save 1 as the Save command does (recent list, flags).
    std::function<bool(const std::string& path, int user_save)> save_network_file;
    std::function<void()> store_branch;             // the current branch to its working file
    std::function<void(int branch_number)> load_branch;
    // Solves the current (empty) branch once without flow, as set_document_title needs.
    std::function<void()> solve_empty_branch;

    // ---- commands of later subsystems ----
    // Open (selector 0) or recent file k (1 to 9), as the File commands do.
    std::function<void(int selector)> load_or_merge_file;
    // File Save and Save As; false when the save failed or was cancelled.
    std::function<bool()> save_document;
    std::function<bool()> save_document_as;
    // Closes the branch view (the second argument as the close commands give it).
    std::function<void(int how)> close_branch_view;
    // Runs the listed branch files of a batch run (default: the batch runner of the reports).
    std::function<void(const std::string& batch_list)> run_batch_list;
    // Stored printouts: 1 print them, 2 save them to a file, 3 after a batch run; false when they
    // could not be printed or saved.
    std::function<bool(int mode)> flush_stored_reports;
    std::function<bool()> printouts_stored;
    // True while a data dialog is open (its warnings wait for it to close).
    std::function<bool()> dialog_open;
    // The parameter ids of the top data-dialog level, and a user message sent to that dialog.
    std::function<std::vector<int>()> dialog_parameter_ids;
    std::function<void(int message, int value)> send_dialog_message;
    // A one-line text input (caption, prompt, default, most characters); nothing when cancelled.
    std::function<std::optional<std::string>(const std::string& caption, const std::string& prompt,
                                             const std::string& initial, int max_chars)> input_text;
    // The data utility for one task (mode 1: wait for it), the reload of a changed catalogue kind,
    // and the conversion dialog of a unit category.
    std::function<void(int mode, const std::string& verb, const std::string& item)> run_data_utility;
    std::function<void(const std::string& kind_letter)> check_catalogue_marker;
    std::function<void(int category_index)> unit_conversion_dialog;
    // Clears the pending annotation of the insert commands.
    std::function<void()> clear_pending_annotation;
    // The Getting Started pane: shown, and closing and reopening it around a change.
    std::function<bool()> tour_pane_shown;
    std::function<void(bool show)> show_tour_pane;
};

ShellSeams& shell_seams();
void reset_shell_seams();
// The program's own implementations of the seams that need the calculations (start-up and the
// batch path, after install_program_services).
void install_shell_solution_services();
