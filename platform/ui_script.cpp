// Scripted runs of a whole program from a script file named in the environment.
#include "platform/ui_script.h"

#include "platform/msgbox.h"
#include "platform/winui_app.h"
#include "platform/winui_dialog.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <sstream>

namespace plat {
namespace {

struct Installed {
    MessageBoxScript boxes;
    DialogScript dialogs;
    std::unique_ptr<PopupMenuScript> popups;
    std::string log_path;
    ~Installed() { write_log(); }

    static std::string escaped(const std::string& text) {
        std::string out;
        for (char c : text) {
            if (c == '\n') out += "\\n";
            else if (c == '\r') out += "\\r";
            else if (c == '\t') out += "\\t";
            else out += c;
        }
        return out;
    }

    void write_log() const {
        if (log_path.empty()) return;
        std::FILE* f = std::fopen(log_path.c_str(), "wb");
        if (!f) return;
        for (const MessageBoxRecord& b : boxes.log())
            std::fprintf(f, "box\t%s\t%s\t%d\n", escaped(b.caption).c_str(), escaped(b.text).c_str(), b.answer);
        for (const DialogScript::Record& d : dialogs.log())
            std::fprintf(f, "dialog\t%d\t%s\t%d\t%s\n", d.resource_id, escaped(d.shown_caption).c_str(), d.result,
                         d.unexpected ? "unexpected" : "scripted");
        std::fclose(f);
    }
};

std::unique_ptr<Installed> g_installed;

std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

bool to_int(const std::string& text, int& value) {
    const std::string t = trim(text);
    if (t.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(t.c_str(), &end, 10);
    if (*end != '\0') return false;
    value = static_cast<int>(v);
    return true;
}

bool box_answer(const std::string& word, int& answer) {
    if (word == "OK") answer = IDOK;
    else if (word == "CANCEL") answer = IDCANCEL;
    else if (word == "YES") answer = IDYES;
    else if (word == "NO") answer = IDNO;
    else return to_int(word, answer);
    return true;
}

using Action = std::function<void(Dialog&)>;

// One action of a dialog line; false when it cannot be read.
bool parse_action(const std::string& text, Action& action) {
    std::istringstream in(text);
    std::string verb;
    in >> verb;
    int control = 0;
    std::string rest;
    if (verb == "end") {
        std::getline(in, rest);
        int code = 0;
        if (!to_int(rest, code)) return false;
        action = [code](Dialog& d) { d.end(code); };
        return true;
    }
    if (!(in >> control)) return false;
    std::getline(in, rest);
    if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
    if (verb == "set") {
        action = [control, rest](Dialog& d) {
            if (Control* c = d.find_control(control)) c->put_text(rest);
        };
    } else if (verb == "check" || verb == "uncheck") {
        const int state = verb == "check" ? BST_CHECKED : BST_UNCHECKED;
        action = [control, state](Dialog& d) {
            if (Control* c = d.find_control(control)) c->set_check(state);
        };
    } else if (verb == "choose") {
        int index = 0;
        if (!to_int(rest, index)) return false;
        action = [control, index](Dialog& d) {
            if (Control* c = d.find_control(control)) c->choose_item(index);
        };
    } else if (verb == "press") {
        if (!trim(rest).empty()) return false;
        action = [control](Dialog& d) {
            if (d.find_control(control)) d.press(control);
        };
    } else {
        return false;
    }
    return true;
}

}  // namespace

bool install_ui_script(const std::vector<std::string>& lines, const std::string& log_path) {
    g_installed.reset();
    auto s = std::make_unique<Installed>();
    s->log_path = log_path;
    std::deque<int> popups;
    int number = 0;
    for (const std::string& raw : lines) {
        ++number;
        const std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        std::string kind, first;
        in >> kind >> first;
        std::string rest;
        std::getline(in, rest);
        bool ok = true;
        if (kind == "box") {
            int answer = 0;
            ok = box_answer(first, answer) && trim(rest).empty();
            if (ok) s->boxes.add_answer(answer);
        } else if (kind == "popup") {
            int command = 0;
            ok = to_int(first, command) && trim(rest).empty();
            if (ok) popups.push_back(command);
        } else if (kind == "dialog") {
            int id = 0;
            ok = first == "*" || to_int(first, id);
            std::vector<Action> actions;
            std::stringstream parts(rest);
            std::string part;
            while (ok && std::getline(parts, part, ';')) {
                if (trim(part).empty()) continue;
                Action a;
                ok = parse_action(trim(part), a);
                if (ok) actions.push_back(std::move(a));
            }
            if (ok) {
                auto step = [actions](Dialog& d) {
                    for (const Action& a : actions) {
                        if (!d.is_open()) break;
                        a(d);
                    }
                };
                if (id == 0) s->dialogs.add(step);
                else s->dialogs.add(id, step);
            }
        } else {
            ok = false;
        }
        if (!ok) std::fprintf(stderr, "ui script line %d cannot be read: %s\n", number, line.c_str());
    }
    s->popups = std::make_unique<PopupMenuScript>(popups);
    g_installed = std::move(s);
    return true;
}

bool install_ui_script_from_environment() {
    const char* path = std::getenv("PVN_UI_SCRIPT");
    if (!path || !*path) return false;
    QFile file(QString::fromLocal8Bit(path));
    std::vector<std::string> lines;
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        std::string text(bytes.constData(), static_cast<size_t>(bytes.size()));
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    } else {
        std::fprintf(stderr, "ui script %s cannot be opened\n", path);
    }
    const char* log = std::getenv("PVN_UI_LOG");
    return install_ui_script(lines, log ? log : "");
}

void finish_ui_script(bool remove) {
    if (!g_installed) return;
    g_installed->write_log();
    if (remove) g_installed.reset();
}

}  // namespace plat
