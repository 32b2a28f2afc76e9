// Menus: the model built from resources or at run time, its toolkit form in bars and popups,
// and context menus answered by the test script.
#include "platform/textcodec.h"
#include "platform/winui_app.h"
#include "platform/winui_private.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>

#include <algorithm>

namespace plat {

namespace {

// Menus are held as trees of MenuItem records that the Menu methods edit, while the toolkit's
// menus are thrown away and rebuilt from those trees. Resource templates are copied into such a
// tree, and run-time calls then find items in it by position or by command id. Methods that change
// the tree end by calling this function, which has the menu bars of the frames redrawn. For bars
// and popups, build_qmenu turns the tree into toolkit actions; a chosen action comes back as a
// command event sent to the target window, or as the answer of track_popup_menu.
void menus_changed() { detail::redraw_menu_bars(); }

// Searches depth first and returns the first match, so an id used twice is found only at its
// earlier place. Separators and popup entries never match by their own id: asking for 0 does not
// land on a separator, whose id is 0 by default. The pointer goes into the items vector and ends
// with the next insert or erase there.
MenuItem* find_item(Menu::Data& d, int id) {
    for (auto& it : d.items) {
        if (!it.separator && !it.popup && it.id == id) return &it;
        if (it.popup)
            if (MenuItem* m = find_item(*it.popup, id)) return m;
    }
    return nullptr;
}

// Appends to what the menu already holds, so callers pass fresh data. Each popup gets Data of its
// own, filled by recursion, and the template itself is left unchanged.
void fill_from_template(Menu::Data& d, const std::vector<MenuItemTemplate>& items) {
    for (const auto& t : items) {
        MenuItem m;
        m.id = t.id;
        m.text = t.text;
        m.separator = t.separator;
        m.checked = t.checked;
        // The model has a single disabled state, so an inactive item becomes a grayed one.
        m.grayed = t.grayed || t.inactive;
        if (t.popup) {
            m.popup = std::make_shared<Menu::Data>();
            fill_from_template(*m.popup, t.items);
        }
        d.items.push_back(std::move(m));
    }
}

}  // namespace

// Menu texts keep Windows' "&" mnemonics and a tab before the shortcut; the toolkit wants the
// shortcut apart.
QString detail::menu_label(const std::string& text) {
    // Without a tab, find gives npos and the whole text is kept. "E&xit\tAlt-F4" gives "E&xit".
    std::string t = text.substr(0, text.find('\t'));
    return latin1_to_qstring(t);
}

void detail::build_qmenu(QMenu* qm, const std::shared_ptr<Menu::Data>& d, Window* target,
                         const std::function<bool(int)>& enabled) {
    // Rebuilding starts from nothing, so the same toolkit menu can be filled again after the model
    // changed.
    qm->clear();
    for (const auto& it : d->items) {
        if (it.separator) {
            qm->addSeparator();
        } else if (it.popup) {
            QMenu* sub = qm->addMenu(menu_label(it.text));
            build_qmenu(sub, it.popup, target, enabled);
        } else {
            QAction* a = qm->addAction(menu_label(it.text));
            a->setData(it.id);
            // Only a checked item is made checkable; otherwise the toolkit would toggle the mark
            // on a click by itself, while the model decides it here.
            a->setCheckable(it.checked);
            a->setChecked(it.checked);
            // A grayed item stays disabled whatever the callbacks say. Otherwise `enabled` decides
            // when it is given, then the target's enablers; with neither, the item is enabled.
            a->setEnabled(!it.grayed && (enabled ? enabled(it.id) : !target || target->command_enabled(it.id)));
            std::string hint = command_hint(it.id);
            if (!hint.empty()) a->setStatusTip(latin1_to_qstring(hint));
            auto tab = it.text.find('\t');
            if (tab != std::string::npos) {
                // Shown beside the item only: "Ctrl-N" is written with a dash in the programs.
                std::string keys = it.text.substr(tab + 1);
                // The first and last characters are left alone, so a dash that is itself the key
                // survives: "Ctrl-N" becomes "Ctrl+N", and "Ctrl--" becomes "Ctrl+-".
                if (keys.size() > 1)
                    for (size_t i = 1; i + 1 < keys.size(); ++i)
                        if (keys[i] == '-') keys[i] = '+';
                a->setShortcut(QKeySequence(QString::fromLatin1(keys.c_str())));
            }
            a->setShortcutContext(Qt::WidgetShortcut);   // the accelerator table does the work
            if (target) {
                int id = it.id;
                // The action may outlive the target window. The weak pointer lets the handler find
                // that out before it touches the raw `target` pointer. The id is copied because
                // `it` is a reference into the model, which may change before the click.
                std::weak_ptr<bool> alive = target->impl()->alive;
                QObject::connect(a, &QAction::triggered, [target, alive, id] {
                    auto live = alive.lock();
                    if (!live || !*live) return;
                    // Menu commands carry the Shift, Ctrl and Alt state of their moment.
                    Event e = Event::command(id);
                    e.mods = detail::qt_mods_to_keys(QGuiApplication::keyboardModifiers());
                    target->send(e);
                });
            }
        }
    }
}


Menu::Menu() : d_(std::make_shared<Data>()) {}

// Gives a separate copy of the resource's items, so changes to the returned menu do not reach the
// template. An unknown id throws ResourceError instead of giving an empty menu.
Menu Menu::from_resource(int id) {
    const MenuTemplate* t = resources().menu(id);
    if (!t) throw ResourceError("no menu resource " + std::to_string(id));
    Menu m;
    fill_from_template(*m.d_, t->items);
    return m;
}

Menu Menu::from_resource(std::string_view name) {
    const MenuTemplate* t = resources().menu(name);
    if (!t) throw ResourceError("no menu resource " + std::string(name));
    Menu m;
    fill_from_template(*m.d_, t->items);
    return m;
}

void Menu::append(int command, std::string_view text, unsigned flags) {
    insert(count(), command, text, flags);
}

void Menu::append_separator() {
    MenuItem m;
    m.separator = true;
    d_->items.push_back(m);
    menus_changed();
}

// count() is one past the last position, which replace_popup treats as out of range and so
// appends.
void Menu::append_popup(std::string_view text, const Menu& popup) { replace_popup(count(), text, popup); }

void Menu::insert(int position, int command, std::string_view text, unsigned flags) {
    MenuItem m;
    m.id = command;
    m.text = std::string(text);
    m.checked = (flags & MF_CHECKED) != 0;
    m.grayed = (flags & MF_GRAYED) != 0;
    // Positions outside the menu go to the nearest end: with three items, -5 inserts at 0 and 99
    // at 3.
    position = std::clamp(position, 0, count());
    d_->items.insert(d_->items.begin() + position, m);
    menus_changed();
}

void Menu::replace_popup(int position, std::string_view text, const Menu& popup) {
    MenuItem m;
    m.text = std::string(text);
    // The popup is shared, not copied: items added later through `popup` also appear under this
    // entry.
    m.popup = popup.d_;
    if (position >= 0 && position < count()) d_->items[position] = m;
    else d_->items.push_back(m);
    menus_changed();
}

void Menu::remove(int position) {
    if (position < 0 || position >= count()) return;
    d_->items.erase(d_->items.begin() + position);
    menus_changed();
}

void Menu::clear() {
    d_->items.clear();
    menus_changed();
}

int Menu::count() const { return static_cast<int>(d_->items.size()); }
// Gives 0 for a bad position, a separator or a popup, so 0 cannot be told from an item whose id is
// 0.
int Menu::command_at(int p) const {
    if (p < 0 || p >= count()) return 0;
    const auto& it = d_->items[p];
    return it.separator || it.popup ? 0 : it.id;
}
std::string Menu::text_at(int p) const { return p < 0 || p >= count() ? std::string() : d_->items[p].text; }
bool Menu::is_separator(int p) const { return p >= 0 && p < count() && d_->items[p].separator; }
bool Menu::is_popup(int p) const { return p >= 0 && p < count() && d_->items[p].popup != nullptr; }
Menu Menu::popup_at(int p) const {
    Menu m;
    // The result shares the popup's items, so editing it edits this menu. For any other position
    // it is a new empty menu tied to nothing.
    if (is_popup(p)) m.d_ = d_->items[p].popup;
    return m;
}

bool Menu::contains(int command) const { return find_item(*d_, command) != nullptr; }

// Reaches into popups at any depth. False means that the command is not in the menu, and then no
// redraw is asked for.
bool Menu::check(int command, bool checked) {
    MenuItem* m = find_item(*d_, command);
    if (!m) return false;
    m->checked = checked;
    menus_changed();
    return true;
}
bool Menu::is_checked(int command) const {
    MenuItem* m = find_item(*d_, command);
    return m && m->checked;
}
bool Menu::enable(int command, bool enabled) {
    MenuItem* m = find_item(*d_, command);
    if (!m) return false;
    m->grayed = !enabled;
    menus_changed();
    return true;
}
bool Menu::is_enabled(int command) const {
    MenuItem* m = find_item(*d_, command);
    // An unknown command counts as disabled, which a caller cannot tell from a grayed one.
    return m && !m->grayed;
}
bool Menu::set_text(int command, std::string_view text) {
    MenuItem* m = find_item(*d_, command);
    if (!m) return false;
    m->text = std::string(text);
    menus_changed();
    return true;
}
std::string Menu::text_of(int command) const {
    MenuItem* m = find_item(*d_, command);
    return m ? m->text : std::string();
}

// Returns the chosen command after sending it to the owner, or 0 when nothing was chosen, and then
// sends nothing. A script takes the place of the toolkit menu when there is one.
int track_popup_menu(const Menu& menu, Window& owner, Point client_point) {
    int answer = 0;
    if (PopupMenuScript* s = popup_menu_script()) {
        answer = s->next();
        // A scripted answer must be one the user could have given: a command that is absent or
        // grayed counts as no choice.
        if (answer && (!menu.contains(answer) || !menu.is_enabled(answer))) answer = 0;
    } else if (!headless() && owner.impl()->widget) {
        QMenu qm;
        // With no target, the actions get no handler of their own, so the command is sent once,
        // below. The items' own grayed state alone decides what can be chosen.
        detail::build_qmenu(&qm, menu.data(), nullptr);
        QPoint g = owner.impl()->widget->mapToGlobal(QPoint(client_point.x, client_point.y));
        // Waits until the menu closes and gives null when it is dismissed; exec wants screen
        // coordinates, hence the mapping above.
        QAction* chosen = qm.exec(g);
        if (chosen) answer = chosen->data().toInt();
    }
    if (answer) owner.send(Event::command(answer));
    return answer;
}

}  // namespace plat
