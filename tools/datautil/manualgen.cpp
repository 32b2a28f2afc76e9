// Writes the data utility's user manual, PVUSERMAN.pdf, from its readable source through the
// platform's PDF printing: a title page, then the chapters with their sections, paragraphs and
// list items, laid out on Letter pages with page numbers.
// Usage: manualgen <manual.txt> <output.pdf>
#include "platform/app.h"
#include "platform/gdi.h"
#include "platform/printer.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#include "tools/command_line.h"

namespace {

using namespace plat;

enum class Kind { Title, Chapter, Section, Item, Text };
struct Block {
    Kind kind;
    std::string text;
};

// The source as blocks: running lines joined into one paragraph until a blank line.
std::vector<Block> read_source(const std::string& path, bool& ok) {
    std::ifstream in(path);
    ok = static_cast<bool>(in);
    std::vector<Block> blocks;
    std::string line, paragraph;
    auto flush = [&] {
        if (!paragraph.empty()) blocks.push_back({Kind::Text, paragraph});
        paragraph.clear();
    };
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("# ", 0) == 0 || line == "#") continue;
        if (line.empty()) {
            flush();
        } else if (line.rfind("#!", 0) == 0) {
            flush();
            blocks.push_back({Kind::Chapter, line.substr(line.find_first_not_of("#! "))});
        } else if (line.rfind("##", 0) == 0) {
            flush();
            blocks.push_back({Kind::Section, line.substr(line.find_first_not_of("# "))});
        } else if (line.rfind("=", 0) == 0) {
            flush();
            blocks.push_back({Kind::Title, line.substr(line.find_first_not_of("= "))});
        } else if (line.rfind("- ", 0) == 0) {
            flush();
            blocks.push_back({Kind::Item, line.substr(2)});
        } else {
            paragraph += (paragraph.empty() ? "" : " ") + line;
        }
    }
    flush();
    return blocks;
}

class Writer {
public:
    explicit Writer(DC& dc) : dc_(dc) {
        const Size page = dc.device_size();
        dpi_ = dc.device_caps(LOGPIXELSY);
        margin_ = dpi_;   // one inch
        width_ = page.cx - 2 * margin_;
        bottom_ = page.cy - margin_;
    }

    void title_page(const std::vector<std::string>& lines) {
        y_ = margin_ + 2 * dpi_;
        for (size_t i = 0; i < lines.size(); ++i) {
            const int points = i == 0 ? 30 : (i == 1 ? 20 : 12);
            put(lines[i], points, i < 2, DT_CENTER, 0);
            y_ += dpi_ / 4;
        }
        footer();
        new_page();
    }

    void block(const Block& b) {
        switch (b.kind) {
        case Kind::Chapter:
            ++chapter_;
            section_ = 0;
            if (y_ > margin_ + dpi_ / 2) new_page();
            put(std::to_string(chapter_) + "  " + b.text, 18, true, DT_LEFT, 0);
            y_ += dpi_ / 6;
            break;
        case Kind::Section:
            ++section_;
            y_ += dpi_ / 10;
            put(std::to_string(chapter_) + "." + std::to_string(section_) + "  " + b.text, 13, true, DT_LEFT, 0);
            y_ += dpi_ / 20;
            break;
        case Kind::Item: put("\x95  " + b.text, 11, false, DT_LEFT, dpi_ / 4); break;
        case Kind::Text:
            put(b.text, 11, false, DT_LEFT, 0);
            y_ += dpi_ / 8;
            break;
        case Kind::Title: break;
        }
    }

    void finish() { footer(); }
    int pages() const { return page_; }

private:
    // Text word-wrapped into the page width from the current line on; a block that does not fit
    // below starts the next page.
    void put(const std::string& text, int points, bool bold, unsigned align, int indent) {
        Font f;
        f.face = "Arial";
        f.height = dc_.font_height_for_points(points);
        f.weight = bold ? FW_BOLD : FW_NORMAL;
        dc_.select_font(f);
        Rect r{margin_ + indent, y_, margin_ + width_, y_};
        dc_.draw_text(text, r, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX | align);
        int height = r.bottom - r.top;
        if (y_ + height > bottom_) {
            new_page();
            dc_.select_font(f);
        }
        Rect out{margin_ + indent, y_, margin_ + width_, y_ + height};
        dc_.draw_text(text, out, DT_WORDBREAK | DT_NOPREFIX | align);
        y_ += height;
    }

    void footer() {
        Font f;
        f.face = "Arial";
        f.height = dc_.font_height_for_points(9);
        dc_.select_font(f);
        Rect r{margin_, bottom_ + dpi_ / 3, margin_ + width_, bottom_ + dpi_ / 3 + dpi_ / 4};
        const std::string text = page_ == 1 ? std::string("PV Utilities") : "PV Utilities User Manual - page " + std::to_string(page_);
        dc_.draw_text(text, r, DT_CENTER | DT_NOPREFIX);
    }

    void new_page() {
        footer();
        dc_.end_page();
        dc_.start_page();
        ++page_;
        y_ = margin_;
    }

    DC& dc_;
    int dpi_ = 96, margin_ = 96, width_ = 600, bottom_ = 1000;
    int y_ = 0, page_ = 1, chapter_ = 0, section_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const tool_cli::Spec spec{"manualgen", "<manual.txt> <output.pdf>", {}, {}, 2, 2};
    tool_cli::Args args;
    if (const auto done = tool_cli::read(spec, argc, argv, args)) return *done;
    const char* source = args.plain[0].c_str(), *pdf = args.plain[1].c_str();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    init_application(argc, argv, "manualgen");
    bool ok = false;
    const std::vector<Block> blocks = read_source(source, ok);
    if (!ok || blocks.empty()) {
        std::fprintf(stderr, "manualgen: cannot read %s\n", source);
        return 1;
    }
    PrintSetup setup;
    setup.pdf_file = pdf;
    auto dc = create_printer_dc(setup);
    if (!dc || dc->start_doc("PV Utilities User Manual") <= 0 || dc->start_page() <= 0) {
        std::fprintf(stderr, "manualgen: cannot write %s\n", pdf);
        return 1;
    }
    Writer w(*dc);
    std::vector<std::string> title;
    for (const Block& b : blocks)
        if (b.kind == Kind::Title) title.push_back(b.text);
    w.title_page(title);
    for (const Block& b : blocks) w.block(b);
    w.finish();
    if (dc->end_page() <= 0 || dc->end_doc() <= 0) {
        std::fprintf(stderr, "manualgen: cannot finish %s\n", pdf);
        return 1;
    }
    std::printf("manualgen: %d pages\n", w.pages());
    return 0;
}
