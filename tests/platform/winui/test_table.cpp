// The table editor on a custom table control: cursor vetoes, refused row deletions, values and
// bounds, colours and fixed cells through a sort, the Insert key and posted user events.
#include "test_resources.h"

#include "platform/msgbox.h"
#include "platform/winui_app.h"
#include "platform/winui_dialog.h"
#include "platform/winui_table.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace plat;

namespace {

constexpr int IDD_TABLE = 102, IDC_TABLE = 1201;
constexpr Color kCalc = 0x859C8F;

struct Recorder {
    std::vector<TableEvent> events;
    std::function<bool(TableEditor&, const TableEvent&)> veto;   // decides the answer
};

std::vector<Column> columns() {
    auto col = [](const char* title, int width, int limit, ColumnType type) {
        Column c;
        c.title = title;
        c.width = width;
        c.max_length = limit;
        c.type = type;
        return c;
    };
    Column flow = col("Flow\n(gpm)", 100, 10, ColumnType::Real);
    flow.has_min = flow.has_max = true;
    flow.min = 1e-6;
    flow.max = 1e6;
    flow.validation_text = "Flow (%) Must Be Greater Than 1e-6";
    flow.sort_ascending = true;
    Column dp = col("DP\n(psi)", 100, 10, ColumnType::Real);
    dp.has_max = true;
    dp.max = 1e6;
    dp.validation_text = "DP (%) Must Be Less Than 1e6 (psi)";
    return {flow, dp, col("Name", 80, 5, ColumnType::Text)};
}

// A table control class as the data utility writes one: the table on creation, Insert adds a
// blank row below the cursor, the user event 999 refills an emptied table.
void register_table_class(Recorder& rec, std::vector<Row> rows) {
    register_control_class("tableed_test", [&rec, rows](Window& w, const Event& e) {
        auto& ctl = static_cast<Control&>(w);
        if (e.kind == EventKind::Create) {
            TableProperties props;
            props.back_color = 0x00C0FCDC;
            props.empty_color = 0x00C5E8D5;
            TableEditor::init(ctl, props, columns(), rows, [&rec](TableEditor& t, const TableEvent& te) {
                rec.events.push_back(te);
                return rec.veto ? rec.veto(t, te) : false;
            });
            return false;
        }
        TableEditor* t = TableEditor::of(ctl);
        if (e.kind == EventKind::Char && e.ch == CHAR_INSERT_KEY && e.mods == 0 && t) {
            t->insert_rows(t->active_row() + 1, {Row(3)});
            return true;
        }
        if (e.kind == EventKind::User && e.a == 999 && t) {
            t->insert_rows(1, {Row(3)});
            return true;
        }
        return false;
    });
}

std::vector<Row> sample_rows() {
    return {{Cell::r(30), Cell::r(4.5), Cell::s("c")},
            {Cell::r(10), Cell::r(1.5), Cell::s("a")},
            {Cell::r(20), Cell::r(2.5), Cell::s("b")}};
}

class TableTest : public testing::Test {
protected:
    void SetUp() override {
        winui_test::register_test_resources();
        register_table_class(rec, sample_rows());
        dlg = std::make_unique<Dialog>(IDD_TABLE, nullptr);
        table = TableEditor::of(dlg->control(IDC_TABLE));
        ASSERT_NE(table, nullptr);
        rec.events.clear();
    }
    std::vector<TableEventKind> kinds() const {
        std::vector<TableEventKind> out;
        for (const auto& e : rec.events) out.push_back(e.kind);
        return out;
    }
    Recorder rec;
    std::unique_ptr<Dialog> dlg;
    TableEditor* table = nullptr;
};

}  // namespace

TEST_F(TableTest, LeaveVetoKeepsTheCursor) {
    ASSERT_TRUE(table->click_cell(1, 2));
    rec.veto = [](TableEditor&, const TableEvent& e) { return e.kind == TableEventKind::MarkerLeave; };
    rec.events.clear();
    EXPECT_FALSE(table->click_cell(3, 1));
    EXPECT_EQ(table->active_row(), 1);
    EXPECT_EQ(table->active_col(), 2);
    ASSERT_EQ(kinds(), std::vector<TableEventKind>{TableEventKind::MarkerLeave});
    EXPECT_EQ(rec.events[0].row, 1);
    EXPECT_EQ(rec.events[0].col, 2);
    // The keyboard goes the same way through the grid.
    press_key(dlg->control(IDC_TABLE), VK_DOWN);
    EXPECT_EQ(table->active_row(), 1);
    rec.veto = nullptr;
    press_key(dlg->control(IDC_TABLE), VK_DOWN);
    EXPECT_EQ(table->active_row(), 2);
    EXPECT_EQ(table->active_col(), 2);
}

TEST_F(TableTest, ArrivalVetoLeavesTheCellClosedOrMovesOn) {
    // A callback that moves the cursor past column 2 of every row, as cells the user must skip.
    rec.veto = [](TableEditor& t, const TableEvent& e) {
        if (e.kind != TableEventKind::MarkerSet || e.col != 2) return false;
        t.set_marker(e.row, 3);
        return true;
    };
    ASSERT_TRUE(table->click_cell(1, 1));
    ASSERT_TRUE(table->move_cursor(0, 1));
    EXPECT_EQ(table->active_col(), 3);
    EXPECT_TRUE(table->active_cell_open());
    rec.veto = [](TableEditor&, const TableEvent& e) { return e.kind == TableEventKind::MarkerSet; };
    ASSERT_TRUE(table->click_cell(2, 1));
    EXPECT_EQ(table->active_row(), 2);
    EXPECT_FALSE(table->active_cell_open());
}

TEST_F(TableTest, RowDeletionsComeHighestFirstAndMayBeRefused) {
    rec.veto = [](TableEditor&, const TableEvent& e) { return e.kind == TableEventKind::DeleteRow && e.row == 2; };
    EXPECT_EQ(table->delete_rows(1, 3), 2);
    ASSERT_EQ(rec.events.size(), 3u);
    EXPECT_EQ(rec.events[0].row, 3);
    EXPECT_EQ(rec.events[1].row, 2);
    EXPECT_EQ(rec.events[2].row, 1);
    EXPECT_EQ(rec.events[1].row_data[0], Cell::r(10));
    ASSERT_EQ(table->max_rows(), 1);
    EXPECT_EQ(table->cell(1, 1), Cell::r(10)) << "the refused row stays";
}

TEST_F(TableTest, EmptiedTableIsRefilledByAPostedUserEvent) {
    rec.veto = [this](TableEditor& t, const TableEvent& e) {
        if (e.kind == TableEventKind::DeleteRow && t.max_rows() == 1) dlg->control(IDC_TABLE).post(Event::user(999, 0));
        return false;
    };
    table->delete_rows(1, 3);
    EXPECT_EQ(table->max_rows(), 0) << "posted, not sent: the deletion ends first";
    pump_waiting_messages();
    ASSERT_EQ(table->max_rows(), 1);
    EXPECT_TRUE(table->cell(1, 1).is_empty());
}

TEST_F(TableTest, EntriesAreCheckedAndChangesMayBeVetoed) {
    MessageBoxScript boxes;
    struct Case { int col; const char* typed; bool stored; Cell want; const char* note; };
    const Case kCases[] = {
        {1, "12.5", true, Cell::r(12.5), nullptr},
        {1, "1e6", true, Cell::r(1e6), nullptr},                              // the bound itself
        {1, "0", false, Cell::r(30), "Flow (0) Must Be Greater Than 1e-6"},
        {2, "2e6", false, Cell::r(4.5), "DP (2e6) Must Be Less Than 1e6 (psi)"},
        // Letters are no number out of range: the column is named and the entry called no number.
        {2, "abc", false, Cell::r(4.5), "DP (psi): \"abc\" is not a number."},
        {1, "1,5", false, Cell::r(30), "Flow (gpm): \"1,5\" is not a number."},
        {2, "", true, Cell::empty(), nullptr},
        {3, "abcdefgh", true, Cell::s("abcde"), nullptr},                     // limited to 5
    };
    for (const auto& c : kCases) {
        table->set_data(1, 1, 1, 3, {sample_rows()[0]});
        boxes.clear_log();
        EXPECT_EQ(table->edit_cell(1, c.col, c.typed), c.stored) << c.typed;
        EXPECT_EQ(table->cell(1, c.col), c.want) << c.typed;
        if (c.note) {
            ASSERT_EQ(boxes.count(), 1u) << c.typed;
            EXPECT_EQ(boxes.log()[0].text, c.note);
            EXPECT_EQ(boxes.log()[0].caption, "?");
        } else {
            EXPECT_EQ(boxes.count(), 0u) << c.typed;
        }
    }
    rec.events.clear();
    rec.veto = [](TableEditor&, const TableEvent& e) { return e.kind == TableEventKind::Modified; };
    EXPECT_FALSE(table->edit_cell(2, 2, "9"));
    EXPECT_EQ(table->cell(2, 2), Cell::r(1.5)) << "a vetoed change is not stored";
    ASSERT_EQ(rec.events.size(), 1u);
    EXPECT_EQ(rec.events[0].old_value, Cell::r(1.5));
    EXPECT_EQ(rec.events[0].new_value, Cell::r(9));
}

TEST_F(TableTest, ColoursAndFixedFlagsSurviveSorting) {
    table->set_cell(2, 2, Cell::r(1.5).with_color(kCalc));   // the row with flow 10
    table->set_cell(1, 3, Cell::s("c").as_fixed());           // the row with flow 30
    table->sort(1);
    EXPECT_EQ(table->cell(1, 1), Cell::r(10));
    EXPECT_EQ(table->cell(1, 2), Cell::r(1.5).with_color(kCalc));
    EXPECT_EQ(table->cell(3, 1), Cell::r(30));
    EXPECT_TRUE(table->cell(3, 3).fixed);
    EXPECT_FALSE(table->cell(2, 2).colored);
    // Empty cells sort last, texts by their bytes.
    table->insert_rows(1, {Row{Cell::empty(), Cell::r(0), Cell::s("B")}});
    table->sort(1);
    EXPECT_TRUE(table->cell(4, 1).is_empty());
    table->sort(3);
    EXPECT_EQ(table->cell(1, 3), Cell::s("B"));
}

TEST_F(TableTest, CursorSkipsFixedCellsAndTheyCannotBeEdited) {
    table->set_cell(1, 2, Cell::r(4.5).as_fixed());
    ASSERT_TRUE(table->click_cell(1, 1));
    ASSERT_TRUE(table->move_cursor(0, 1));
    EXPECT_EQ(table->active_col(), 3);
    EXPECT_FALSE(table->click_cell(1, 2));
    EXPECT_FALSE(table->edit_cell(1, 2, "7"));
    EXPECT_EQ(table->cell(1, 2).real, 4.5);
}

TEST_F(TableTest, InsertKeyAddsABlankRowBelowTheCursor) {
    ASSERT_TRUE(table->click_cell(2, 1));
    press_key(dlg->control(IDC_TABLE), VK_INSERT);
    ASSERT_EQ(table->max_rows(), 4);
    EXPECT_TRUE(table->cell(3, 1).is_empty());
    EXPECT_EQ(table->cell(4, 1), Cell::r(20));
    EXPECT_EQ(table->active_row(), 2) << "the cursor stays";
    press_key(dlg->control(IDC_TABLE), VK_INSERT, KEY_SHIFT);
    EXPECT_EQ(table->max_rows(), 4) << "Shift+Insert is not the blank-row key";
}

TEST_F(TableTest, PopupMenuMayBeRefusedAndBlocksReadBack) {
    rec.veto = [](TableEditor&, const TableEvent& e) { return e.kind == TableEventKind::MenuBegin; };
    EXPECT_FALSE(table->request_popup_menu(10, 10));
    rec.veto = nullptr;
    EXPECT_TRUE(table->request_popup_menu(10, 10));
    auto block = table->get_data(2, 3, 2, 3);
    ASSERT_EQ(block.size(), 2u);
    EXPECT_EQ(block[1][1], Cell::s("b"));
    EXPECT_EQ(table->column(1).title, "Flow\n(gpm)");
}

TEST_F(TableTest, TitleBandFollowsItsFactorAndOffset) {
    TableProperties p = table->properties();
    int row = table->row_height();
    EXPECT_GT(row, 4);
    struct Case { int factor, offset; };
    for (Case c : {Case{1, 0}, Case{2, 0}, Case{2, 5}}) {
        p.title_factor = c.factor;
        p.title_offset = c.offset;
        p.title_font_face = "Arial";
        p.title_font_points = 9;
        p.title_font_bold = true;
        table->set_properties(p);
        EXPECT_EQ(table->title_band_height(), c.factor * row + c.offset) << c.factor << "," << c.offset;
    }
}

TEST_F(TableTest, TypingIntoTheGridGoesThroughTheSameChecks) {
    MessageBoxScript boxes;
    dlg->open_modeless();
    ASSERT_TRUE(table->click_cell(1, 1));
    Control& ctl = dlg->control(IDC_TABLE);
    type_text(ctl, "7");
    QWidget* editor = QApplication::focusWidget();
    if (!editor) {
        // Without an active window nothing holds the focus: give the keys to the open editor.
        for (QWidget* w : QApplication::allWidgets())
            if (qobject_cast<QLineEdit*>(w) && w->window()->windowTitle() == "Table" && w->isVisible()) editor = w;
    }
    ASSERT_NE(editor, nullptr) << "the cell editor opened";
    rec.events.clear();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    pump_waiting_messages();
    EXPECT_EQ(table->cell(1, 1), Cell::r(7));
    // Enter takes the entry as leaving the cell does (the program refits on the leave), and the
    // cursor stays in the cell.
    ASSERT_EQ(rec.events.size(), 3u);
    EXPECT_EQ(rec.events[0].kind, TableEventKind::Modified);
    EXPECT_EQ(rec.events[0].old_value, Cell::r(30));
    EXPECT_EQ(rec.events[1].kind, TableEventKind::MarkerLeave);
    EXPECT_EQ(rec.events[2].kind, TableEventKind::MarkerSet);
    for (const auto& e : {rec.events[1], rec.events[2]}) EXPECT_EQ(std::pair(e.row, e.col), std::pair(1, 1));
    EXPECT_EQ(table->active_row(), 1);
    EXPECT_EQ(table->active_col(), 1);
    EXPECT_TRUE(table->active_cell_open());
    // A leave the program vetoes keeps the cell and announces no arrival.
    rec.veto = [](TableEditor&, const TableEvent& e) { return e.kind == TableEventKind::MarkerLeave; };
    rec.events.clear();
    EXPECT_FALSE(table->take_entry());
    ASSERT_EQ(rec.events.size(), 1u);
    EXPECT_EQ(rec.events[0].kind, TableEventKind::MarkerLeave);
    rec.veto = nullptr;
}

TEST_F(TableTest, AnArrowKeyStoresTheEntryBeforeItLeavesTheCell) {
    dlg->open_modeless();
    ASSERT_TRUE(table->click_cell(1, 2));
    Control& ctl = dlg->control(IDC_TABLE);
    type_text(ctl, "9");
    QWidget* editor = QApplication::focusWidget();
    if (!editor)
        for (QWidget* w : QApplication::allWidgets())
            if (qobject_cast<QLineEdit*>(w) && w->window()->windowTitle() == "Table" && w->isVisible()) editor = w;
    ASSERT_NE(editor, nullptr) << "the cell editor opened";
    rec.events.clear();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(editor, &down);
    pump_waiting_messages();
    EXPECT_EQ(table->cell(1, 2), Cell::r(9));
    EXPECT_EQ(table->active_row(), 2);
    EXPECT_EQ(table->active_col(), 2);
    ASSERT_GE(rec.events.size(), 2u);
    EXPECT_EQ(rec.events[0].kind, TableEventKind::Modified);
    EXPECT_EQ(rec.events[1].kind, TableEventKind::MarkerLeave);
}

TEST_F(TableTest, HiddenCellsAreAnnouncedToTheCallback) {
    // A table whose hidden last column the callback passes over to the next row.
    table->set_column_width(3, 0);
    rec.veto = [](TableEditor& t, const TableEvent& e) {
        if (e.kind != TableEventKind::MarkerSet || e.col != 3) return false;
        t.set_marker(e.row < t.max_rows() ? e.row + 1 : 1, 1);
        return true;
    };
    ASSERT_TRUE(table->click_cell(1, 2));
    ASSERT_TRUE(table->move_cursor(0, 1));
    EXPECT_EQ(table->active_row(), 2);
    EXPECT_EQ(table->active_col(), 1);
    ASSERT_TRUE(table->click_cell(3, 2));
    press_key(dlg->control(IDC_TABLE), VK_TAB);
    EXPECT_EQ(table->active_row(), 1) << "one move per key, from the last row to the first";
    EXPECT_EQ(table->active_col(), 1);
    // Without a callback that moves on, the keys pass over the hidden column as before.
    rec.veto = nullptr;
    ASSERT_TRUE(table->click_cell(1, 2));
    ASSERT_TRUE(table->move_cursor(0, 1));
    EXPECT_EQ(table->active_row(), 2);
    EXPECT_EQ(table->active_col(), 1);
}
