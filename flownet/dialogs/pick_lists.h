// The pick lists of the data dialogs: pipe sizes of the current pipe specification (nominal size,
// schedule, outside diameter, valve class), which store the chosen size into the current-branch
// record themselves; the pipe specifications, pipe surfaces and the branch's orifices, whose
// caller takes the choice; and the installation's help documents (FAQ and technical notes).
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plat {
class Window;
class Dialog;
struct Event;
}

constexpr int kSizePickResource = 18;
constexpr int kPickListResource = 19;
constexpr int kSpecPickResource = 7020;
constexpr int kDocumentsResource = 930;

constexpr int kPickList = 101;
constexpr int kFaqList = 103;
constexpr int kNotesList = 104;
constexpr int kCreateSpecButton = 7027;
constexpr int kEditSpecButton = 7019;

// Size list modes.
constexpr int kPickNominalSize = 0;
constexpr int kPickSchedule = 1;
constexpr int kPickOutsideDiameter = 2;
constexpr int kPickValveClass = 3;
// Long list modes.
constexpr int kPickSpecification = 0;
constexpr int kPickSurface = 1;
constexpr int kPickOrifice = 2;

// What the last pick list left behind for its caller.
struct PickListStateRecord {
    std::string chosen_text;      // the chosen line, or the chosen document's path
    int chosen_index = -1;        // line (surfaces, orifices, documents) or specification file index
    // The filters of the last size list: [0] nominal size, [1] schedule.
    std::string filter_text[2];
    bool filter_applies[2] = {false, false};
    // The titles read while listing the pipe spec files, by file index.
    std::vector<std::string> spec_titles;
};
extern PickListStateRecord PickListState;
void reset_pick_list_state();

// The pipe surfaces in list order and their absolute roughness (ft).
struct SurfaceRoughness {
    const char* name;
    double roughness;
};
const std::vector<SurfaceRoughness>& pipe_surfaces();

// What the pick-list dialogs share: the dialog and its run, and the events each handles the same
// way (its set-up on Init, its close check, a double click on one of its lists).
class PickListDialog {
public:
    plat::Dialog& window() { return *dialog_; }
    // 1 when the dialog closed with OK, 2 otherwise.
    int Execute();

protected:
    PickListDialog(int resource, plat::Window* parent);
    ~PickListDialog();
    struct Handlers {
        std::function<void()> setup;
        std::function<bool()> can_close;   // none: the dialog always closes
        std::vector<std::pair<int, std::function<void()>>> double_clicks;   // by list id
        std::function<bool(const plat::Event&)> other;   // the dialog's own events; none: not handled
    };
    void handle_events(Handlers handlers);
    std::unique_ptr<plat::Dialog> dialog_;
};

class ShortStrInputDialog : public PickListDialog {
public:
    ShortStrInputDialog(int mode, plat::Window* parent, int resource = kSizePickResource);
    ~ShortStrInputDialog();
    // Execute: 1 when a size was stored, 2 otherwise.
    void SetupWindow();
    bool CanClose();
    void EvListDblClk();

private:
    bool handle(int notify, int id);
    int mode_;
};

class LongStrInputDialog : public PickListDialog {
public:
    LongStrInputDialog(int mode, plat::Window* parent, int resource);
    ~LongStrInputDialog();
    // Execute: 1 when a line was chosen (PickListState holds it), 2 otherwise.
    void SetupWindow();
    bool CanClose();
    void EvListDblClk();
    void CmCreateSpec();
    void CmEditSpec();

private:
    void list_specifications();
    void relist_specifications(const std::string& keep);
    std::string selected_text(size_t max_chars) const;
    int mode_;
};

class FAQStrInputDialog : public PickListDialog {
public:
    explicit FAQStrInputDialog(plat::Window* parent, int resource = kDocumentsResource);
    ~FAQStrInputDialog();
    // Execute: 1 when a document was chosen by a double click.
    void SetupWindow();
    void EvFaqListDblClk();
    void EvNoteListDblClk();

private:
    void choose(int list, const char* folder);
};

// The help documents' dialog for the help command: the chosen document's path, nothing on Cancel.
std::optional<std::string> choose_help_document(plat::Window* parent);

// Hands the pick lists to the value entry's seams and the size list of the wall thickness
// dialog to the size look-up that fills it.
void install_pick_list_seams();
