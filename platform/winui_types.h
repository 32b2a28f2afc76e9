// The vocabulary of the window layer: points, rectangles, colours, events with their Windows
// meanings (buttons, modifier keys, virtual key codes, notification codes) and the style bits
// that resource scripts name.
#pragma once
#include "platform/gdi_types.h"

#include <cstdint>
#include <functional>
#include <string>

namespace plat {

class Window;
class Bitmap;


// Modifier keys of keyboard events: Shift 1, Ctrl 2, Alt 4.
constexpr unsigned KEY_SHIFT = 1;
constexpr unsigned KEY_CTRL = 2;
constexpr unsigned KEY_ALT = 4;

// Button and key state of mouse events.
constexpr unsigned MK_LBUTTON = 0x0001;
constexpr unsigned MK_RBUTTON = 0x0002;
constexpr unsigned MK_SHIFT = 0x0004;
constexpr unsigned MK_CONTROL = 0x0008;
constexpr unsigned MK_MBUTTON = 0x0010;

// Virtual key codes ('A'..'Z' and '0'..'9' are their own codes).
constexpr int VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
              VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B, VK_SPACE = 0x20,
              VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25,
              VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E,
              VK_F1 = 0x70, VK_F2 = 0x71, VK_F3 = 0x72, VK_F4 = 0x73, VK_F5 = 0x74, VK_F6 = 0x75,
              VK_F7 = 0x76, VK_F8 = 0x77, VK_F9 = 0x78, VK_F10 = 0x79, VK_F11 = 0x7A, VK_F12 = 0x7B,
              VK_NUMLOCK = 0x90, VK_SCROLL = 0x91, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D;

// The code of the Insert key in character events of the utility's window library.
constexpr int CHAR_INSERT_KEY = 312;

// Notification codes carried by command events from controls.
constexpr int BN_CLICKED = 0, BN_DOUBLECLICKED = 5;
constexpr int EN_SETFOCUS = 0x0100, EN_KILLFOCUS = 0x0200, EN_CHANGE = 0x0300, EN_UPDATE = 0x0400;
constexpr int LBN_SELCHANGE = 1, LBN_DBLCLK = 2, LBN_SETFOCUS = 4, LBN_KILLFOCUS = 5;
constexpr int CBN_SELCHANGE = 1, CBN_DBLCLK = 2, CBN_SETFOCUS = 3, CBN_KILLFOCUS = 4, CBN_EDITCHANGE = 5,
              CBN_DROPDOWN = 7, CBN_CLOSEUP = 8;
constexpr int SB_NOTIFY = 0x7FFF;   // scroll bar moved (position in Event::a)
constexpr int TCN_SELCHANGE = -551; // tab strip selection changed

enum class EventKind {
    Create,      // the window exists, before it is shown (dialogs: before init)
    Init,        // dialogs: controls exist; fill them here
    Destroy,
    Close,       // a close request; handled = refused
    Command,     // id = command or control id, notify = notification code, source = control
    Timer,       // id = timer id
    Paint,       // draw into the window's buffer (id = control id for owner-drawn controls)
    Size,
    Move,        // the window's position changed
    MouseDown,   // button 1 left, 2 right, 3 middle
    MouseUp,
    MouseDouble,
    MouseMove,
    MouseWheel,  // a = wheel delta (120 per notch)
    KeyDown,     // vk, mods
    KeyUp,
    Char,        // ch (CHAR_INSERT_KEY for Insert), mods
    SetFocus,
    KillFocus,
    User,        // a, b
    DrawItem,    // owner-drawn list and combo items: id, a = item, notify = ODA_*, b = ODS_*,
                 // draw into *canvas (the item's size) within rect
    MeasureItem, // owner-drawn lists: the dialog may answer *answer = height * 65536 + width
    Font,        // a font is being set on the control; handled = refused
    CanClose,    // dialogs: OK is about to end the dialog; handled = refused, it stays open
    ActivateApp, // the program became the active one again: the main frame and its client
};

struct Event {
    EventKind kind = EventKind::User;
    int id = 0;
    int notify = 0;
    Window* source = nullptr;
    Point pt;
    int button = 0;
    unsigned keys = 0;   // MK_* for mouse events
    int vk = 0;
    int ch = 0;
    unsigned mods = 0;   // KEY_* for keyboard events
    long a = 0, b = 0;
    Rect rect;
    Bitmap* canvas = nullptr;
    long* answer = nullptr;   // where a handler puts an answer the event asks for

    static Event command(int id, int notify = 0, Window* source = nullptr) {
        Event e;
        e.kind = EventKind::Command;
        e.id = id;
        e.notify = notify;
        e.source = source;
        return e;
    }
    static Event user(long a, long b) {
        Event e;
        e.kind = EventKind::User;
        e.a = a;
        e.b = b;
        return e;
    }
    static Event key(int vk, unsigned mods = 0) {
        Event e;
        e.kind = EventKind::KeyDown;
        e.vk = vk;
        e.mods = mods;
        return e;
    }
};

// Answers true when it handled the event: the window's own default handling is then skipped.
using EventHandler = std::function<bool(Window&, const Event&)>;

// Window, dialog and control styles used by resource scripts (the Windows bit values).
constexpr uint32_t WS_OVERLAPPED = 0x00000000, WS_POPUP = 0x80000000, WS_CHILD = 0x40000000,
                   WS_MINIMIZE = 0x20000000, WS_VISIBLE = 0x10000000, WS_DISABLED = 0x08000000,
                   WS_CLIPSIBLINGS = 0x04000000, WS_CLIPCHILDREN = 0x02000000,
                   WS_MAXIMIZE = 0x01000000, WS_CAPTION = 0x00C00000, WS_BORDER = 0x00800000,
                   WS_DLGFRAME = 0x00400000, WS_VSCROLL = 0x00200000, WS_HSCROLL = 0x00100000,
                   WS_SYSMENU = 0x00080000, WS_THICKFRAME = 0x00040000, WS_GROUP = 0x00020000,
                   WS_TABSTOP = 0x00010000, WS_MINIMIZEBOX = 0x00020000, WS_MAXIMIZEBOX = 0x00010000,
                   WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr uint32_t WS_EX_CLIENTEDGE = 0x00000200, WS_EX_STATICEDGE = 0x00020000;
constexpr uint32_t DS_MODALFRAME = 0x80, DS_SETFONT = 0x40, DS_CENTER = 0x0800, DS_3DLOOK = 0x0004;
constexpr uint32_t ES_LEFT = 0, ES_CENTER = 1, ES_RIGHT = 2, ES_MULTILINE = 4, ES_UPPERCASE = 8,
                   ES_PASSWORD = 0x20, ES_AUTOVSCROLL = 0x40, ES_AUTOHSCROLL = 0x80,
                   ES_READONLY = 0x800, ES_WANTRETURN = 0x1000, ES_NUMBER = 0x2000;
constexpr uint32_t BS_PUSHBUTTON = 0, BS_DEFPUSHBUTTON = 1, BS_CHECKBOX = 2, BS_AUTOCHECKBOX = 3,
                   BS_RADIOBUTTON = 4, BS_3STATE = 5, BS_AUTO3STATE = 6, BS_GROUPBOX = 7,
                   BS_AUTORADIOBUTTON = 9, BS_OWNERDRAW = 0xB, BS_TYPEMASK = 0xF,
                   BS_LEFTTEXT = 0x20;
constexpr uint32_t SS_LEFT = 0, SS_CENTER = 1, SS_RIGHT = 2, SS_ICON = 3, SS_BLACKRECT = 4,
                   SS_GRAYRECT = 5, SS_WHITERECT = 6, SS_BLACKFRAME = 7, SS_SIMPLE = 0xB,
                   SS_LEFTNOWORDWRAP = 0xC, SS_OWNERDRAW = 0xD, SS_BITMAP = 0xE, SS_ETCHEDHORZ = 0x10,
                   SS_ETCHEDVERT = 0x11, SS_TYPEMASK = 0x1F, SS_NOPREFIX = 0x80, SS_SUNKEN = 0x1000;
constexpr uint32_t LBS_NOTIFY = 1, LBS_SORT = 2, LBS_MULTIPLESEL = 8, LBS_OWNERDRAWFIXED = 0x10,
                   LBS_HASSTRINGS = 0x40, LBS_USETABSTOPS = 0x80, LBS_NOINTEGRALHEIGHT = 0x100,
                   LBS_EXTENDEDSEL = 0x800, LBS_STANDARD = 0x00A00003;
constexpr uint32_t CBS_SIMPLE = 1, CBS_DROPDOWN = 2, CBS_DROPDOWNLIST = 3, CBS_OWNERDRAWFIXED = 0x10,
                   CBS_AUTOHSCROLL = 0x40, CBS_SORT = 0x100, CBS_HASSTRINGS = 0x200;
constexpr uint32_t SBS_HORZ = 0, SBS_VERT = 1;
constexpr uint32_t LBS_MULTICOLUMN = 0x200;

// Owner-draw actions (what changed) and item states.
constexpr unsigned ODA_DRAWENTIRE = 1, ODA_SELECT = 2, ODA_FOCUS = 4;
constexpr unsigned ODS_SELECTED = 1, ODS_GRAYED = 2, ODS_DISABLED = 4, ODS_CHECKED = 8, ODS_FOCUS = 0x10;

}  // namespace plat
