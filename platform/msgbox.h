// Modal message boxes with the Windows styles and answers. In the programs a real box is shown;
// tests install a script that answers and logs every box; without a window system (batch runs)
// the box is printed to standard error and takes its default answer.
#pragma once
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class Window;  // defined by the window layer; message boxes only pass it on as their owner

// Buttons
constexpr unsigned MB_OK = 0x0000;
constexpr unsigned MB_OKCANCEL = 0x0001;
constexpr unsigned MB_YESNOCANCEL = 0x0003;
constexpr unsigned MB_YESNO = 0x0004;
constexpr unsigned MB_TYPEMASK = 0x000F;
// Icons
constexpr unsigned MB_ICONSTOP = 0x0010;
constexpr unsigned MB_ICONHAND = MB_ICONSTOP;
constexpr unsigned MB_ICONERROR = MB_ICONSTOP;
constexpr unsigned MB_ICONQUESTION = 0x0020;
constexpr unsigned MB_ICONEXCLAMATION = 0x0030;
constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr unsigned MB_ICONINFORMATION = 0x0040;
constexpr unsigned MB_ICONASTERISK = MB_ICONINFORMATION;
constexpr unsigned MB_ICONMASK = 0x00F0;
// Default button and modality
constexpr unsigned MB_DEFBUTTON1 = 0x0000;
constexpr unsigned MB_DEFBUTTON2 = 0x0100;
constexpr unsigned MB_DEFBUTTON3 = 0x0200;
constexpr unsigned MB_APPLMODAL = 0x0000;
constexpr unsigned MB_SYSTEMMODAL = 0x1000;
constexpr unsigned MB_TASKMODAL = 0x2000;

// Answers
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The answer a box gives when nobody can answer it: its default button.
int default_answer(unsigned style);

// Shows a box. Texts are single-byte Windows Latin-1 as the programs hold them.
int message_box(const Window* owner, std::string_view text, std::string_view caption, unsigned style);

struct MessageBoxRecord {
    std::string text;
    std::string caption;
    unsigned style = 0;
    const Window* owner = nullptr;
    int answer = 0;
};

// While one exists, boxes are answered from its queue (then by their default answer) and logged.
class MessageBoxScript {
public:
    explicit MessageBoxScript(std::vector<int> answers = {});
    ~MessageBoxScript();
    MessageBoxScript(const MessageBoxScript&) = delete;
    MessageBoxScript& operator=(const MessageBoxScript&) = delete;

    void add_answer(int answer) { answers_.push_back(answer); }
    const std::vector<MessageBoxRecord>& log() const { return log_; }
    void clear_log() { log_.clear(); }
    size_t count() const { return log_.size(); }
    // Boxes of a caption, in order.
    std::vector<MessageBoxRecord> with_caption(std::string_view caption) const;

    int answer(const MessageBoxRecord& box);  // used by message_box

private:
    std::deque<int> answers_;
    std::vector<MessageBoxRecord> log_;
    MessageBoxScript* previous_ = nullptr;
};

// Batch runs have no window: every box goes to standard error with its default answer.
// Without a script the console form is also used when no window system can show a box
// (no application object, or the offscreen platform of the tests).
void set_console_message_boxes(bool on);
bool console_message_boxes();
// The console form of one box, one line: "Fatal Error: There has been ... [OK] -> OK".
std::string console_box_text(std::string_view text, std::string_view caption, unsigned style, int answer);
const char* answer_name(int answer);   // "OK", "Cancel", "Yes", "No"

// The text of a box as the window shows it: every line of more than `width` characters broken
// after its last blank within the width, or a long run without blanks after a path separator or
// point near the width's end, else at the width; nothing left out. A box is as wide as its
// longest line, and a long file name or path made boxes wider than the main window.
std::string wrap_box_text(std::string_view text, size_t width = 70);

// Prints the box's console form to standard error; its default answer.
int console_message_box(std::string_view text, std::string_view caption, unsigned style);

// The window layer's box, installed when the window layer starts (init_application); until then,
// and in programs without the window layer, boxes take the console form.
using WindowMessageBox = int (*)(const Window* owner, std::string_view text, std::string_view caption, unsigned style);
void set_window_message_box(WindowMessageBox box);
// The window layer's box itself (console form without an application or on the offscreen
// platform). (Window layer.)
int window_message_box(const Window* owner, std::string_view text, std::string_view caption, unsigned style);

// The window layer says which toolkit window stands for an owner (a QWidget* handed over as
// void*), so that a box is centred on it; without a resolver boxes have no parent window.
// (Window layer.)
void set_message_box_owner_resolver(void* (*resolver)(const Window* owner));

}  // namespace plat
