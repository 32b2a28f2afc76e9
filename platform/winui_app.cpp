// The loop side of the window layer: pumping, the busy cursor, idle work, timers (real or advanced
// by hand), posted events, key-code translation and scripted input.
#include "platform/winui_app.h"
#include "platform/winui_private.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <map>
#include <vector>

namespace plat {
namespace {

int g_busy = 0;
std::function<void()> g_idle;
bool g_manual = false;
long long g_manual_now = 0;   // the timer clock of manual mode, in milliseconds
PopupMenuScript* g_popup_script = nullptr;

struct TimerEntry {
    Window* window = nullptr;
    std::weak_ptr<bool> alive;
    int id = 0;
    int interval = 0;
    long long due = 0;          // manual mode
    QTimer* timer = nullptr;    // real mode
};
std::vector<TimerEntry> g_timers;

void fire_timer(Window* w, std::weak_ptr<bool> alive, int id) {
    auto a = alive.lock();
    if (!a || !*a) return;
    Event e;
    e.kind = EventKind::Timer;
    e.id = id;
    detail::dispatch(*w, e);
}

void drop_timer(std::vector<TimerEntry>::iterator it) {
    if (it->timer) {
        it->timer->stop();
        it->timer->deleteLater();
    }
    g_timers.erase(it);
}

std::vector<TimerEntry>::iterator find_timer(const Window& w, int id) {
    return std::find_if(g_timers.begin(), g_timers.end(),
                        [&](const TimerEntry& t) { return t.window == &w && t.id == id; });
}

// Runs the idle handler each time the loop is about to wait.
class IdleHook : public QObject {
public:
    IdleHook() {
        if (auto* disp = QAbstractEventDispatcher::instance())
            connect(disp, &QAbstractEventDispatcher::aboutToBlock, this, [] { run_idle_once(); });
    }
};

}  // namespace

namespace detail {

void timer_start(Window& w, int id, int interval_ms) {
    auto it = find_timer(w, id);
    if (it != g_timers.end()) drop_timer(it);
    TimerEntry t;
    t.window = &w;
    t.alive = w.impl()->alive;
    t.id = id;
    t.interval = std::max(1, interval_ms);
    t.due = g_manual_now + t.interval;
    if (!g_manual && QCoreApplication::instance()) {
        t.timer = new QTimer();
        t.timer->setInterval(t.interval);
        Window* win = &w;
        std::weak_ptr<bool> alive = t.alive;
        QObject::connect(t.timer, &QTimer::timeout, [win, alive, id] { fire_timer(win, alive, id); });
        t.timer->start();
    }
    g_timers.push_back(t);
}

void timer_kill(Window& w, int id) {
    auto it = find_timer(w, id);
    if (it != g_timers.end()) drop_timer(it);
}

bool timer_running(const Window& w, int id) { return find_timer(w, id) != g_timers.end(); }

void timers_forget(Window& w) {
    for (auto it = g_timers.begin(); it != g_timers.end();) {
        if (it->window == &w) {
            if (it->timer) {
                it->timer->stop();
                it->timer->deleteLater();
            }
            it = g_timers.erase(it);
        } else {
            ++it;
        }
    }
}

void post_event(Window& w, const Event& e) {
    std::weak_ptr<bool> alive = w.impl()->alive;
    Window* win = &w;
    QMetaObject::invokeMethod(
        qApp,
        [win, alive, e] {
            auto a = alive.lock();
            if (a && *a) dispatch(*win, e);
        },
        Qt::QueuedConnection);
}

int qt_key_to_vk(int k) {
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return VK_F1 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return VK_SUBTRACT;
    default: return 0;
    }
}

int vk_to_qt_key(int vk) {
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
    if (vk >= VK_F1 && vk <= VK_F12) return Qt::Key_F1 + (vk - VK_F1);
    static const std::pair<int, int> map[] = {
        {VK_BACK, Qt::Key_Backspace}, {VK_TAB, Qt::Key_Tab}, {VK_RETURN, Qt::Key_Return},
        {VK_SHIFT, Qt::Key_Shift}, {VK_CONTROL, Qt::Key_Control}, {VK_MENU, Qt::Key_Alt},
        {VK_PAUSE, Qt::Key_Pause}, {VK_CAPITAL, Qt::Key_CapsLock}, {VK_ESCAPE, Qt::Key_Escape},
        {VK_SPACE, Qt::Key_Space}, {VK_PRIOR, Qt::Key_PageUp}, {VK_NEXT, Qt::Key_PageDown},
        {VK_END, Qt::Key_End}, {VK_HOME, Qt::Key_Home}, {VK_LEFT, Qt::Key_Left}, {VK_UP, Qt::Key_Up},
        {VK_RIGHT, Qt::Key_Right}, {VK_DOWN, Qt::Key_Down}, {VK_INSERT, Qt::Key_Insert},
        {VK_DELETE, Qt::Key_Delete}, {VK_NUMLOCK, Qt::Key_NumLock}, {VK_SCROLL, Qt::Key_ScrollLock},
        {VK_ADD, Qt::Key_Plus}, {VK_SUBTRACT, Qt::Key_Minus},
    };
    for (auto [v, q] : map)
        if (v == vk) return q;
    return 0;
}

unsigned qt_mods_to_keys(int m) {
    unsigned out = 0;
    if (m & Qt::ShiftModifier) out |= KEY_SHIFT;
    if (m & Qt::ControlModifier) out |= KEY_CTRL;
    if (m & Qt::AltModifier) out |= KEY_ALT;
    return out;
}

int keys_to_qt_mods(unsigned mods) {
    int m = Qt::NoModifier;
    if (mods & KEY_SHIFT) m |= Qt::ShiftModifier;
    if (mods & KEY_CTRL) m |= Qt::ControlModifier;
    if (mods & KEY_ALT) m |= Qt::AltModifier;
    return m;
}

}  // namespace detail

void pump_window_messages() {
    if (!QCoreApplication::instance()) return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();
    if (g_busy > 0 && QGuiApplication::overrideCursor() == nullptr)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (g_busy > 0 && QGuiApplication::overrideCursor()->shape() != Qt::WaitCursor)
        QApplication::changeOverrideCursor(Qt::WaitCursor);
}

void begin_busy_cursor() {
    if (g_busy++ == 0 && QCoreApplication::instance()) QApplication::setOverrideCursor(Qt::WaitCursor);
}

void end_busy_cursor() {
    if (g_busy == 0) return;
    if (--g_busy == 0 && QCoreApplication::instance())
        while (QGuiApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

int busy_cursor_level() { return g_busy; }

Cursor current_cursor() {
    if (QCoreApplication::instance() && QGuiApplication::overrideCursor() &&
        QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor)
        return Cursor(StdCursor::Wait);
    return Cursor(StdCursor::Arrow);
}

void set_idle_handler(std::function<void()> idle) {
    g_idle = std::move(idle);
    static IdleHook* hook = nullptr;
    if (!hook && QCoreApplication::instance()) hook = new IdleHook();
}

void run_idle_once() {
    if (g_idle) g_idle();
}

void quit_application(int exit_code) {
    if (QCoreApplication::instance()) QCoreApplication::exit(exit_code);
}

void set_manual_timers(bool manual) {
    if (manual == g_manual) return;
    g_manual = manual;
    // Running timers change mode with the rest: each keeps its interval and starts over.
    auto timers = g_timers;
    for (auto& t : timers) {
        auto a = t.alive.lock();
        if (a && *a) detail::timer_start(*t.window, t.id, t.interval);
    }
}

bool manual_timers() { return g_manual; }

void advance_timers(int milliseconds) {
    const long long target = g_manual_now + std::max(0, milliseconds);
    for (;;) {
        // The earliest timer due by the target fires next; a handler may start or kill timers.
        auto next = g_timers.end();
        for (auto it = g_timers.begin(); it != g_timers.end(); ++it)
            if (!it->timer && it->due <= target && (next == g_timers.end() || it->due < next->due)) next = it;
        if (next == g_timers.end()) break;
        g_manual_now = next->due;
        next->due += next->interval;
        fire_timer(next->window, next->alive, next->id);
    }
    g_manual_now = target;
}

namespace {

QWidget* input_widget(Window& target) {
    QWidget* w = target.impl()->widget;
    if (!w) return nullptr;
    if (QWidget* fp = w->focusProxy()) return fp;
    return w;
}

}  // namespace

void press_key(Window& target, int vk, unsigned mods) {
    QWidget* w = input_widget(target);
    if (!w) return;
    int key = detail::vk_to_qt_key(vk);
    auto qm = Qt::KeyboardModifiers(detail::keys_to_qt_mods(mods));
    QString text;
    if (vk >= 'A' && vk <= 'Z' && !(mods & (KEY_CTRL | KEY_ALT)))
        text = QChar((mods & KEY_SHIFT) ? vk : vk - 'A' + 'a');
    else if (vk >= '0' && vk <= '9' && !(mods & (KEY_CTRL | KEY_ALT)))
        text = QChar(vk);
    else if (vk == VK_SPACE)
        text = " ";
    QKeyEvent down(QEvent::KeyPress, key, qm, text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, qm, text);
    QApplication::sendEvent(w, &up);
}

void type_text(Window& target, const std::string& text) {
    QWidget* w = input_widget(target);
    if (!w) return;
    for (unsigned char c : text) {
        QString s = QString(QChar(c));
        int key = s.toUpper().at(0).unicode();
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, s);
        QApplication::sendEvent(w, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, s);
        QApplication::sendEvent(w, &up);
    }
}

void click_mouse(Window& target, Point p, int button, unsigned mods, bool double_click) {
    QWidget* w = target.impl()->widget;
    if (!w) return;
    Qt::MouseButton b = button == 2 ? Qt::RightButton : button == 3 ? Qt::MiddleButton : Qt::LeftButton;
    QPointF local(p.x, p.y);
    QPointF global = w->mapToGlobal(local.toPoint());
    auto qm = Qt::KeyboardModifiers(detail::keys_to_qt_mods(mods));
    QMouseEvent press(QEvent::MouseButtonPress, local, local, global, b, b, qm);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, b, Qt::NoButton, qm);
    QApplication::sendEvent(w, &release);
    if (double_click) {
        QMouseEvent dbl(QEvent::MouseButtonDblClick, local, local, global, b, b, qm);
        QApplication::sendEvent(w, &dbl);
        QMouseEvent release2(QEvent::MouseButtonRelease, local, local, global, b, Qt::NoButton, qm);
        QApplication::sendEvent(w, &release2);
    }
}

PopupMenuScript::PopupMenuScript(std::deque<int> answers) : answers_(std::move(answers)) {
    previous_ = g_popup_script;
    g_popup_script = this;
}
PopupMenuScript::~PopupMenuScript() { g_popup_script = previous_; }

int PopupMenuScript::next() {
    ++shown_;
    if (answers_.empty()) return 0;
    int a = answers_.front();
    answers_.pop_front();
    return a;
}

PopupMenuScript* popup_menu_script() { return g_popup_script; }

bool headless() {
    return !QCoreApplication::instance() || QGuiApplication::platformName() == "offscreen" ||
           QGuiApplication::platformName() == "minimal";
}

Rect desktop_rect() {
    const QScreen* screen = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
    if (!screen) return Rect{0, 0, 1024, 768};
    const QRect g = screen->geometry();
    return Rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

}  // namespace plat
