// Set-up of the pump and size-dependent report tests: files written by the catalogue writer and
// opened again, the editor's texts gathered as a print gathers them, and the fit results the
// editors store before a print.
#pragma once
#include "datautil/reptdefs/reptdefs_fixture.h"
#include "REPORTS/rept_util.h"

namespace reptdefs2_test {

using namespace reptdefs_test;

class CurveReport : public DataReport {
protected:
    // The editor's texts in the order the report reads them.
    static void as_gathered() {
        auto& s = datahandling::store();
        auto b = s.basic_data.items().front();
        b.texts = rept_util::convert_entries(b.file_type, b.texts);
        s.basic_data.clear();
        s.basic_data.add(b);
    }
    // What the editor's fit for printing leaves: the fitted values, or the mark of a failed fit.
    static void fitted(int first, const std::vector<double>& values) {
        int n = first;
        for (double v : values) rules_db::add_fact_r(n++, v);
    }
    static std::string line_of(const std::string& text, const std::string& start) {
        const size_t at = text.find(start);
        if (at == std::string::npos) return {};
        return text.substr(at, text.find("\r\n", at) - at);
    }
    static bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }
};

}  // namespace reptdefs2_test
