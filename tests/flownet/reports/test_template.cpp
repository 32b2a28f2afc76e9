// The template language: statements, conditions, section blocks, the component loop with its page
// breaks, headers and footers, VAL and TEXT formatting, and templates as untrusted text.
#include "report_fixture.h"

#include "platform/msgbox.h"

using namespace report_test;

namespace {

class Template : public ReportTest {};

// The framed comment texts of an output, without frame and trailing blanks.
std::vector<std::string> comments(const std::string& out) {
    std::vector<std::string> texts;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        if (line == "\f") {
            texts.push_back("<page>");
            continue;
        }
        std::string t = line.size() > 2 ? line.substr(2) : "";
        while (!t.empty() && t.back() == ' ') t.pop_back();
        texts.push_back(t);
    }
    return texts;
}

TEST_F(Template, StatementsCommentsAndCase) {
    EXPECT_EQ(parse_template_line("  vaL 13 10 2").keyword, "VAL");
    EXPECT_EQ(parse_template_line("  vaL 13 10 2").argument, "13 10 2");
    EXPECT_EQ(parse_template_line("   = a comment").keyword, "");
    EXPECT_EQ(parse_template_line("").keyword, "");
    EXPECT_EQ(parse_template_line("NL").argument, "");
    TestBranch b;
    compute(b.head(), 13, 1234.5);
    ParameterUnits[13] = {12, 1, 5, 2, 2};
    EXPECT_EQ(comments(run("= nothing\n\n  vaL 13 10 2\nnl\n", b.head())), (std::vector<std::string>{"   1234.50"}));
}

TEST_F(Template, IseqReadsItsNumberInSinglePrecision) {
    TestBranch b;
    compute(b.head(), 48, 0.1);
    EXPECT_EQ(run("ISEQ 48 0.1\nCOMMENT equal\nISOFF\nISNEQ 48 0.1\nCOMMENT differs\nISOFF\n", b.head()).find("differs") != std::string::npos, true);
    compute(b.head(), 48, 0.5);   // exact in single precision
    EXPECT_NE(run("ISEQ 48 0.5\nCOMMENT equal\nISOFF\n", b.head()).find("equal"), std::string::npos);
}

TEST_F(Template, ConditionsNestAndTestTheTemplateRecord) {
    TestBranch b;
    BRANCH* pump = b.add(1200);
    (void)pump;
    const std::string tmpl = "IS 13\nISNOT 14\nCOMMENT both\nISOFF\nCOMMENT outer\nISOFF\nCOMMENT after\n";
    struct Case {
        bool set13, set14;
        std::vector<std::string> out;
    };
    const Case cases[] = {{true, false, {"both", "outer", "after"}},
                          {true, true, {"outer", "after"}},
                          {false, false, {"after"}},
                          {false, true, {"after"}}};
    for (const auto& c : cases) {
        set_param(b.head(), 13, c.set13 ? 1.0 : kNotSet);
        set_param(b.head(), 14, c.set14 ? 1.0 : kNotSet);
        EXPECT_EQ(comments(run(tmpl, b.head())), c.out) << c.set13 << c.set14;
    }
    // ISEQ 111 1200 inside the loop tests the head, not the pump.
    EXPECT_EQ(comments(run("NODEON\nISEQ 111 1200\nCOMMENT pump\nISOFF\nCOMMENT comp\nNODEOFF\n", b.head())),
              (std::vector<std::string>{"comp"}));
    // An unclosed false condition skips to the end of the file.
    EXPECT_EQ(comments(run("ISEQ 111 5\nCOMMENT never\n", b.head())), std::vector<std::string>{});
}

TEST_F(Template, FlowFluidAndHardwareConditions) {
    TestBranch b;
    const std::string tmpl = "ISFLUID\nCOMMENT fluid\nISOFF\nISHARDWARE\nCOMMENT hardware\nISOFF\nISFLOW\nCOMMENT flow\nISOFF\n";
    EXPECT_EQ(comments(run(tmpl, b.head())), std::vector<std::string>{});
    set_ext_file_name_part(&current_branch_head, 1, "WATER");
    b.add(100);
    give(b.head(), 91, 5.0);
    EXPECT_EQ(comments(run(tmpl, b.head())), (std::vector<std::string>{"fluid", "hardware", "flow"}));
}

TEST_F(Template, ComponentLoopBreaksPagesByTheLimits) {
    TestBranch b;
    for (int i = 1; i <= 9; ++i) {
        BRANCH* c = b.add(100);
        compute(c, 48, i);
    }
    ParameterUnits[48] = {2, 0, 999, 0, 0};
    const std::string out = run("STARTHEADER\nCOMMENT head\nENDHEADER\nMAX1PAGE 4\nMAXPAGE 5\nNODEON\nVAL 48 2 0\nNL\nNODEOFF\n",
                                b.head());
    EXPECT_EQ(comments(out), (std::vector<std::string>{"head", " 1", " 2", " 3", std::string(72, '-'),
                                                       "<page>", "head", " 4", " 5", " 6", " 7",
                                                       std::string(72, '-'),
                                                       "<page>", "head", " 8", " 9"}));
    // The limits stay for later templates that do not set them.
    EXPECT_EQ(TemplatePageLimits.first_page, 4);
    run("MAXPAGE 80\nMAX1PAGE 1\nMAXPAGE x\n", b.head());
    EXPECT_EQ(TemplatePageLimits.later_pages, 5);
    EXPECT_EQ(TemplatePageLimits.first_page, 4);
    // Without a header a later page starts with the top border, the title line and a separator.
    const auto plain = comments(run("MAX1PAGE 2\nNODEON\nVAL 48 2 0\nNL\nNODEOFF\n", b.head()));
    ASSERT_GE(plain.size(), 7u);
    EXPECT_EQ(plain[2], "<page>");
    EXPECT_EQ(plain[4].substr(0, 22), "PV Gridvane, Version 4");
}

TEST_F(Template, LoopOnARecordWithoutComponentsIsSkipped) {
    TestBranch b;
    EXPECT_EQ(comments(run("NODEON\nCOMMENT in\nNODEOFF\nCOMMENT out\n", b.head())), (std::vector<std::string>{"out"}));
    BRANCH* pipe = b.add(100);
    EXPECT_EQ(comments(run("NODEON\nCOMMENT in\nNODEOFF\nCOMMENT out\n", pipe)), (std::vector<std::string>{"out"}));
}

TEST_F(Template, ValFormatting) {
    TestBranch b;
    BRANCH* c = b.add(300);
    ParameterUnits[13] = {12, 1, 5, 2, 2};
    struct Case {
        const char* args;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {"78 8 2", kNotSet, "      NA"},
        {"13 8 2", kNotSet, "        "},
        {"13 10 2", 123456789.0, "  1.23E+08"},
        {"13 8 4", 123456789.0, " 1.2E+08"},
        {"13 6 2", 123456789.0, "  1E+08"},
        {"13 -12 3", 12.5, "   1.250E+01"},
        {"13 8 2", 0.0, "    0.00"},
        {"13 8 2", -5.0, "   -5.00"},
        {"13", 1.25, "         1.2"},     // the parameter's own width and decimals
    };
    for (const auto& k : cases) {
        set_param(c, 13, k.value);
        set_param(c, 78, kNotSet);
        const auto out = lines(run(std::string("NODEON\nVAL ") + k.args + "\nVAL -1 |\nNL\nNODEOFF\n", b.head()));
        ASSERT_EQ(out.size(), 1u) << k.args;
        EXPECT_EQ(out[0].substr(2, out[0].find('|') - 2), k.text) << k.args;
    }
    // A pump's length, K factor, Cv and equivalent length count as not set.
    BRANCH* pump = b.add(1200);
    set_param(pump, 81, 3.0);
    EXPECT_EQ(format_template_value(pump, 81, 6, 2), "      ");
}

TEST_F(Template, TemplateTextsAreNeverFormats) {
    TestBranch b;
    BRANCH* c = b.add(100);
    set_param_text(c, 106, "Gate valve");
    struct Case {
        const char* format;
        const char* out;
    };
    const Case cases[] = {{"[%s]", "[Gate valve]"},
                          {"[%-12s]", "[Gate valve  ]"},
                          {"[%12s]", "[  Gate valve]"},
                          {"100%% [%s]", "100% [Gate valve]"},
                          {"%s %s", "%s %s"},
                          {"%d %s", "%d %s"},
                          {"%n%s", "%n%s"},
                          {"%.3s", "%.3s"},
                          {"no placeholder", "no placeholder"},
                          {"%99999s", "%99999s"}};
    for (const auto& k : cases) EXPECT_EQ(apply_text_format(k.format, "Gate valve"), k.out) << k.format;
    EXPECT_EQ(literal_percent_text("50%% of %d %s %n"), "50% of %d %s %n");
    const auto out = comments(run("NODEON\nTEXT 106 %s%n%x\nVAL -5 %d%%\nNL\nNODEOFF\n", b.head()));
    EXPECT_EQ(out, (std::vector<std::string>{"%s%n%x%d%"}));
    // TEXT 88 with a nominal size of NONE adds nothing.
    set_param_text(c, 88, "NONE");
    EXPECT_EQ(comments(run("NODEON\nTEXT 88 [%s]\nNL\nNODEOFF\n", b.head())), std::vector<std::string>{});
}

TEST_F(Template, HeadersKeepTwentyLinesAndCannotRecurse) {
    TestBranch b;
    std::string tmpl = "STARTHEADER\n";
    for (int i = 1; i <= 25; ++i) tmpl += "COMMENT h" + std::to_string(i) + "\n";
    tmpl += "ENDHEADER\n";
    const auto out = comments(run(tmpl, b.head()));
    ASSERT_EQ(out.size(), 20u);
    EXPECT_EQ(out.back(), "h20");
    // Page statements inside a header or footer are not obeyed while it prints.
    const auto nested = comments(run("STARTHEADER\nCOMMENT top\nPAGE\nCALCS\nNODEON\nSTARTHEADER\nENDHEADER\n"
                                     "STARTFOOTER\nCOMMENT foot\nPAGE\nENDFOOTER\nPAGE\nCOMMENT end\n",
                                     b.head()));
    EXPECT_EQ(nested, (std::vector<std::string>{"top", "foot", "foot", "<page>", "top", "end", "foot", "<page>"}));
}

// A template (found by the template fuzz target) whose stored footer starts another footer while
// it prints: the footer printed is the one stored when printing began, and the run ends (the
// sanitizer build used to see the stored lines read after they had moved).
TEST_F(Template, AFooterThatStartsAFooterPrintsTheStoredOne) {
    TestBranch b;
    run_file(std::string(PVN_TEST_DIR) + "/damaged/NESTED.RPC", b.head());
    const auto out = comments(run("STARTFOOTER\nCOMMENT f1\nSTARTFOOTER\nCOMMENT f2\nENDFOOTER\nCOMMENT body\n", b.head()));
    EXPECT_EQ(out, (std::vector<std::string>{"f1", "f2", "body", "f1", "f2", "<page>"}));
}

TEST_F(Template, SectionBlocksFollowTheMasks) {
    TestBranch b;
    const std::string tmpl = "FLUIDS -1\nCOMMENT no fluids\nFLUIDS\nFLUIDS 2\nCOMMENT fluids 2\nFLUIDS\n"
                             "MISC -1\nCOMMENT never\nMISC\nMISC 0\nCOMMENT misc any\nMISC\n"
                             "HARDWARE 1\nCOMMENT hardware 1\nHARDWARE\nFLOW\nCOMMENT flow any\nFLOW\nCOMMENT end\n";
    EXPECT_EQ(comments(run(tmpl, b.head())), (std::vector<std::string>{"no fluids", "end"}));
    ReportOutput.masks = ReportSectionMasks{2, 1, 4, 1};
    EXPECT_EQ(comments(run(tmpl, b.head())),
              (std::vector<std::string>{"fluids 2", "misc any", "hardware 1", "flow any", "end"}));
    // A hardware block with a bit shows only for a list head.
    BRANCH* pipe = b.add(100);
    EXPECT_EQ(comments(run("HARDWARE 1\nCOMMENT hw\nHARDWARE\n", pipe)), std::vector<std::string>{});
}

TEST_F(Template, MissingTemplateIsReportedOutsideBatchRuns) {
    TestBranch b;
    plat::MessageBoxScript script;
    EXPECT_EQ(run_file((dir_ / "NONE.RPC").string(), b.head()), "");
    ASSERT_EQ(script.count(), 1u);
    EXPECT_NE(script.log()[0].text.find("NONE.RPC"), std::string::npos);
    ProgramSettings.BatchListName = "JOBS.LST";
    run_file((dir_ / "NONE.RPC").string(), b.head());
    EXPECT_EQ(script.count(), 1u);
}

}  // namespace
