// Dialog controls: one toolkit widget per control kind, with Windows' notifications, values by
// id, radio groups by WS_GROUP, owner-drawn controls and custom control classes.
#include "platform/winui_dialog.h"
#include "platform/winui_app.h"
#include "platform/winui_private.h"
#include "platform/winui_table.h"
#include "platform/textcodec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QRadioButton>
#include <QScrollBar>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTextCursor>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

namespace plat {
namespace {

std::map<std::string, EventHandler>& classes() {
    static std::map<std::string, EventHandler> m;
    return m;
}

// Windows decides the state of check boxes and radio buttons itself (automatic styles) or
// leaves it to the program; the toolkit's own toggling is switched off.
class CheckWidget : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override {}
};
class RadioWidget : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    void nextCheckState() override {}
};

std::unique_ptr<Window::Impl> control_impl(Window& parent, const ControlTemplate& t) {
    auto d = std::make_unique<Window::Impl>();
    d->parent = &parent;
    d->id = t.id;
    return d;
}

}  // namespace

struct Control::Parts {
    ControlKind kind = ControlKind::Static;
    std::string cls;
    uint32_t style = 0;
    QLabel* label = nullptr;
    QLineEdit* line = nullptr;
    QPlainTextEdit* multi = nullptr;
    QPushButton* push = nullptr;
    QCheckBox* check = nullptr;
    QRadioButton* radio = nullptr;
    QGroupBox* group = nullptr;
    QListWidget* list = nullptr;
    QComboBox* combo = nullptr;
    QScrollBar* scroll = nullptr;
    QTabBar* tabs = nullptr;
    QObject* ctx = nullptr;   // the context of the widget's connections: they end with it
    bool owner_drawn = false;
    bool owner_items = false;        // list or combo items drawn by the dialog
    int item_height = 0;
    int drop_height = 0;             // combo boxes: the whole height with the list dropped down
    int column_width = 0;
    std::map<int, std::pair<bool, bool>> drawn;   // item -> (selected, focused) when last drawn

    // What changed for the item since it was last drawn, as Windows tells owner-drawn items.
    unsigned action_for(int index, bool selected, bool focused) {
        unsigned action = ODA_DRAWENTIRE;
        auto it = drawn.find(index);
        if (it != drawn.end()) {
            if (it->second.first != selected) action = ODA_SELECT;
            else if (it->second.second != focused) action = ODA_FOCUS;
        }
        drawn[index] = {selected, focused};
        return action;
    }
    bool sorted = false;
    bool automatic = false;
    int radio_group = 0;
    int quiet = 0;   // programmatic changes in progress: no notifications
    std::unique_ptr<TableEditor> table;
};

namespace {

// Items of owner-drawn lists are drawn by the dialog into a picture of the item's size.
class ItemDelegate : public QStyledItemDelegate {
public:
    ItemDelegate(Control* control, QObject* parent) : QStyledItemDelegate(parent), c_(control) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
        bool selected = opt.state & QStyle::State_Selected;
        bool focused = opt.state & QStyle::State_HasFocus;
        Bitmap canvas(std::max(1, opt.rect.width()), std::max(1, opt.rect.height()));
        if (detail::draw_owner_item(*c_, index.row(), selected, focused, canvas))
            painter->drawImage(opt.rect.topLeft(), canvas.qimage());
        else
            QStyledItemDelegate::paint(painter, opt, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(opt, index);
        if (c_->parts()->item_height > 0) s.setHeight(c_->parts()->item_height);
        if (c_->parts()->column_width > 0) s.setWidth(c_->parts()->column_width);
        return s;
    }

private:
    Control* c_;
};

// The widget of each kind of control, made on the parent widget with its notifications wired to
// `notify`; none for controls drawn by their dialog.
using Notify = std::function<void(int)>;

QWidget* make_static(Control::Parts& p, const ControlTemplate& t, const QString& text, QWidget* pw) {
    uint32_t type = t.style & SS_TYPEMASK;
    if (type == SS_OWNERDRAW) {
        p.owner_drawn = true;
        return nullptr;
    }
    p.label = new QLabel(text, pw);
    if (type == SS_CENTER) p.label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    else if (type == SS_RIGHT) p.label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    else p.label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    p.label->setWordWrap(type != SS_LEFTNOWORDWRAP && type != SS_SIMPLE);
    // Texts are shown as written: "<<gauge placeholder>>" is no markup.
    p.label->setTextFormat(Qt::PlainText);
    if (type == SS_BLACKRECT || type == SS_GRAYRECT || type == SS_WHITERECT) {
        p.label->setAutoFillBackground(true);
        QPalette pal = p.label->palette();
        pal.setColor(QPalette::Window, type == SS_BLACKRECT ? Qt::black : type == SS_GRAYRECT ? Qt::gray : Qt::white);
        p.label->setPalette(pal);
    } else if (type == SS_BLACKFRAME || type == SS_ETCHEDHORZ || type == SS_ETCHEDVERT || (t.style & SS_SUNKEN)) {
        p.label->setFrameStyle(QFrame::Box | QFrame::Sunken);
    }
    p.label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return p.label;
}

QWidget* make_edit(Control::Parts& p, const ControlTemplate& t, const QString& text, QWidget* pw,
                   const Notify& notify) {
    if (t.style & ES_MULTILINE) {
        p.multi = new QPlainTextEdit(text, pw);
        p.multi->setReadOnly(t.style & ES_READONLY);
        QObject::connect(p.multi, &QPlainTextEdit::textChanged, p.ctx, [notify] { notify(EN_CHANGE); });
        return p.multi;
    }
    p.line = new QLineEdit(text, pw);
    p.line->setReadOnly(t.style & ES_READONLY);
    if (t.style & ES_PASSWORD) p.line->setEchoMode(QLineEdit::Password);
    if (t.style & ES_RIGHT) p.line->setAlignment(Qt::AlignRight);
    else if (t.style & ES_CENTER) p.line->setAlignment(Qt::AlignHCenter);
    p.line->setFrame(t.style & WS_BORDER);
    // Digits only and upper case apply to what the user types, as on Windows.
    if (t.style & ES_NUMBER)
        p.line->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), p.line));
    if (t.style & ES_UPPERCASE)
        QObject::connect(p.line, &QLineEdit::textEdited, p.ctx, [line = p.line](const QString& text) {
            if (text != text.toUpper()) {
                int pos = line->cursorPosition();
                line->setText(text.toUpper());
                line->setCursorPosition(pos);
            }
        });
    QObject::connect(p.line, &QLineEdit::textChanged, p.ctx, [notify] { notify(EN_CHANGE); });
    return p.line;
}

QWidget* make_button(Control::Parts& p, const ControlTemplate& t, const QString& text, QWidget* pw,
                     const Notify& notify) {
    if ((t.style & BS_TYPEMASK) == BS_OWNERDRAW) {
        p.owner_drawn = true;
        return nullptr;
    }
    p.push = new QPushButton(text, pw);
    p.push->setAutoDefault(false);
    p.push->setDefault((t.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
    QObject::connect(p.push, &QPushButton::clicked, p.ctx, [notify] { notify(BN_CLICKED); });
    return p.push;
}

QWidget* make_check_box(Control& c, const ControlTemplate& t, const QString& text, QWidget* pw,
                        const Notify& notify) {
    auto& p = *c.parts();
    uint32_t type = t.style & BS_TYPEMASK;
    p.automatic = type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE;
    p.check = new CheckWidget(text, pw);
    p.check->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
    if (t.style & BS_LEFTTEXT) p.check->setLayoutDirection(Qt::RightToLeft);
    QObject::connect(p.check, &QCheckBox::clicked, p.ctx, [&c, notify] {
        if (c.parts()->automatic) {
            int s = c.check_state();
            int next = s == BST_UNCHECKED ? BST_CHECKED
                       : (s == BST_CHECKED && c.parts()->check->isTristate()) ? BST_INDETERMINATE
                                                                              : BST_UNCHECKED;
            c.set_check(next);
        }
        notify(BN_CLICKED);
    });
    return p.check;
}

QWidget* make_radio_button(Control& c, const ControlTemplate& t, const QString& text, QWidget* pw,
                           const Notify& notify) {
    auto& p = *c.parts();
    p.automatic = (t.style & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
    p.radio = new RadioWidget(text, pw);
    p.radio->setAutoExclusive(false);   // groups follow WS_GROUP, not the parent widget
    QObject::connect(p.radio, &QRadioButton::clicked, p.ctx, [&c, notify] {
        if (c.parts()->automatic) c.set_check(BST_CHECKED);
        notify(BN_CLICKED);
    });
    return p.radio;
}

QWidget* make_group_box(Control::Parts& p, const QString& text, QWidget* pw) {
    p.group = new QGroupBox(text, pw);
    p.group->setAttribute(Qt::WA_TransparentForMouseEvents);
    return p.group;
}

QWidget* make_list_box(Control& c, const ControlTemplate& t, QWidget* pw, const Notify& notify) {
    auto& p = *c.parts();
    p.list = new QListWidget(pw);
    p.sorted = t.style & LBS_SORT;
    p.owner_items = t.style & (LBS_OWNERDRAWFIXED | 0x20);
    if (t.style & LBS_MULTICOLUMN) {
        p.list->setFlow(QListView::TopToBottom);
        p.list->setWrapping(true);
        p.list->setResizeMode(QListView::Adjust);
    }
    if (p.owner_items) p.list->setItemDelegate(new ItemDelegate(&c, p.list));
    p.list->setSelectionMode((t.style & LBS_MULTIPLESEL)   ? QAbstractItemView::MultiSelection
                             : (t.style & LBS_EXTENDEDSEL) ? QAbstractItemView::ExtendedSelection
                                                           : QAbstractItemView::SingleSelection);
    QObject::connect(p.list, &QListWidget::itemSelectionChanged, p.ctx, [notify, &c] {
        if (c.parts()->style & LBS_NOTIFY) notify(LBN_SELCHANGE);
    });
    QObject::connect(p.list, &QListWidget::itemDoubleClicked, p.ctx, [notify, &c] {
        if (c.parts()->style & LBS_NOTIFY) notify(LBN_DBLCLK);
    });
    return p.list;
}

QWidget* make_combo_box(Control& c, const ControlTemplate& t, QWidget* pw, const Notify& notify, Rect& px) {
    auto& p = *c.parts();
    p.combo = new QComboBox(pw);
    p.sorted = t.style & CBS_SORT;
    p.owner_items = t.style & (CBS_OWNERDRAWFIXED | 0x20);
    if (p.owner_items) p.combo->setItemDelegate(new ItemDelegate(&c, p.combo));
    uint32_t type = t.style & 3;
    p.combo->setEditable(type != CBS_DROPDOWNLIST);
    p.combo->setInsertPolicy(QComboBox::NoInsert);
    QObject::connect(p.combo, qOverload<int>(&QComboBox::activated), p.ctx, [notify] { notify(CBN_SELCHANGE); });
    if (p.combo->lineEdit())
        QObject::connect(p.combo->lineEdit(), &QLineEdit::textEdited, p.ctx, [notify] { notify(CBN_EDITCHANGE); });
    // The template height of a combo box includes its dropped-down list.
    px.bottom = px.top + std::min(px.height(), std::max(22, p.combo->sizeHint().height()));
    return p.combo;
}

QWidget* make_scroll_bar(Control& c, const ControlTemplate& t, QWidget* pw) {
    auto& p = *c.parts();
    p.scroll = new QScrollBar((t.style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, pw);
    QObject::connect(p.scroll, &QScrollBar::valueChanged, p.ctx, [&c](int v) {
        if (c.parts()->quiet || !c.parent()) return;
        Event e = Event::command(c.id(), SB_NOTIFY, &c);
        e.a = v;
        detail::dispatch(*c.parent(), e);
    });
    return p.scroll;
}

QWidget* make_picture(Control::Parts& p, QWidget* pw) {
    p.label = new QLabel(pw);
    p.label->setScaledContents(true);
    p.label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return p.label;
}

QWidget* make_tab_strip(Control::Parts& p, QWidget* pw, const Notify& notify) {
    p.tabs = new QTabBar(pw);
    QObject::connect(p.tabs, &QTabBar::currentChanged, p.ctx, [notify] { notify(TCN_SELCHANGE); });
    return p.tabs;
}

}  // namespace

void register_control_class(std::string_view name, EventHandler handler) {
    classes()[upper_text(name)] = std::move(handler);
}
bool control_class_registered(std::string_view name) { return classes().count(upper_text(name)) != 0; }
void clear_control_classes() { classes().clear(); }

Control::Control(Window& owner, const ControlTemplate& t, Rect px)
    : Window(control_impl(owner, t)), p_(std::make_unique<Parts>()) {
    QWidget* pw = owner.impl()->widget;
    if (t.kind == ControlKind::Custom && !classes().count(upper_text(t.class_name)))
        throw ResourceError("control " + std::to_string(t.id) + ": unknown control class \"" + t.class_name + "\"");
    auto& p = *p_;
    p.ctx = new QObject();
    p.kind = t.kind;
    p.cls = t.class_name;
    p.style = t.style;
    QString text = latin1_to_qstring(t.text);
    QWidget* w = nullptr;
    Notify notify = [this](int code) {
        if (p_->quiet || !parent()) return;
        detail::dispatch(*parent(), Event::command(id(), code, this));
    };
    switch (t.kind) {
    case ControlKind::Static: w = make_static(p, t, text, pw); break;
    case ControlKind::Edit: w = make_edit(p, t, text, pw, notify); break;
    case ControlKind::Button: w = make_button(p, t, text, pw, notify); break;
    case ControlKind::CheckBox: w = make_check_box(*this, t, text, pw, notify); break;
    case ControlKind::RadioButton: w = make_radio_button(*this, t, text, pw, notify); break;
    case ControlKind::GroupBox: w = make_group_box(p, text, pw); break;
    case ControlKind::ListBox: w = make_list_box(*this, t, pw, notify); break;
    case ControlKind::ComboBox: w = make_combo_box(*this, t, pw, notify, px); break;
    case ControlKind::ScrollBar: w = make_scroll_bar(*this, t, pw); break;
    case ControlKind::Picture: w = make_picture(p, pw); break;
    case ControlKind::TabStrip: w = make_tab_strip(p, pw, notify); break;
    case ControlKind::Custom: break;
    }
    if (!w) {
        // Owner-drawn and custom controls draw into their buffer.
        impl()->wants_buffer = true;
        w = detail::make_host_widget(pw);
        w->setWindowTitle(text);   // drawn controls show the template's text as they like
        // Drawn labels, lines and pictures take no focus; drawn controls with a tab stop do.
        w->setFocusPolicy((t.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::NoFocus);
        if (t.kind == ControlKind::Custom) impl()->handler = classes().find(upper_text(t.class_name))->second;
    }
    detail::attach_widget(*this, w);
    if (p.combo && p.combo->lineEdit()) detail::route_widget(*this, p.combo->lineEdit());
    if (p.list) detail::route_widget(*this, p.list->viewport());
    if (p.multi) detail::route_widget(*this, p.multi->viewport());
    if (p.kind == ControlKind::Picture) set_picture(t.text);
    w->setGeometry(px.left, px.top, px.width(), px.height());
    w->setVisible(t.style & WS_VISIBLE);
    w->setEnabled(!(t.style & WS_DISABLED));
    // As on Windows, the mouse passes through a disabled control to what lies beneath it (a
    // drawn picture laid over a push button of the same size), and always through group boxes:
    // one framing check boxes must not take their clicks.
    if (p.group) detail::set_mouse_through(w);
    w->setAttribute(Qt::WA_TransparentForMouseEvents, (t.style & WS_DISABLED) != 0 || detail::mouse_through(w));
    if (!(t.style & WS_TABSTOP) && (p.label || p.group)) w->setFocusPolicy(Qt::NoFocus);
}

Control::~Control() {
    p_->table.reset();
    ++p_->quiet;
    delete p_->ctx;
    detail::release_widget(*this);
}

ControlKind Control::kind() const { return p_->kind; }
const std::string& Control::class_name() const { return p_->cls; }
uint32_t Control::style() const { return p_->style; }

std::string Control::get_text() const {
    const auto& p = *p_;
    QString s;
    if (p.label && p.kind == ControlKind::Static) s = p.label->text();
    else if (p.line) s = p.line->text();
    else if (p.multi) s = p.multi->toPlainText().replace("\n", "\r\n");
    else if (p.push) s = p.push->text();
    else if (p.check) s = p.check->text();
    else if (p.radio) s = p.radio->text();
    else if (p.group) s = p.group->title();
    else if (p.combo) s = p.combo->currentText();
    else if (impl()->widget) s = impl()->widget->windowTitle();
    return qstring_to_latin1(s);
}

void Control::put_text(std::string_view text) {
    auto& p = *p_;
    QString s = latin1_to_qstring(text);
    if (p.label && p.kind == ControlKind::Static) p.label->setText(s);
    else if (p.line) {
        // A text put in shows its beginning, as on Windows, where one wider than the field is cut
        // at its end rather than at its first characters.
        p.line->setText(s);
        p.line->setCursorPosition(0);
    } else if (p.multi) p.multi->setPlainText(QString(s).replace("\r\n", "\n"));
    else if (p.push) p.push->setText(s);
    else if (p.check) p.check->setText(s);
    else if (p.radio) p.radio->setText(s);
    else if (p.group) p.group->setTitle(s);
    else if (p.combo) {
        if (p.combo->isEditable()) p.combo->setEditText(s);
        else p.combo->setCurrentIndex(p.combo->findText(s));
    } else if (impl()->widget) {
        impl()->widget->setWindowTitle(s);
        invalidate();
    }
}

int Control::get_int(bool* ok) const {
    std::string s = get_text();
    size_t b = s.find_first_not_of(" \t");
    size_t e = s.find_last_not_of(" \t");
    bool good = b != std::string::npos;
    long v = 0;
    if (good) {
        std::string num = s.substr(b, e - b + 1);
        char* end = nullptr;
        v = std::strtol(num.c_str(), &end, 10);
        good = end && *end == '\0' && end != num.c_str();
    }
    if (ok) *ok = good;
    return good ? static_cast<int>(v) : 0;
}

void Control::put_int(int value) { put_text(std::to_string(value)); }

int Control::check_state() const {
    if (p_->check) {
        switch (p_->check->checkState()) {
        case Qt::Checked: return BST_CHECKED;
        case Qt::PartiallyChecked: return BST_INDETERMINATE;
        default: return BST_UNCHECKED;
        }
    }
    if (p_->radio) return p_->radio->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    return BST_UNCHECKED;
}

void Control::set_check(int state) {
    if (p_->check) {
        p_->check->setCheckState(state == BST_CHECKED ? Qt::Checked
                                 : state == BST_INDETERMINATE && p_->check->isTristate() ? Qt::PartiallyChecked
                                                                                          : Qt::Unchecked);
    } else if (p_->radio) {
        p_->radio->setChecked(state == BST_CHECKED);
        // An automatic radio button clears the others of its group.
        if (state == BST_CHECKED && p_->automatic)
            if (auto* dlg = dynamic_cast<Dialog*>(parent()))
                for (Control* c : dlg->controls())
                    if (c != this && c->p_->radio && c->p_->radio_group == p_->radio_group)
                        c->p_->radio->setChecked(false);
    }
}

namespace {
// Windows sorts list items without regard to case.
bool sorts_before(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; }
}  // namespace

int Control::add_item(std::string_view text) {
    int n = item_count();
    if (p_->sorted) {
        QString s = latin1_to_qstring(text);
        int pos = 0;
        while (pos < n && !sorts_before(s, latin1_to_qstring(item_text(pos)))) ++pos;
        return insert_item(pos, text);
    }
    return insert_item(n, text);
}

int Control::insert_item(int index, std::string_view text) {
    ++p_->quiet;
    int n = item_count();
    if (index < 0 || index > n) index = n;
    if (p_->list) p_->list->insertItem(index, latin1_to_qstring(text));
    else if (p_->combo) p_->combo->insertItem(index, latin1_to_qstring(text));
    else index = -1;
    // Adding items never chooses one, as in a Windows combo box (Qt would choose the first).
    if (p_->combo && n == 0) p_->combo->setCurrentIndex(-1);
    p_->drawn.clear();   // the items moved: each is drawn whole again
    --p_->quiet;
    return index;
}

bool Control::delete_item(int index) {
    if (index < 0 || index >= item_count()) return false;
    ++p_->quiet;
    if (p_->list) delete p_->list->takeItem(index);
    else if (p_->combo) p_->combo->removeItem(index);
    p_->drawn.clear();
    --p_->quiet;
    return true;
}

void Control::clear_items() {
    ++p_->quiet;
    if (p_->list) p_->list->clear();
    if (p_->combo) p_->combo->clear();
    p_->drawn.clear();
    --p_->quiet;
}

int Control::item_count() const {
    if (p_->list) return p_->list->count();
    if (p_->combo) return p_->combo->count();
    return 0;
}

std::string Control::item_text(int index) const {
    if (index < 0 || index >= item_count()) return {};
    if (p_->list) return qstring_to_latin1(p_->list->item(index)->text());
    return qstring_to_latin1(p_->combo->itemText(index));
}

int Control::find_item_exact(std::string_view text) const {
    QString s = latin1_to_qstring(text);
    for (int i = 0; i < item_count(); ++i)
        if (latin1_to_qstring(item_text(i)).compare(s, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int Control::selection() const {
    if (p_->list) {
        auto sel = p_->list->selectionModel()->selectedRows();
        if (p_->list->selectionMode() == QAbstractItemView::SingleSelection)
            return sel.isEmpty() ? -1 : sel.first().row();
        return p_->list->currentRow();
    }
    if (p_->combo) return p_->combo->currentIndex();
    if (p_->tabs) return p_->tabs->currentIndex();
    return -1;
}

void Control::set_selection(int index) {
    ++p_->quiet;
    if (p_->list) {
        p_->list->clearSelection();
        if (index >= 0 && index < item_count()) {
            p_->list->setCurrentRow(index);
            p_->list->item(index)->setSelected(true);
        } else {
            p_->list->setCurrentRow(-1);
        }
    } else if (p_->combo) {
        p_->combo->setCurrentIndex(index >= 0 && index < item_count() ? index : -1);
    } else if (p_->tabs) {
        p_->tabs->setCurrentIndex(index);
    }
    --p_->quiet;
}

std::vector<int> Control::selections() const {
    std::vector<int> out;
    if (p_->list)
        for (int i = 0; i < p_->list->count(); ++i)
            if (p_->list->item(i)->isSelected()) out.push_back(i);
    if (p_->combo && p_->combo->currentIndex() >= 0) out.push_back(p_->combo->currentIndex());
    return out;
}

void Control::set_item_selected(int index, bool selected) {
    if (!p_->list || index < 0 || index >= item_count()) return;
    ++p_->quiet;
    p_->list->item(index)->setSelected(selected);
    --p_->quiet;
}

void Control::choose_item(int index) {
    set_selection(index);
    if (p_->list && (p_->style & LBS_NOTIFY)) detail::dispatch(*parent(), Event::command(id(), LBN_SELCHANGE, this));
    if (p_->combo) detail::dispatch(*parent(), Event::command(id(), CBN_SELCHANGE, this));
}

namespace detail {

bool draw_owner_item(Control& c, int index, bool selected, bool focused, Bitmap& canvas) {
    auto* p = c.parts();
    if (!p->owner_items || !c.parent()) return false;
    Event e;
    e.kind = EventKind::DrawItem;
    e.id = c.id();
    e.source = &c;
    e.a = index;
    e.notify = static_cast<int>(p->action_for(index, selected, focused));
    e.b = (selected ? ODS_SELECTED : 0) | (focused ? ODS_FOCUS : 0) | (c.is_enabled() ? 0 : ODS_DISABLED);
    e.rect = Rect{0, 0, canvas.width(), canvas.height()};
    e.canvas = &canvas;
    return dispatch(*c.parent(), e);
}

}  // namespace detail

void Control::set_item_height(int pixels) {
    p_->item_height = std::max(0, pixels);
    if (p_->list) p_->list->doItemsLayout();
}

void Control::set_column_width(int pixels) {
    p_->column_width = std::max(0, pixels);
    if (p_->list) p_->list->doItemsLayout();
}

bool Control::owner_drawn_items() const { return p_->owner_items; }

void Control::set_drop_height(int pixels) {
    p_->drop_height = std::max(0, pixels);
    if (!p_->combo) return;
    // Windows counts the dropped-down list in the control's height; here the list shows as many
    // items as that height leaves room for below the edit part.
    const int item = p_->item_height > 0 ? p_->item_height : std::max(1, p_->combo->view()->sizeHintForRow(0));
    const int room = p_->drop_height - p_->combo->height();
    p_->combo->setMaxVisibleItems(std::max(1, room / std::max(1, item)));
}

int Control::drop_height() const { return p_->drop_height; }

Bitmap Control::draw_item(int index) {
    int h = p_->item_height > 0 ? p_->item_height : 16;
    int w = p_->column_width > 0 ? p_->column_width : std::max(1, client_rect().width());
    Bitmap canvas(w, h);
    if (index < 0 || index >= item_count()) return canvas;
    bool selected = false;
    if (p_->list) selected = p_->list->item(index)->isSelected();
    else if (p_->combo) selected = p_->combo->currentIndex() == index;
    bool focused = has_focus() && selection() == index;
    detail::draw_owner_item(*this, index, selected, focused, canvas);
    return canvas;
}

void Control::set_item_data(int index, long data) {
    if (index < 0 || index >= item_count()) return;
    if (p_->list) p_->list->item(index)->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(data));
    else if (p_->combo) p_->combo->setItemData(index, QVariant::fromValue<qlonglong>(data));
}

long Control::item_data(int index) const {
    if (index < 0 || index >= item_count()) return 0;
    QVariant v = p_->list ? p_->list->item(index)->data(Qt::UserRole) : p_->combo->itemData(index);
    return v.isValid() ? static_cast<long>(v.toLongLong()) : 0;
}

void Control::select_text(int start, int end) {
    if (p_->line) {
        int len = static_cast<int>(p_->line->text().size());
        int e = end < 0 || end > len ? len : end;
        int s = std::clamp(start, 0, e);
        p_->line->setSelection(s, e - s);
    } else if (p_->combo && p_->combo->lineEdit()) {
        QLineEdit* le = p_->combo->lineEdit();
        int len = static_cast<int>(le->text().size());
        int e = end < 0 || end > len ? len : end;
        int s = std::clamp(start, 0, e);
        le->setSelection(s, e - s);
    } else if (p_->multi) {
        QTextCursor c = p_->multi->textCursor();
        int len = static_cast<int>(p_->multi->toPlainText().size());
        int e = end < 0 || end > len ? len : end;
        c.setPosition(std::clamp(start, 0, e));
        c.setPosition(e, QTextCursor::KeepAnchor);
        p_->multi->setTextCursor(c);
    }
}

std::string Control::selected_text() const {
    if (p_->line) return qstring_to_latin1(p_->line->selectedText());
    if (p_->combo && p_->combo->lineEdit()) return qstring_to_latin1(p_->combo->lineEdit()->selectedText());
    if (p_->multi) return qstring_to_latin1(p_->multi->textCursor().selectedText());
    return {};
}

void Control::double_click_item(int index) {
    if (index < 0 || index >= item_count() || !parent()) return;
    choose_item(index);
    if (p_->list && (p_->style & LBS_NOTIFY)) detail::dispatch(*parent(), Event::command(id(), LBN_DBLCLK, this));
    if (p_->combo) detail::dispatch(*parent(), Event::command(id(), CBN_DBLCLK, this));
}

void Control::set_limit(int chars) {
    if (p_->line) p_->line->setMaxLength(chars > 0 ? chars : 32767);
}

void Control::set_read_only(bool ro) {
    if (p_->line) p_->line->setReadOnly(ro);
    if (p_->multi) p_->multi->setReadOnly(ro);
}

bool Control::is_read_only() const {
    if (p_->line) return p_->line->isReadOnly();
    if (p_->multi) return p_->multi->isReadOnly();
    return false;
}

void Control::set_scroll_range(int min, int max) {
    if (!p_->scroll) return;
    ++p_->quiet;
    p_->scroll->setRange(min, max);
    --p_->quiet;
}
int Control::scroll_pos() const { return p_->scroll ? p_->scroll->value() : 0; }
void Control::set_scroll_pos(int pos) {
    if (!p_->scroll) return;
    ++p_->quiet;
    p_->scroll->setValue(pos);
    --p_->quiet;
}

int Control::add_tab(std::string_view text) {
    if (!p_->tabs) return -1;
    ++p_->quiet;
    int i = p_->tabs->addTab(latin1_to_qstring(text));
    --p_->quiet;
    return i;
}
int Control::tab_count() const { return p_->tabs ? p_->tabs->count() : 0; }
int Control::current_tab() const { return p_->tabs ? p_->tabs->currentIndex() : -1; }
void Control::set_current_tab(int index) {
    if (!p_->tabs) return;
    ++p_->quiet;
    p_->tabs->setCurrentIndex(index);
    --p_->quiet;
}

bool Control::set_picture(std::string_view picture) {
    if (!p_->label || p_->kind != ControlKind::Picture || picture.empty()) return false;
    std::string ref(picture);
    if (std::isdigit(static_cast<unsigned char>(ref[0]))) ref = "#" + ref;
    QPixmap pm(QString::fromStdString(detail::picture_host_path(ref)));
    if (pm.isNull()) return false;
    p_->label->setPixmap(pm);
    return true;
}

void Control::click() {
    if (!is_enabled()) return;
    if (p_->push) p_->push->click();
    else if (p_->check) p_->check->click();
    else if (p_->radio) p_->radio->click();
    else if (parent()) detail::dispatch(*parent(), Event::command(id(), BN_CLICKED, this));
}

TableEditor* Control::table() const { return p_->table.get(); }
void Control::set_table(std::unique_ptr<TableEditor> table) { p_->table = std::move(table); }

bool Control::default_event(const Event& e) {
    if (p_->table && p_->table->handle_event(e)) return true;
    // Edits, lists and combo boxes tell their dialog when they gain or lose the focus.
    if ((e.kind == EventKind::SetFocus || e.kind == EventKind::KillFocus) && parent() && !p_->quiet) {
        bool in = e.kind == EventKind::SetFocus;
        int code = p_->line || p_->multi ? (in ? EN_SETFOCUS : EN_KILLFOCUS)
                   : p_->list            ? (in ? LBN_SETFOCUS : LBN_KILLFOCUS)
                   : p_->combo           ? (in ? CBN_SETFOCUS : CBN_KILLFOCUS)
                                         : 0;
        if (code && (!p_->list || (p_->style & LBS_NOTIFY))) detail::dispatch(*parent(), Event::command(id(), code, this));
        return false;
    }
    // Owner-drawn controls are painted by their dialog's handler.
    if (e.kind == EventKind::Paint && p_->owner_drawn && parent()) {
        Event pe = e;
        pe.id = id();
        pe.source = this;
        return detail::dispatch(*parent(), pe);
    }
    return Window::default_event(e);
}

void detail::set_radio_group(Control& c, int group) { c.parts()->radio_group = group; }
int detail::radio_group(const Control& c) { return c.parts()->radio_group; }

}  // namespace plat
