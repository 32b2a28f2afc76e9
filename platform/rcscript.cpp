// The resource-script reader: a tokenizer and a statement parser for the subset the programs use.
#include "platform/rcscript.h"
#include "platform/textcodec.h"
#include "platform/winpath.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace plat {
namespace {

// Names the scripts may use without defining them.
const std::map<std::string, long>& builtin_names() {
    // Built once, on first use, and shared from then on. Keys are matched exactly as written.
    // Parser::primary looks in the script's own defines first, so a script that defines one of
    // these names overrides the entry here.
    static const std::map<std::string, long> names = [] {
        std::map<std::string, long> m = {
            {"WS_OVERLAPPED", WS_OVERLAPPED}, {"WS_POPUP", (long)WS_POPUP}, {"WS_CHILD", WS_CHILD},
            {"WS_MINIMIZE", WS_MINIMIZE}, {"WS_VISIBLE", WS_VISIBLE}, {"WS_DISABLED", WS_DISABLED},
            {"WS_CLIPSIBLINGS", WS_CLIPSIBLINGS}, {"WS_CLIPCHILDREN", WS_CLIPCHILDREN},
            {"WS_MAXIMIZE", WS_MAXIMIZE}, {"WS_CAPTION", WS_CAPTION}, {"WS_BORDER", WS_BORDER},
            {"WS_DLGFRAME", WS_DLGFRAME}, {"WS_VSCROLL", WS_VSCROLL}, {"WS_HSCROLL", WS_HSCROLL},
            {"WS_SYSMENU", WS_SYSMENU}, {"WS_THICKFRAME", WS_THICKFRAME}, {"WS_GROUP", WS_GROUP},
            {"WS_TABSTOP", WS_TABSTOP}, {"WS_MINIMIZEBOX", WS_MINIMIZEBOX},
            {"WS_MAXIMIZEBOX", WS_MAXIMIZEBOX}, {"WS_OVERLAPPEDWINDOW", WS_OVERLAPPEDWINDOW},
            {"WS_EX_CLIENTEDGE", WS_EX_CLIENTEDGE}, {"WS_EX_STATICEDGE", WS_EX_STATICEDGE},
            {"WS_EX_DLGMODALFRAME", 1}, {"WS_EX_TRANSPARENT", 0x20},
            {"DS_MODALFRAME", DS_MODALFRAME}, {"DS_SETFONT", DS_SETFONT}, {"DS_CENTER", DS_CENTER},
            {"DS_3DLOOK", DS_3DLOOK}, {"DS_NOIDLEMSG", 0x100}, {"DS_ABSALIGN", 1}, {"DS_SYSMODAL", 2},
            {"ES_LEFT", ES_LEFT}, {"ES_CENTER", ES_CENTER}, {"ES_RIGHT", ES_RIGHT},
            {"ES_MULTILINE", ES_MULTILINE}, {"ES_UPPERCASE", ES_UPPERCASE}, {"ES_PASSWORD", ES_PASSWORD},
            {"ES_AUTOVSCROLL", ES_AUTOVSCROLL}, {"ES_AUTOHSCROLL", ES_AUTOHSCROLL},
            {"ES_READONLY", ES_READONLY}, {"ES_WANTRETURN", ES_WANTRETURN}, {"ES_NUMBER", ES_NUMBER},
            {"BS_PUSHBUTTON", BS_PUSHBUTTON}, {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON},
            {"BS_CHECKBOX", BS_CHECKBOX}, {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX},
            {"BS_RADIOBUTTON", BS_RADIOBUTTON}, {"BS_3STATE", BS_3STATE}, {"BS_AUTO3STATE", BS_AUTO3STATE},
            {"BS_GROUPBOX", BS_GROUPBOX}, {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON},
            {"BS_OWNERDRAW", BS_OWNERDRAW}, {"BS_LEFTTEXT", BS_LEFTTEXT},
            {"SS_LEFT", SS_LEFT}, {"SS_CENTER", SS_CENTER}, {"SS_RIGHT", SS_RIGHT}, {"SS_ICON", SS_ICON},
            {"SS_BLACKRECT", SS_BLACKRECT}, {"SS_GRAYRECT", SS_GRAYRECT}, {"SS_WHITERECT", SS_WHITERECT},
            {"SS_BLACKFRAME", SS_BLACKFRAME}, {"SS_SIMPLE", SS_SIMPLE},
            {"SS_LEFTNOWORDWRAP", SS_LEFTNOWORDWRAP}, {"SS_OWNERDRAW", SS_OWNERDRAW},
            {"SS_BITMAP", SS_BITMAP}, {"SS_ETCHEDHORZ", SS_ETCHEDHORZ}, {"SS_ETCHEDVERT", SS_ETCHEDVERT},
            {"SS_NOPREFIX", SS_NOPREFIX}, {"SS_SUNKEN", SS_SUNKEN},
            {"LBS_NOTIFY", LBS_NOTIFY}, {"LBS_SORT", LBS_SORT}, {"LBS_MULTIPLESEL", LBS_MULTIPLESEL},
            {"LBS_OWNERDRAWFIXED", LBS_OWNERDRAWFIXED}, {"LBS_HASSTRINGS", LBS_HASSTRINGS},
            {"LBS_USETABSTOPS", LBS_USETABSTOPS}, {"LBS_NOINTEGRALHEIGHT", LBS_NOINTEGRALHEIGHT},
            {"LBS_EXTENDEDSEL", LBS_EXTENDEDSEL}, {"LBS_STANDARD", LBS_STANDARD},
            {"LBS_MULTICOLUMN", LBS_MULTICOLUMN}, {"LBS_OWNERDRAWVARIABLE", 0x20},
            {"LBS_DISABLENOSCROLL", 0x1000}, {"LBS_NOSEL", 0x4000}, {"CBS_DISABLENOSCROLL", 0x800},
            {"CBS_NOINTEGRALHEIGHT", 0x400}, {"CBS_OWNERDRAWVARIABLE", 0x20},
            {"CBS_SIMPLE", CBS_SIMPLE}, {"CBS_DROPDOWN", CBS_DROPDOWN},
            {"CBS_DROPDOWNLIST", CBS_DROPDOWNLIST}, {"CBS_OWNERDRAWFIXED", CBS_OWNERDRAWFIXED},
            {"CBS_AUTOHSCROLL", CBS_AUTOHSCROLL}, {"CBS_SORT", CBS_SORT}, {"CBS_HASSTRINGS", CBS_HASSTRINGS},
            {"SBS_HORZ", SBS_HORZ}, {"SBS_VERT", SBS_VERT},
            {"IDOK", 1}, {"IDCANCEL", 2}, {"IDABORT", 3}, {"IDRETRY", 4}, {"IDIGNORE", 5},
            {"IDYES", 6}, {"IDNO", 7}, {"IDHELP", 9}, {"IDC_STATIC", -1},
            {"VK_BACK", VK_BACK}, {"VK_TAB", VK_TAB}, {"VK_RETURN", VK_RETURN}, {"VK_ESCAPE", VK_ESCAPE},
            {"VK_SPACE", VK_SPACE}, {"VK_PRIOR", VK_PRIOR}, {"VK_NEXT", VK_NEXT}, {"VK_END", VK_END},
            {"VK_HOME", VK_HOME}, {"VK_LEFT", VK_LEFT}, {"VK_UP", VK_UP}, {"VK_RIGHT", VK_RIGHT},
            {"VK_DOWN", VK_DOWN}, {"VK_INSERT", VK_INSERT}, {"VK_DELETE", VK_DELETE},
            {"VK_ADD", VK_ADD}, {"VK_SUBTRACT", VK_SUBTRACT}, {"VK_PAUSE", VK_PAUSE},
        };
        // The function keys follow one another, so the code is counted up from F1: i = 5 stores
        // "VK_F5" as VK_F1 + 4.
        for (int i = 1; i <= 12; ++i) m["VK_F" + std::to_string(i)] = VK_F1 + i - 1;
        return m;
    }();
    return names;
}

// End is a real token that tokenize puts last, even for an empty script, so the parser can look at
// its current token without testing for the end of the list.
enum class Tok { End, Ident, Number, String, Punct };

struct Token {
    Tok kind = Tok::End;
    std::string text;   // identifier (as written), string contents, or the punctuation
    // Set for Tok::Number and without a sign: "-5" arrives as the punctuation "-" followed by the
    // number 5, and the parser joins them.
    long number = 0;
    // The line the token starts on, counted from 1; the parser's error messages are built from it.
    int line = 0;
};

// Turns the script text into tokens in one pass. It looks at the text without copying it, so the
// text must outlive the lexer, while the tokens own their strings. The position is not rewound, so
// one Lexer serves one tokenize call.
class Lexer {
public:
    Lexer(std::string_view text, std::string origin) : s_(text), origin_(std::move(origin)) {}

    // Throws with the place in front of the message, as in "main.rc(12): unterminated comment".
    // The line is passed in, as the lexer has no current token to take it from.
    [[noreturn]] void fail(int line, const std::string& what) const {
        throw ResourceError(origin_ + "(" + std::to_string(line) + "): " + what);
    }

    // Preprocessor lines are taken whole: #define NAME value; other directives are skipped.
    std::vector<Token> tokenize(std::map<std::string, long>& defines) {
        std::vector<Token> out;
        // True until the first token of a line. Blanks and comments leave it set, so an indented
        // directive is still recognised; a '#' behind a token falls through to the "unexpected
        // character" error.
        bool line_start = true;
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            // Tested before isspace, which would also take the line end but without counting the
            // line.
            if (c == '\n') { ++line_; ++pos_; line_start = true; continue; }
            // The cast matters here and in the tests below: a byte above 127 may be a negative
            // char, and the <cctype> functions are undefined for negative values other than EOF.
            if (std::isspace(static_cast<unsigned char>(c))) { ++pos_; continue; }
            if (c == '/' && peek(1) == '/') { skip_to_eol(); continue; }
            if (c == '/' && peek(1) == '*') {
                pos_ += 2;
                while (pos_ < s_.size() && !(s_[pos_] == '*' && peek(1) == '/')) {
                    // Lines inside a block comment still count, or the messages for what follows
                    // it would name too small a line.
                    if (s_[pos_] == '\n') ++line_;
                    ++pos_;
                }
                if (pos_ >= s_.size()) fail(line_, "unterminated comment");
                pos_ += 2;
                continue;
            }
            // The directive is handled during tokenizing and leaves no token behind, so the parser
            // does not meet a '#'.
            if (c == '#' && line_start) { directive(defines); continue; }
            line_start = false;
            Token t;
            t.line = line_;
            if (c == '"') {
                t.kind = Tok::String;
                t.text = string_literal();
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                t.kind = Tok::Number;
                t.number = number_literal();
            } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
                size_t b = pos_;
                while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_'))
                    ++pos_;
                t.kind = Tok::Ident;
                t.text = std::string(s_.substr(b, pos_ - b));
            } else if (std::strchr(",|(){}-+~", c)) {
                t.kind = Tok::Punct;
                t.text = std::string(1, c);
                ++pos_;
            } else {
                fail(line_, std::string("unexpected character '") + c + "'");
            }
            out.push_back(std::move(t));
        }
        // The closing End token carries the last line number, so an error about a missing END
        // points at the end of the script.
        Token end;
        end.line = line_;
        out.push_back(end);
        return out;
    }

private:
    char peek(size_t k) const { return pos_ + k < s_.size() ? s_[pos_ + k] : '\0'; }
    void skip_to_eol() {
        while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
    }

    // Stores one #define in the map. The line end is left in place for tokenize, which counts it.
    void directive(std::map<std::string, long>& defines) {
        size_t b = pos_;
        skip_to_eol();
        std::string line(s_.substr(b, pos_ - b));
        // The trailing comment goes first, otherwise "#define IDM_OPEN 100 // open" would try to
        // read "100 // open" as the value.
        if (auto cut = line.find("//"); cut != std::string::npos) line.erase(cut);
        // Starts behind the '#'. As word() skips leading blanks, "# define" is read like
        // "#define".
        size_t p = 1;
        // Gives the next run of non-blank characters and leaves p behind it; at the end of the
        // line it gives an empty string.
        auto word = [&]() {
            while (p < line.size() && std::isspace(static_cast<unsigned char>(line[p]))) ++p;
            size_t s = p;
            while (p < line.size() && !std::isspace(static_cast<unsigned char>(line[p]))) ++p;
            return line.substr(s, p - s);
        };
        std::string kind = word();
        if (kind != "define") return;   // #include, #if and friends: the scripts are self-contained
        std::string name = word();
        std::string rest = line.substr(p);
        while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.pop_back();
        while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front()))) rest.erase(0, 1);
        if (name.empty()) fail(line_, "#define without a name");
        // One pair of brackets is taken off, so "(-1)" is read as "-1". An expression inside them
        // is not worked out: the value has to be one number or one name.
        if (!rest.empty() && rest.front() == '(' && rest.back() == ')') rest = rest.substr(1, rest.size() - 2);
        long value = 0;
        // A define without a value is stored as 0. The name is known from then on and may stand in
        // an expression.
        if (!rest.empty()) {
            char* end = nullptr;
            // The sign is held back and applied after the conversion, so the digits and their
            // suffix are read the same way for both signs: "-1L" reads 1, skips the L and stores
            // -1.
            bool neg = rest[0] == '-';
            const char* start = rest.c_str() + (neg ? 1 : 0);
            value = std::strtol(start, &end, 0);
            while (end && (*end == 'L' || *end == 'l' || *end == 'U' || *end == 'u')) ++end;
            // With "#define IDM_B IDM_A" strtol stops at the first letter, so the whole text is
            // looked up as a name. That name must already be in the map, from a line above or an
            // earlier script; the built-in names are not searched.
            if (end == start || (end && *end)) {
                auto it = defines.find(rest);
                if (it == defines.end()) fail(line_, "#define " + name + " needs a number, not '" + rest + "'");
                value = it->second;
            } else if (neg) {
                value = -value;
            }
        }
        // A repeated define replaces the earlier value without an error.
        defines[name] = value;
    }

    // Reads from the opening quote to the closing one and gives the contents with the escapes
    // resolved.
    std::string string_literal() {
        ++pos_;   // opening quote
        std::string out;
        for (;;) {
            if (pos_ >= s_.size() || s_[pos_] == '\n') fail(line_, "unterminated string");
            char c = s_[pos_++];
            if (c == '"') {
                // Two quotes in a row stand for one quote inside the text: "say ""hi""" gives say
                // "hi".
                if (peek(0) == '"') { out += '"'; ++pos_; continue; }
                break;
            }
            // The second character of an escape is taken here together with the backslash, so that
            // \" does not end the string.
            if (c == '\\' && pos_ < s_.size()) {
                char e = s_[pos_++];
                switch (e) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case 'a': out += '\b'; break;   // right-aligns menu shortcut texts
                case '\\': out += '\\'; break;
                case '"': out += '"'; break;
                case '0': out += '\0'; break;
                // An unknown escape keeps its backslash, so a path such as "RES\LOGO.BMP" survives
                // as written. A folder or file name starting with n, t, r, a or 0 needs a doubled
                // backslash, since those letters are escapes.
                default: out += '\\'; out += e; break;
                }
                continue;
            }
            out += c;
        }
        return out;
    }

    long number_literal() {
        const char* start = s_.data() + pos_;
        char* end = nullptr;
        // Base 0 lets the prefix decide: 0x20 is 32, 25 is 25 and 010 is 8. The unsigned
        // conversion takes the high style bits, such as 0x80000000, also where long has 32 bits.
        unsigned long v = std::strtoul(start, &end, 0);
        pos_ += static_cast<size_t>(end - start);
        while (pos_ < s_.size() && (s_[pos_] == 'L' || s_[pos_] == 'l' || s_[pos_] == 'U' || s_[pos_] == 'u')) ++pos_;
        // "12ab" is refused here; without the test it would fall apart into the number 12 and a
        // name "ab".
        if (pos_ < s_.size() && (std::isalpha(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_'))
            fail(line_, "malformed number");
        return static_cast<long>(v);
    }

    std::string_view s_;
    std::string origin_;
    size_t pos_ = 0;
    int line_ = 1;
};

// Reads the tokens by recursive descent, one method for each kind of statement, looking at the
// current token and moving on. Results go straight into the ResourceSet it was given, so after an
// exception that set may hold part of the script and should be dropped.
class Parser {
public:
    Parser(std::vector<Token> toks, ResourceSet& out, std::string origin, std::string folder)
        : t_(std::move(toks)), out_(out), origin_(std::move(origin)), folder_(std::move(folder)) {}

    void run() {
        while (cur().kind != Tok::End) statement();
    }

private:
    const Token& cur() const { return t_[i_]; }
    // Gives the current token and moves on, but stays on the End token, so the index cannot leave
    // the list. The reference remains good after the move because the token list does not change
    // during parsing.
    const Token& next() { return t_[i_ < t_.size() - 1 ? i_++ : i_]; }
    bool is_punct(const char* p) const { return cur().kind == Tok::Punct && cur().text == p; }
    // Keywords match in any letter case, so w must be given in capitals. Names of defines, in
    // contrast, are looked up exactly as written.
    bool is_word(const char* w) const { return cur().kind == Tok::Ident && upper_text(cur().text) == w; }
    bool accept_punct(const char* p) {
        if (!is_punct(p)) return false;
        ++i_;
        return true;
    }
    bool accept_word(const char* w) {
        if (!is_word(w)) return false;
        ++i_;
        return true;
    }
    // Reports the line of the current token, so a caller that has already moved past the culprit
    // names the line of the token after it.
    [[noreturn]] void fail(const std::string& what) const {
        throw ResourceError(origin_ + "(" + std::to_string(cur().line) + "): " + what);
    }
    void expect_punct(const char* p, const char* where) {
        if (!accept_punct(p)) fail(std::string("expected '") + p + "' " + where);
    }
    void begin_block() {
        if (!accept_word("BEGIN") && !accept_punct("{")) fail("expected BEGIN");
    }
    // Takes the closing word or brace when it is there. Either form closes a block, whichever one
    // opened it.
    bool end_block() { return accept_word("END") || accept_punct("}"); }

    // Tells whether a number can start here, without moving. NOT is left out because it is an
    // operator of style expressions, which integer() does not read.
    bool at_value() const {
        return cur().kind == Tok::Number || (cur().kind == Tok::Punct && std::strchr("(-+~", cur().text[0])) ||
               (cur().kind == Tok::Ident && !is_word("NOT") && known_name(cur().text));
    }
    bool known_name(const std::string& n) const {
        return out_.defines.count(n) || builtin_names().count(n);
    }

    // Signs and brackets nest a call deeper each; a script may not nest them without end. Sums
    // wrap as the resource compiler's 32-bit arithmetic does instead of overflowing.
    static constexpr int kMaxNesting = 256;
    // Takes the level off again when primary is left, by a return as well as by an exception.
    struct Nesting {
        int& depth;
        ~Nesting() { --depth; }
    };
    static long wrap(unsigned long v) { return static_cast<long>(v); }

    // Reads one operand with the signs in front of it, or a bracketed expression. It moves past
    // what it has read, so the caller sees the operator behind it.
    long primary() {
        Nesting nesting{++depth_};
        // Checked after counting this call, so 256 levels pass and the next one fails. "-(5)" uses
        // three: the sign, the bracket and the number.
        if (depth_ > kMaxNesting) fail("expression nested too deeply");
        const Token& t = cur();
        if (t.kind == Tok::Number) { ++i_; return t.number; }
        // The negation is done in unsigned arithmetic, because negating the smallest long would
        // overflow.
        if (accept_punct("-")) return wrap(0UL - static_cast<unsigned long>(primary()));
        if (accept_punct("+")) return primary();
        if (accept_punct("~")) return ~primary();
        if (accept_punct("(")) {
            long v = expression();
            expect_punct(")", "closing the expression");
            return v;
        }
        if (t.kind == Tok::Ident) {
            auto d = out_.defines.find(t.text);
            // The script's defines come before the built-in names, so a script can give a standard
            // name its own value.
            if (d != out_.defines.end()) { ++i_; return d->second; }
            auto b = builtin_names().find(t.text);
            if (b != builtin_names().end()) { ++i_; return b->second; }
            fail("unknown name '" + t.text + "'");
        }
        fail("expected a number");
    }

    // Adds and subtracts from left to right: "10 - 3 - 2" gives 7 and then 5. It binds tighter
    // than "|", so "A | B + 1" is A | (B + 1).
    long sum() {
        long v = primary();
        for (;;) {
            if (accept_punct("+")) v = wrap(static_cast<unsigned long>(v) + static_cast<unsigned long>(primary()));
            else if (accept_punct("-")) v = wrap(static_cast<unsigned long>(v) - static_cast<unsigned long>(primary()));
            else return v;
        }
    }

    // A style expression; NOT clears bits of what is on its left (the statement's defaults included).
    long expression(long base = 0) {
        // The base holds the defaults a statement starts from. For a button whose defaults include
        // WS_TABSTOP, "NOT WS_TABSTOP | WS_GROUP" first clears the tab stop and then adds the
        // group bit.
        long v = base;
        for (;;) {
            // NOT acts on the bits gathered so far, so order matters: "NOT X | X" ends with X set,
            // "X | NOT X" with X cleared.
            if (accept_word("NOT")) v &= ~sum();
            else v |= sum();
            if (!accept_punct("|")) return v;
        }
    }
    // Coordinates and ids are sums without "|", so "IDC_FIRST + 2" works while a style expression
    // does not.
    int integer() { return static_cast<int>(sum()); }

    // A resource's own id: a number, a defined name, or a name standing for itself.
    void resource_id(int& id, std::string& name) {
        if (cur().kind == Tok::Number) { id = static_cast<int>(cur().number); ++i_; return; }
        if (cur().kind == Tok::Ident) {
            // Only the script's defines are consulted, not the built-in names. An undefined name
            // is no error: it becomes the resource's name, and the resource is then found by that
            // name and not by a number.
            auto d = out_.defines.find(cur().text);
            if (d != out_.defines.end()) id = static_cast<int>(d->second);
            else name = upper_text(cur().text);
            // Moved past only now, because both branches above still read the current token.
            ++i_;
            return;
        }
        if (cur().kind == Tok::String) { name = upper_text(cur().text); ++i_; return; }
        fail("expected a resource id");
    }

    void skip_load_options() {
        static const char* opts[] = {"DISCARDABLE", "MOVEABLE", "FIXED", "PURE", "IMPURE", "PRELOAD", "LOADONCALL"};
        // Goes round until a whole pass over the list takes nothing, so the options may come in
        // any order and number, including none.
        for (bool again = true; again;) {
            again = false;
            for (const char* o : opts)
                if (accept_word(o)) again = true;
        }
    }

    void statement() {
        // These two words carry no id in front, so they are tested before resource_id, which would
        // take them for a resource's own name.
        if (accept_word("STRINGTABLE")) { string_table(); return; }
        // The language numbers are read and dropped: texts of several languages land in the same
        // tables, where a later string with the same id replaces an earlier one.
        if (accept_word("LANGUAGE")) { integer(); accept_punct(","); integer(); return; }
        int id = 0;
        std::string name;
        // Exactly one of the two is filled in: either the number, with the name left empty, or the
        // name, with the id left 0. find_by_id relies on that empty name.
        resource_id(id, name);
        if (cur().kind != Tok::Ident) fail("expected a resource type after the id");
        std::string type = upper_text(next().text);
        skip_load_options();
        if (type == "DIALOG" || type == "DIALOGEX") dialog(id, name, type == "DIALOGEX");
        else if (type == "MENU" || type == "MENUEX") menu(id, name);
        else if (type == "ACCELERATORS") accelerators(id, name);
        else if (type == "BITMAP" || type == "CURSOR" || type == "ICON") file_resource(type, id, name);
        else fail("unknown resource type '" + type + "'");
    }

    void file_resource(const std::string& type, int id, std::string name) {
        if (cur().kind != Tok::String && cur().kind != Tok::Ident) fail("expected a file name");
        // The folder is stored along with the file name, and the two are joined in
        // FileResource::host_path when the file is wanted.
        FileResource r{id, std::move(name), next().text, folder_};
        (type == "BITMAP" ? out_.bitmaps : type == "CURSOR" ? out_.cursors : out_.icons).push_back(std::move(r));
    }

    void string_table() {
        skip_load_options();
        begin_block();
        while (!end_block()) {
            if (cur().kind == Tok::End) fail("STRINGTABLE without END");
            int id = integer();
            accept_punct(",");
            if (cur().kind != Tok::String) fail("expected the text of string " + std::to_string(id));
            std::string text = next().text;
            while (cur().kind == Tok::String) text += next().text;
            // The string tables of a script share one map, so a repeated id keeps the later text.
            out_.strings[id] = text;
        }
    }

    void dialog(int id, std::string name, bool ex) {
        DialogTemplate d;
        d.id = id;
        d.name = std::move(name);
        d.extended = ex;
        // Position and size stay in dialog units here; dialog_units_to_pixels turns them into
        // pixels once the font is known.
        d.x = integer(); expect_punct(",", "after the dialog's x");
        d.y = integer(); expect_punct(",", "after the dialog's y");
        d.cx = integer(); expect_punct(",", "after the dialog's width");
        d.cy = integer();
        if (accept_punct(",")) integer();   // help id
        for (;;) {
            // A dialog's style starts from 0 and a second STYLE line replaces the first, unlike a
            // control's style, which adds to defaults.
            if (accept_word("STYLE")) d.style = static_cast<uint32_t>(expression());
            else if (accept_word("EXSTYLE")) d.ex_style = static_cast<uint32_t>(expression());
            else if (accept_word("CAPTION")) d.caption = string_value("caption");
            else if (accept_word("FONT")) {
                // Size and face are required. Weight, italic and the number after them may be left
                // off from the right, and that last number is read but not kept.
                d.font_size = integer();
                expect_punct(",", "after the font size");
                d.font_face = string_value("font face");
                if (accept_punct(",")) d.font_weight = integer();
                if (accept_punct(",")) d.font_italic = integer() != 0;
                if (accept_punct(",")) integer();
            } else if (accept_word("MENU")) {
                int mid = 0;
                std::string mname;
                resource_id(mid, mname);
                // The menu is kept as text in both cases: menu 100 is stored as "100", a menu
                // named by a word in capitals.
                d.menu = mname.empty() ? std::to_string(mid) : mname;
            } else if (accept_word("CLASS")) string_value("class");
            else if (accept_word("LANGUAGE")) { integer(); accept_punct(","); integer(); }
            else if (accept_word("CHARACTERISTICS") || accept_word("VERSION")) integer();
            else break;
        }
        begin_block();
        while (!end_block()) {
            if (cur().kind == Tok::End) fail("dialog without END");
            d.controls.push_back(control());
        }
        // Added once its END has been read, so a dialog that breaks off is not in the list.
        out_.dialogs.push_back(std::move(d));
    }

    std::string string_value(const char* what) {
        if (cur().kind != Tok::String) fail(std::string("expected the ") + what + " as a quoted text");
        return next().text;
    }

    std::string control_text() {
        if (cur().kind == Tok::String) return next().text;
        if (cur().kind == Tok::Number || cur().kind == Tok::Ident) {
            // Icons and bitmaps of picture controls are named by resource id.
            const Token& t = next();
            // A picture's resource number becomes its digits, so 101 is stored as "101". A name
            // keeps its spelling and is not replaced by the value of its define.
            return t.kind == Tok::Number ? std::to_string(t.number) : t.text;
        }
        fail("expected the control's text");
    }

    int control_id(const std::string& keyword) {
        // Tested ahead of integer() so that a misspelt id is reported together with the statement
        // it stands in, rather than as a bare unknown name.
        if (!at_value()) {
            if (cur().kind == Tok::Ident) fail(keyword + ": unknown control id '" + cur().text + "'");
            fail(keyword + ": the control id is missing");
        }
        return integer();
    }

    void rect_of(ControlTemplate& c, bool size_optional = false) {
        c.x = integer(); expect_punct(",", "after the control's x");
        c.y = integer();
        // An ICON may stop after its y, in which case width and height keep their initial values.
        if (size_optional && !is_punct(",")) return;
        expect_punct(",", "after the control's y");
        if (size_optional && !at_value()) return;
        c.cx = integer(); expect_punct(",", "after the control's width");
        c.cy = integer();
    }

    // Chooses the kind from the class and, for Static and Button, from the type in the low style
    // bits. The class name may be in any letter case; an unknown class becomes Custom instead of
    // an error.
    static ControlKind kind_of_class(const std::string& cls, uint32_t style) {
        std::string u = upper_text(cls);
        if (u == "STATIC") {
            // The type is a number, not a set of flags, so the masked value is compared as a
            // whole. Testing single bits would confuse types that share them.
            uint32_t t = style & SS_TYPEMASK;
            return (t == SS_ICON || t == SS_BITMAP) ? ControlKind::Picture : ControlKind::Static;
        }
        if (u == "EDIT") return ControlKind::Edit;
        if (u == "BUTTON") {
            switch (style & BS_TYPEMASK) {
            case BS_CHECKBOX: case BS_AUTOCHECKBOX: case BS_3STATE: case BS_AUTO3STATE: return ControlKind::CheckBox;
            case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON: return ControlKind::RadioButton;
            case BS_GROUPBOX: return ControlKind::GroupBox;
            // Push buttons, default buttons and owner-drawn ones all end up here, as they are
            // pressed rather than switched.
            default: return ControlKind::Button;
            }
        }
        if (u == "LISTBOX") return ControlKind::ListBox;
        if (u == "COMBOBOX") return ControlKind::ComboBox;
        if (u == "SCROLLBAR") return ControlKind::ScrollBar;
        if (u == "SYSTABCONTROL32") return ControlKind::TabStrip;
        return ControlKind::Custom;
    }

    // A style given after the rectangle adds to the statement's defaults; a type it names
    // (button, static or combo kind) replaces the default type instead of mixing with it.
    void tail_styles(ControlTemplate& c) {
        if (accept_punct(",")) {
            // Compares the class names in the exact spelling of the table in control(), so
            // changing the spelling there would turn the mask into 0 and mix the types. For a
            // combo box the low two bits are the type.
            uint32_t mask = c.class_name == "Button" ? BS_TYPEMASK : c.class_name == "Static" ? SS_TYPEMASK
                            : c.class_name == "ComboBox" ? 3u : 0u;
            uint32_t type = c.style & mask;
            // The default type is cleared before the given styles are added. COMBOBOX starts as
            // CBS_SIMPLE (1); adding CBS_DROPDOWN (2) to it would give 3, which is
            // CBS_DROPDOWNLIST.
            c.style = static_cast<uint32_t>(expression(c.style & ~mask));
            // A style such as WS_DISABLED alone names no type, so the default returns and a
            // CHECKBOX stays one. A type whose value is 0, such as BS_PUSHBUTTON, looks the same
            // and does not replace the default.
            if ((c.style & mask) == 0) c.style |= type;
        }
        // The extended style comes after the style, so it can be given only when a style is given
        // too.
        if (accept_punct(",")) c.ex_style = static_cast<uint32_t>(expression(c.ex_style));
    }

    // Reads one control line. The keyword decides the order of the fields: the statements of the
    // table share one layout, ICON may leave off its size, and CONTROL names its class and style
    // itself.
    ControlTemplate control() {
        ControlTemplate c;
        c.line = cur().line;
        if (cur().kind != Tok::Ident) fail("expected a control statement");
        std::string kw = upper_text(next().text);
        // These two bits go into each control before its own styles are read, so a script hides a
        // control with NOT WS_VISIBLE.
        const uint32_t child = WS_CHILD | WS_VISIBLE;
        // The statements with a fixed class: those with a text take it before the id.
        struct StandardCtl { const char* kw; const char* cls; uint32_t style; bool text; };
        static const StandardCtl standard_controls[] = {
            {"LTEXT", "Static", SS_LEFT | WS_GROUP, true}, {"RTEXT", "Static", SS_RIGHT | WS_GROUP, true},
            {"CTEXT", "Static", SS_CENTER | WS_GROUP, true},
            {"PUSHBUTTON", "Button", BS_PUSHBUTTON | WS_TABSTOP, true},
            {"DEFPUSHBUTTON", "Button", BS_DEFPUSHBUTTON | WS_TABSTOP, true},
            {"CHECKBOX", "Button", BS_CHECKBOX | WS_TABSTOP, true},
            {"AUTOCHECKBOX", "Button", BS_AUTOCHECKBOX | WS_TABSTOP, true},
            {"STATE3", "Button", BS_3STATE | WS_TABSTOP, true},
            {"AUTO3STATE", "Button", BS_AUTO3STATE | WS_TABSTOP, true},
            {"RADIOBUTTON", "Button", BS_RADIOBUTTON, true}, {"AUTORADIOBUTTON", "Button", BS_AUTORADIOBUTTON, true},
            {"GROUPBOX", "Button", BS_GROUPBOX, true},
            {"EDITTEXT", "Edit", ES_LEFT | WS_BORDER | WS_TABSTOP, false},
            {"LISTBOX", "ListBox", LBS_NOTIFY | WS_BORDER, false},
            {"COMBOBOX", "ComboBox", CBS_SIMPLE | WS_TABSTOP, false},
            {"SCROLLBAR", "ScrollBar", SBS_HORZ, false},
        };
        for (const auto& sc : standard_controls) {
            if (kw != sc.kw) continue;
            c.class_name = sc.cls;
            c.style = child | sc.style;
            if (sc.text) {
                c.text = control_text();
                expect_punct(",", "after the control's text");
            }
            c.id = control_id(kw);
            expect_punct(",", "after the control id");
            rect_of(c);
            tail_styles(c);
            // Worked out after the tail, since the styles there may change the type: a PUSHBUTTON
            // given BS_AUTOCHECKBOX becomes a CheckBox.
            c.kind = kind_of_class(c.class_name, c.style);
            return c;
        }
        // Kept out of the table because of the optional size and because its text is usually the
        // id of an icon resource.
        if (kw == "ICON") {
            c.class_name = "Static";
            c.style = child | SS_ICON;
            c.text = control_text();
            expect_punct(",", "after the icon");
            c.id = control_id(kw);
            expect_punct(",", "after the control id");
            rect_of(c, true);
            tail_styles(c);
            // Fixed, whatever type the styles behind the rectangle name.
            c.kind = ControlKind::Picture;
            return c;
        }
        if (kw == "CONTROL") {
            c.text = control_text();
            expect_punct(",", "after the control's text");
            c.id = control_id(kw);
            expect_punct(",", "after the control id");
            c.class_name = string_value("control class");
            expect_punct(",", "after the control class");
            // Unlike the fixed statements, the style stands before the rectangle and is required.
            // It builds on child and visible alone, with no type to preserve.
            c.style = static_cast<uint32_t>(expression(child));
            expect_punct(",", "after the control style");
            rect_of(c);
            if (accept_punct(",")) c.ex_style = static_cast<uint32_t>(expression());
            c.kind = kind_of_class(c.class_name, c.style);
            return c;
        }
        // Steps back to the keyword, so the message gives the line of the unknown statement and
        // not that of the token behind it.
        --i_;
        fail("unknown control statement '" + kw + "'");
    }

    // MENU and MENUEX both come here and are read with the same grammar.
    void menu(int id, std::string name) {
        MenuTemplate m;
        m.id = id;
        m.name = std::move(name);
        menu_items(m.items);
        out_.menus.push_back(std::move(m));
    }

    void item_options(MenuItemTemplate& it) {
        // Commas between options are optional. There is no end mark, so the loop goes on while
        // words follow and has to recognise the words that start the next item or block.
        while (accept_punct(",") || cur().kind == Tok::Ident) {
            if (accept_word("CHECKED")) it.checked = true;
            else if (accept_word("GRAYED")) it.grayed = true;
            else if (accept_word("INACTIVE")) it.inactive = true;
            else if (accept_word("MENUBREAK") || accept_word("MENUBARBREAK") || accept_word("HELP")) {}
            else if (is_word("MENUITEM") || is_word("POPUP") || is_word("END") || is_word("BEGIN")) return;
            else fail("unknown menu option '" + cur().text + "'");
        }
    }

    // Reads one block of items and calls itself for the block of each POPUP, so submenus may lie
    // inside submenus; the result is a tree in the order of the script.
    void menu_items(std::vector<MenuItemTemplate>& items) {
        begin_block();
        while (!end_block()) {
            MenuItemTemplate it;
            if (accept_word("MENUITEM")) {
                if (accept_word("SEPARATOR")) {
                    it.separator = true;
                } else {
                    it.text = string_value("menu text");
                    expect_punct(",", "after the menu text");
                    it.id = control_id("MENUITEM");
                    item_options(it);
                }
            } else if (accept_word("POPUP")) {
                it.popup = true;
                it.text = string_value("popup text");
                item_options(it);
                // The popup's own options come first, and the block after them fills its child
                // list. The popup joins the parent's list once that block is complete.
                menu_items(it.items);
            } else {
                // The end of the script gets its own message, as a forgotten END is found only
                // here.
                if (cur().kind == Tok::End) fail("menu without END");
                fail("expected MENUITEM or POPUP");
            }
            items.push_back(std::move(it));
        }
    }

    void accelerators(int id, std::string name) {
        AcceleratorTable t;
        t.id = id;
        t.name = std::move(name);
        begin_block();
        while (!end_block()) {
            if (cur().kind == Tok::End) fail("ACCELERATORS without END");
            Accelerator a;
            std::string keytext;
            // Remembered because a key text can be interpreted only after its options: VIRTKEY
            // behind it changes how the letter is stored.
            bool is_text = cur().kind == Tok::String;
            if (is_text) keytext = next().text;
            else a.key = integer();
            // Key and command are both required; the options after them may follow in any order.
            expect_punct(",", "after the accelerator key");
            a.command = control_id("accelerator");
            while (accept_punct(",")) {
                if (accept_word("VIRTKEY")) a.virtkey = true;
                else if (accept_word("ASCII") || accept_word("NOINVERT")) {}
                else if (accept_word("ALT")) a.mods |= KEY_ALT;
                else if (accept_word("SHIFT")) a.mods |= KEY_SHIFT;
                else if (accept_word("CONTROL")) a.mods |= KEY_CTRL;
                else fail("unknown accelerator option");
            }
            if (is_text) {
                // "^c" means Ctrl with C. It is stored as a virtual key, 67 with KEY_CTRL, so
                // command_for compares key and modifiers directly and the case of the letter in
                // the script does not matter.
                if (keytext.size() == 2 && keytext[0] == '^') {
                    a.mods |= KEY_CTRL;
                    a.key = std::toupper(static_cast<unsigned char>(keytext[1]));
                    a.virtkey = true;
                } else if (keytext.size() == 1) {
                    // Without VIRTKEY this is a character and case counts: "a" is 97 and "A" is
                    // 65. With VIRTKEY it is a key, whose code is that of the capital letter.
                    a.key = static_cast<unsigned char>(keytext[0]);
                    if (a.virtkey) a.key = std::toupper(a.key);
                } else {
                    fail("an accelerator key text holds one character");
                }
            }
            t.entries.push_back(a);
        }
        out_.accelerators.push_back(std::move(t));
    }

    std::vector<Token> t_;
    size_t i_ = 0;
    int depth_ = 0;
    ResourceSet& out_;
    std::string origin_;
    std::string folder_;
};

template <class T>
const T* find_by_id(const std::vector<T>& v, int id) {
    // Searched from the back, so a resource registered later wins over an earlier one with the
    // same id. Those with a name are passed over, because their id is just the unset 0.
    for (auto it = v.rbegin(); it != v.rend(); ++it)
        if (it->name.empty() && it->id == id) return &*it;
    return nullptr;
}
template <class T>
const T* find_by_name(const std::vector<T>& v, std::string_view name) {
    // Names were put in capitals when parsed, so the wanted name is too, which makes the search
    // independent of case. Here as well the last registered one wins.
    std::string u = upper_text(name);
    for (auto it = v.rbegin(); it != v.rend(); ++it)
        if (it->name == u) return &*it;
    return nullptr;
}

ResourceSet& global_resources() {
    // Created on the first call, so scripts can be registered during the start-up of other source
    // files, whatever order those are initialised in.
    static ResourceSet set;
    return set;
}

}  // namespace

// Turns the file name from the script into a path on the host: a host path is returned as it is,
// an absolute Windows path is mapped, and a relative one is first put behind the script's folder.
std::string FileResource::host_path() const {
    std::string f = file;
    if (f.empty()) return {};
    if (f[0] == '/') return f;
    // Either a leading backslash or a drive letter, as in "C:\APP\A.BMP", which is recognised by
    // the ':' in second place.
    bool absolute = f[0] == '\\' || (f.size() > 1 && f[1] == ':');
    if (absolute) return to_host_path(f);
    // A script registered without a folder has its files looked up in the installation folder.
    std::string base = folder.empty() ? install_folder() : folder;
    // A folder with '/' and no '\' is taken for a host path. The joining separator follows the
    // folder's style: "/srv/app" and "RES\A.BMP" give "/srv/app/RES\A.BMP", which to_host_path
    // then maps.
    if (base.find('/') != std::string::npos && base.find('\\') == std::string::npos) {
        // A host folder: the file's Windows separators turn round, its case is found on disk.
        if (base.back() != '/') base += '/';
        return to_host_path(base + f);
    }
    if (!base.empty() && base.back() != '\\') base += '\\';
    return to_host_path(base + f);
}

// Gives the first control with the id. Ids may repeat, as with IDC_STATIC (-1) on labels, and the
// later ones cannot be reached this way.
const ControlTemplate* DialogTemplate::control(int control_id) const {
    for (const auto& c : controls)
        if (c.id == control_id) return &c;
    return nullptr;
}

// Gives the command of the first entry that fits the pressed key, or 0 when none does. Since 0
// means no match, a command numbered 0 could not be told from it.
int AcceleratorTable::command_for(int vk, unsigned mods) const {
    for (const auto& a : entries) {
        if (a.virtkey) {
            // The modifiers must be exactly equal: an entry for F5 alone does not answer Shift+F5.
            if (a.key == vk && a.mods == mods) return a.command;
        } else {
            // A character entry: the letter with Shift for upper case, or a control character.
            int ch = 0;
            // The key code is turned into the character it would type, to compare it with the
            // stored one. Keys other than letters and digits leave ch at 0 and match no character
            // entry.
            if (vk >= 'A' && vk <= 'Z') {
                // Ctrl with a letter gives the control characters 1 to 26: Ctrl+C is 67 - 65 + 1 =
                // 3. Without Ctrl, the C key gives 'C' (67) with Shift and 'c' (99) without.
                if (mods & KEY_CTRL) ch = vk - 'A' + 1;
                else ch = (mods & KEY_SHIFT) ? vk : vk - 'A' + 'a';
            } else if (vk >= '0' && vk <= '9') {
                ch = vk;
            }
            // Only Alt is compared, since Ctrl and Shift have already shaped ch.
            if (ch && a.key == ch && (a.mods & KEY_ALT) == (mods & KEY_ALT)) return a.command;
        }
    }
    return 0;
}

// This and the lookups below give a pointer into the set's own lists, or null when nothing fits.
// Registering another script may move the list elements and clearing removes them, so such a
// pointer should not be kept across either.
const DialogTemplate* ResourceSet::dialog(int id) const { return find_by_id(dialogs, id); }
const DialogTemplate* ResourceSet::dialog(std::string_view name) const { return find_by_name(dialogs, name); }
const MenuTemplate* ResourceSet::menu(int id) const { return find_by_id(menus, id); }
const MenuTemplate* ResourceSet::menu(std::string_view name) const { return find_by_name(menus, name); }
const AcceleratorTable* ResourceSet::accelerator_table(int id) const { return find_by_id(accelerators, id); }
const FileResource* ResourceSet::bitmap(int id) const { return find_by_id(bitmaps, id); }
const FileResource* ResourceSet::bitmap(std::string_view name) const { return find_by_name(bitmaps, name); }
const FileResource* ResourceSet::cursor(int id) const { return find_by_id(cursors, id); }
const FileResource* ResourceSet::icon(int id) const { return find_by_id(icons, id); }

// A missing name gives 0, just like a name defined as 0; pass found to tell the two apart.
// Built-in names are not searched.
long ResourceSet::define(std::string_view name, bool* found) const {
    auto it = defines.find(std::string(name));
    if (found) *found = it != defines.end();
    return it == defines.end() ? 0 : it->second;
}

// Defines and strings of the other set replace those with the same key. The resources are appended
// instead, and the searches from the back make the newer ones win.
void ResourceSet::merge(ResourceSet other) {
    for (auto& [k, v] : other.defines) defines[k] = v;
    for (auto& d : other.dialogs) dialogs.push_back(std::move(d));
    for (auto& m : other.menus) menus.push_back(std::move(m));
    for (auto& a : other.accelerators) accelerators.push_back(std::move(a));
    for (auto& [k, v] : other.strings) strings[k] = v;
    for (auto& b : other.bitmaps) bitmaps.push_back(std::move(b));
    for (auto& c : other.cursors) cursors.push_back(std::move(c));
    for (auto& i : other.icons) icons.push_back(std::move(i));
}

// Parses into a set of its own and leaves the registered resources untouched. Throws ResourceError
// at the first mistake.
ResourceSet parse_resource_script(std::string_view text, std::string_view origin, std::string_view file_folder) {
    ResourceSet out;
    // Names defined by scripts registered earlier stay usable, as with a shared header.
    out.defines = global_resources().defines;
    Lexer lex(text, std::string(origin));
    // The whole text is tokenized before parsing starts, so a #define holds for the entire script,
    // including statements above it, and of a repeated one the last value counts everywhere.
    auto toks = lex.tokenize(out.defines);
    Parser p(std::move(toks), out, std::string(origin), std::string(file_folder));
    p.run();
    return out;
}

// A live view, not a copy: scripts registered later show up through the same reference.
const ResourceSet& resources() { return global_resources(); }

void register_resource_script(std::string_view text, std::string_view origin, std::string_view file_folder) {
    // The script is parsed completely before merge runs, so one with a mistake throws and adds
    // nothing to the registered resources.
    global_resources().merge(parse_resource_script(text, origin, file_folder));
}

// Drops the defines too, so scripts parsed afterwards no longer know the names of earlier ones.
void clear_resources() { global_resources() = ResourceSet{}; }

// A missing id gives an empty string, the same as a string that is empty in the script.
std::string load_string(int id) {
    auto it = resources().strings.find(id);
    return it == resources().strings.end() ? std::string() : it->second;
}

// A command's string holds the hint and the tooltip, separated by a line end: "Opens a file\nOpen"
// has the hint "Opens a file". Without a line end find gives npos and the whole text is the hint.
std::string command_hint(int id) {
    std::string s = load_string(id);
    return s.substr(0, s.find('\n'));
}

// The part behind the first line end, "Open" in that example. Without one there is no tooltip, and
// the result is empty rather than the hint.
std::string command_tooltip(int id) {
    std::string s = load_string(id);
    auto nl = s.find('\n');
    return nl == std::string::npos ? std::string() : s.substr(nl + 1);
}

// Across, a dialog unit is a quarter of base.x, down an eighth of base.y. With a base of 6 by 13,
// x = 50 becomes 75 and y = 14 becomes 22.75, rounded to 23.
Rect dialog_units_to_pixels(int x, int y, int cx, int cy, DialogBaseUnits base) {
    // MulDiv rounds half away from zero.
    auto muldiv = [](int v, int num, int den) {
        // Multiplied in 64 bits, so that the product of two large ints does not overflow before
        // the division.
        long long p = static_cast<long long>(v) * num;
        // Division cuts towards zero, so half the divisor is added away from zero first: for -1 *
        // 6 / 4 this is (-6 - 2) / 4 = -2, where plain division would give -1.
        long long q = (p >= 0 ? p + den / 2 : p - den / 2) / den;
        return static_cast<int>(q);
    };
    Rect r;
    r.left = muldiv(x, base.x, 4);
    r.top = muldiv(y, base.y, 8);
    // The width is converted by itself and then added, so controls of equal width in the script
    // get equal pixel widths wherever they stand. Converting x + cx instead could differ by a
    // pixel.
    r.right = r.left + muldiv(cx, base.x, 4);
    r.bottom = r.top + muldiv(cy, base.y, 8);
    return r;
}

}  // namespace plat
