// Builds the supporting-calculation files CALCS.DAT (code page 437 symbols), TCALCS.DAT (plain
// ASCII) and WCALCS.DAT (Windows Latin-1 symbols) from one readable source.
//
// Source: "#" starts a comment line outside blocks; "@calc n" or "@assume n" starts block n; the
// lines that follow are the block's text, with symbols written as {name} (see kSymbols). Empty
// lines at the end of a block are dropped. Every line must fit 70 columns in every variant.
//
// File layout (little-endian): an index of 6-byte entries (uint32 block offset, uint16 line
// count), entries 1 to 50 calculation texts, 50 + n assumption text n; then the blocks, each line
// ended by a line feed.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>
#include "tools/command_line.h"

namespace {

constexpr int kCalcEntries = 50;
constexpr size_t kLineMax = 70;

struct Symbol {
    const char* cp437;
    const char* ascii;
    const char* cp1252;
};

const std::map<std::string, Symbol> kSymbols = {
    {"pi", {"\xE3", "pi", "pi"}},
    {"beta", {"\xE1", "beta", "beta"}},
    {"theta", {"\xE9", "theta", "theta"}},
    {"mu", {"\xE6", "mu", "\xB5"}},
    {"eps", {"\xEE", "e", "e"}},
    {"sq", {"\xFD", "^2", "\xB2"}},
    {"sqrt", {"\xFB", "sqrt", "sqrt"}},
    {"deg", {"\xF8", " deg", "\xB0"}},
    {"le", {"\xF3", "<=", "<="}},
    {"ge", {"\xF2", ">=", ">="}},
    {"x", {"x", "x", "\xD7"}},
    {"dot", {"\xFA", "*", "\xB7"}},
    {"half", {"\xAB", "1/2", "\xBD"}},
    {"pm", {"\xF1", "+/-", "\xB1"}},
    {"approx", {"\xF7", "~", "~"}},
    {"inf", {"\xEC", "inf", "inf"}},
};

using Block = std::vector<std::string>;

// The line in variant v (0 code page 437, 1 ASCII, 2 Windows); false on an unknown symbol.
bool render(const std::string& line, int v, std::string& out, std::string& error) {
    out.clear();
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '{') {
            out += line[i];
            continue;
        }
        const size_t end = line.find('}', i);
        if (end == std::string::npos) {
            error = "unclosed symbol";
            return false;
        }
        const std::string name = line.substr(i + 1, end - i - 1);
        auto it = kSymbols.find(name);
        if (it == kSymbols.end()) {
            error = "unknown symbol {" + name + "}";
            return false;
        }
        out += v == 0 ? it->second.cp437 : v == 1 ? it->second.ascii : it->second.cp1252;
        i = end;
    }
    return true;
}

void put_le32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void put_le16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    for (int i = 0; i < 2; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

int main(int argc, char** argv) {
    const tool_cli::Spec spec{"calcgen", "SOURCE OUTPUT_FOLDER", {}, {}, 2, 2};
    tool_cli::Args args;
    if (const auto done = tool_cli::read(spec, argc, argv, args)) return *done;
    const char* source = args.plain[0].c_str(), *output = args.plain[1].c_str();
    std::ifstream in(source);
    if (!in) {
        std::cerr << "calcgen: cannot read " << source << "\n";
        return 1;
    }
    std::map<int, Block> blocks;   // by index entry
    Block* current = nullptr;
    std::string line;
    int line_number = 0;
    int highest = kCalcEntries;
    while (std::getline(in, line)) {
        ++line_number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("@calc ", 0) == 0 || line.rfind("@assume ", 0) == 0) {
            const bool calc = line[1] == 'c';
            const int n = std::atoi(line.c_str() + (calc ? 6 : 8));
            if (n < 1 || (calc && n > kCalcEntries) || (!calc && n > 200)) {
                std::cerr << source << ":" << line_number << ": block number out of range\n";
                return 1;
            }
            const int entry = calc ? n : kCalcEntries + n;
            if (blocks.count(entry)) {
                std::cerr << source << ":" << line_number << ": block defined twice\n";
                return 1;
            }
            if (entry > highest) highest = entry;
            current = &blocks[entry];
            continue;
        }
        if (!current) {
            if (!line.empty() && line[0] != '#') {
                std::cerr << source << ":" << line_number << ": text outside a block\n";
                return 1;
            }
            continue;
        }
        for (int v = 0; v < 3; ++v) {
            std::string out, error;
            if (!render(line, v, out, error)) {
                std::cerr << source << ":" << line_number << ": " << error << "\n";
                return 1;
            }
            if (out.size() > kLineMax) {
                std::cerr << source << ":" << line_number << ": line longer than " << kLineMax << " columns\n";
                return 1;
            }
        }
        current->push_back(line);
    }
    for (auto& [entry, block] : blocks)
        while (!block.empty() && block.back().empty()) block.pop_back();

    static const char* const kNames[3] = {"CALCS.DAT", "TCALCS.DAT", "WCALCS.DAT"};
    for (int v = 0; v < 3; ++v) {
        std::vector<uint8_t> bytes(static_cast<size_t>(highest) * 6, 0);
        for (int entry = 1; entry <= highest; ++entry) {
            const size_t at = static_cast<size_t>(entry - 1) * 6;
            put_le32(bytes, at, static_cast<uint32_t>(bytes.size()));
            auto it = blocks.find(entry);
            if (it == blocks.end()) continue;
            put_le16(bytes, at + 4, static_cast<uint16_t>(it->second.size()));
            for (const std::string& text : it->second) {
                std::string out, error;
                render(text, v, out, error);
                bytes.insert(bytes.end(), out.begin(), out.end());
                bytes.push_back('\n');
            }
        }
        const std::string path = std::string(output) + "/" + kNames[v];
        const std::string temp = path + ".tmp";
        std::FILE* f = std::fopen(temp.c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0 ||
            std::rename(temp.c_str(), path.c_str()) != 0) {
            std::cerr << "calcgen: cannot write " << path << "\n";
            std::remove(temp.c_str());
            return 1;
        }
    }
    return 0;
}
