// Message boxes: the test script, the console form for runs without a window, or the window
// layer's box once the window layer has started (msgbox_window.cpp).
#include "platform/msgbox.h"
#include "platform/textcodec.h"

#include <algorithm>
#include <cstdio>

namespace plat {
namespace {
// The innermost live script; each script holds the one it displaced, which forms a stack.
MessageBoxScript* g_script = nullptr;
bool g_console = false;
WindowMessageBox g_window_box = nullptr;

const char* buttons_text(unsigned style) {
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return "[OK] [Cancel]";
    case MB_YESNO: return "[Yes] [No]";
    case MB_YESNOCANCEL: return "[Yes] [No] [Cancel]";
    default: return "[OK]";
    }
}
}  // namespace

const char* answer_name(int answer) {
    switch (answer) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDYES: return "Yes";
    case IDNO: return "No";
    default: return "?";
    }
}

std::string console_box_text(std::string_view text, std::string_view caption, unsigned style, int answer) {
    return cp1252_to_utf8(caption) + ": " + cp1252_to_utf8(text) + " " + buttons_text(style) + " -> " +
           answer_name(answer);
}

// Passing null puts boxes back to the console form.
void set_window_message_box(WindowMessageBox box) { g_window_box = box; }

int console_message_box(std::string_view text, std::string_view caption, unsigned style) {
    int answer = default_answer(style);
    std::string line = console_box_text(text, caption, style, answer);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    return answer;
}

namespace {
// Where a line of more than `width` characters breaks: after its last blank within the width,
// else after the last path separator or point in the width's last quarter, else at the width.
size_t break_point(std::string_view line, size_t width) {
    // The search includes the character just past the width, so a word that fills the width
    // exactly stays whole. A blank at the very start is not used, as it would give an empty line.
    const size_t blank = line.rfind(' ', width);
    if (blank != std::string_view::npos && blank > 0) return blank + 1;
    // With a width of 70 this tries cuts from 70 down to 54; the separator stays at the end of the
    // upper line.
    for (size_t i = width; i > width - width / 4; --i)
        if (line[i - 1] == '\\' || line[i - 1] == '/' || line[i - 1] == '.') return i;
    return width;
}
}  // namespace

std::string wrap_box_text(std::string_view text, size_t width) {
    // A width of 0 would let break_point return 0, and the loop below would then never shorten its
    // line.
    if (width < 8) width = 8;
    std::string out;
    size_t start = 0;
    while (start <= text.size()) {
        // Without a further newline, find gives npos, which min turns into the text's end.
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        while (line.size() > width) {
            const size_t cut = break_point(line, width);
            std::string_view head = line.substr(0, cut);
            while (!head.empty() && head.back() == ' ') head.remove_suffix(1);
            out.append(head);
            out += '\n';
            line.remove_prefix(cut);
        }
        out.append(line);
        // The way out of the loop, for an empty text too. A text ending in a newline takes one
        // more round with an empty line, so that newline is kept.
        if (end == text.size()) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

int default_answer(unsigned style) {
    unsigned type = style & MB_TYPEMASK;
    // The third button is tested first. MB_YESNOCANCEL with MB_DEFBUTTON2 gives index 1 and so
    // IDNO; in a box of two buttons, index 2 also means the second.
    int index = (style & MB_DEFBUTTON3) ? 2 : (style & MB_DEFBUTTON2) ? 1 : 0;
    switch (type) {
    case MB_OKCANCEL: return index == 0 ? IDOK : IDCANCEL;
    case MB_YESNO: return index == 0 ? IDYES : IDNO;
    case MB_YESNOCANCEL: return index == 0 ? IDYES : index == 1 ? IDNO : IDCANCEL;
    default: return IDOK;
    }
}

MessageBoxScript::MessageBoxScript(std::vector<int> answers) : answers_(answers.begin(), answers.end()) {
    previous_ = g_script;
    g_script = this;
}
// Scripts must end in the reverse order of their making, because each puts back the one it found.
MessageBoxScript::~MessageBoxScript() { g_script = previous_; }

std::vector<MessageBoxRecord> MessageBoxScript::with_caption(std::string_view caption) const {
    std::vector<MessageBoxRecord> out;
    for (const auto& r : log_)
        if (r.caption == caption) out.push_back(r);
    return out;
}

// Queued answers are used in order and not compared with the buttons the box offers. The log gets
// a copy holding the answer given.
int MessageBoxScript::answer(const MessageBoxRecord& box) {
    MessageBoxRecord r = box;
    if (!answers_.empty()) {
        r.answer = answers_.front();
        answers_.pop_front();
    } else {
        r.answer = default_answer(box.style);
    }
    log_.push_back(r);
    return r.answer;
}

void set_console_message_boxes(bool on) { g_console = on; }
bool console_message_boxes() { return g_console; }

// A script comes before everything else, so tests neither print nor open a window even with
// console boxes switched on. The record copies both texts, as the log outlives the views passed
// in, but holds the owner only as a pointer.
int message_box(const Window* owner, std::string_view text, std::string_view caption, unsigned style) {
    MessageBoxRecord box{std::string(text), std::string(caption), style, owner, 0};
    if (g_script) return g_script->answer(box);
    if (g_console || !g_window_box) return console_message_box(text, caption, style);
    return g_window_box(owner, text, caption, style);
}

}  // namespace plat
