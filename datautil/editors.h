// The editors of the nine data kinds, reached by their kind letter (F, C, S, P, T, W, M, U, D).
// An editor runs its modal dialog owned by the parent and returns when the dialog has closed;
// when it closed with OK the editor has set filemodified and written the file (write_results);
// after Cancel nothing is stored or written. Each kind's own editor registers itself here; a kind
// without one opens the plain editor, which shows the file and saves it with the data as they
// were loaded (a new file with empty values).
#pragma once
#include <functional>
#include <map>
#include <string>

namespace plat {
class Window;
}

namespace editors {

using Editor = std::function<void(plat::Window* parent)>;

// The kinds' own editors by letter; empty until they are registered.
std::map<std::string, Editor>& registry();

// The title of a kind's editor ("Pump Data"); empty for a letter that is no kind.
std::string editor_title(const std::string& letter);

// Runs the editor of the kind; false (and nothing shown) for a letter that is no kind.
bool run(const std::string& letter, plat::Window* parent);

// Makes the editor data store ready for an editor run on a file (empty path: a new file): the
// store emptied, the task recorded as "create" or "edit", the file read and its save date-time
// kept to catch another user's save before this one. False, after an error box that names the
// file as one of `what` ("pump"), when the file cannot be read.
bool prepare_editor_run(const std::string& letter, const std::string& path, const std::string& what);

// Registers the editors the utility has of its own (pumps, unit conversion); the program does
// this at its start, so tests keep the registry they set up.
void register_kind_editors();

// The plain editor of a kind without an editor of its own.
void run_plain_editor(const std::string& letter, plat::Window* parent);

// Puts the kind's data as loaded (or, with nothing loaded, its empty record and blank tables)
// where a save takes them: the basic record and every table of the kind in table_data.
bool stage_loaded_data(const std::string& letter);

}  // namespace editors
