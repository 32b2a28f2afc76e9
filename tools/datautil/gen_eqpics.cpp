// Draws the pictures of the fluid editor's property equations ("EQ<resource>.BMP", 510 x 25
// pixels, 24-bit) into a folder: the polynomial and the variable-powers forms of the density and
// of the viscosity equation, and the note that a compressible fluid has no density equation.
// Exponents are drawn raised in a smaller face, as the equations are written on paper.
// Usage: gen_eqpics <output folder>
#include "platform/app.h"
#include "platform/bitmap.h"
#include "platform/gdi.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include "tools/command_line.h"

using namespace plat;

namespace {

constexpr int kWidth = 510, kHeight = 25;
constexpr Color kBack = rgb(255, 255, 255);
constexpr Color kInk = rgb(0, 0, 0);
constexpr Color kNote = rgb(128, 0, 0);

// A piece of an equation: plain text on the line, or an exponent raised above it.
struct Run {
    std::string text;
    bool raised = false;
};

// Latin-1: the middle dot of a product.
const std::string kDot = "\xB7";

std::vector<Run> polynomial(const std::string& quantity) {
    std::vector<Run> r = {{quantity + " = A + B" + kDot + "T + C" + kDot + "T"}, {"2", true}};
    const char* letters[] = {"D", "E", "F", "G"};
    for (int i = 0; i < 4; ++i) {
        r.push_back({" + " + std::string(letters[i]) + kDot + "T"});
        r.push_back({std::to_string(i + 3), true});
    }
    return r;
}

std::vector<Run> variable_powers(const std::string& quantity) {
    return {{quantity + " = A + B" + kDot + "T"}, {"C", true}, {" + D" + kDot + "T"}, {"E", true},
            {" + F" + kDot + "T"},                {"G", true}};
}

Font face(int height, int weight) {
    Font f;
    f.face = "Arial";
    f.height = -height;
    f.weight = weight;
    return f;
}

// The runs side by side, the whole line centred in the picture.
void draw_runs(DC& dc, const std::vector<Run>& runs) {
    const Font line = face(14, FW_BOLD), raised = face(10, FW_BOLD);
    int width = 0;
    for (const Run& r : runs) {
        dc.select_font(r.raised ? raised : line);
        width += dc.text_extent(r.text).cx;
    }
    int x = (kWidth - width) / 2;
    const int baseline_top = 7, raised_top = 3;
    dc.set_bk_mode(TRANSPARENT);
    dc.set_text_color(kInk);
    for (const Run& r : runs) {
        dc.select_font(r.raised ? raised : line);
        dc.text_out(x, r.raised ? raised_top : baseline_top, r.text);
        x += dc.text_extent(r.text).cx;
    }
}

void draw_note(DC& dc, const std::string& text) {
    dc.select_font(face(14, FW_BOLD));
    dc.set_bk_mode(TRANSPARENT);
    dc.set_text_color(kNote);
    Rect r{0, 0, kWidth, kHeight};
    dc.draw_text(text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

struct Picture {
    int id;
    std::vector<Run> runs;   // empty: the note
};

}  // namespace

int main(int argc, char** argv) {
    const tool_cli::Spec spec{"gen_eqpics", "<output folder>", {}, {}, 1, 1};
    tool_cli::Args args;
    if (const auto done = tool_cli::read(spec, argc, argv, args)) return *done;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    init_application(argc, argv, "gen_eqpics");
    const std::filesystem::path out = args.plain[0];
    std::filesystem::create_directories(out);
    // Latin-1: the superscript three of a cubic foot.
    const std::string density_lbm = "Density (lbm/ft\xB3)", density_lb = "Density (lb/ft\xB3)";
    const std::vector<Picture> pictures = {
        {10515, {}},
        {10516, variable_powers("Viscosity (cP)")},
        {10517, polynomial("Viscosity (cP)")},
        {10518, variable_powers(density_lbm)},
        {10519, polynomial(density_lb)},
    };
    for (const Picture& p : pictures) {
        Bitmap b(kWidth, kHeight, kBack);
        {
            DC dc(b);
            if (p.runs.empty()) draw_note(dc, "The Density Equation Does Not Apply To A Compressible Fluid");
            else draw_runs(dc, p.runs);
        }
        const std::string path = (out / ("EQ" + std::to_string(p.id) + ".BMP")).string();
        if (!b.save_bmp(path, 24)) {
            std::fprintf(stderr, "gen_eqpics: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
