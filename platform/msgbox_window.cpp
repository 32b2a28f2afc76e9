// The window layer's message box: Qt's box, or the console form where no window can be shown.
#include "platform/msgbox.h"
#include "platform/app.h"
#include "platform/textcodec.h"

#include <QApplication>
#include <QMessageBox>

namespace plat {
namespace {
void* (*g_owner_resolver)(const Window*) = nullptr;
}  // namespace

void set_message_box_owner_resolver(void* (*resolver)(const Window* owner)) { g_owner_resolver = resolver; }

int window_message_box(const Window* owner, std::string_view text, std::string_view caption, unsigned style) {
    if (!application_exists() || QApplication::platformName() == "offscreen")
        return console_message_box(text, caption, style);
    QWidget* parent = (g_owner_resolver && owner) ? static_cast<QWidget*>(g_owner_resolver(owner)) : nullptr;
    QMessageBox mb(parent);
    mb.setWindowTitle(latin1_to_qstring(caption));
    mb.setText(latin1_to_qstring(wrap_box_text(text)));
    switch (style & MB_ICONMASK) {
    case MB_ICONSTOP: mb.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: mb.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: mb.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: mb.setIcon(QMessageBox::Information); break;
    default: break;
    }
    QMessageBox::StandardButtons buttons;
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
    case MB_YESNO: buttons = QMessageBox::Yes | QMessageBox::No; break;
    case MB_YESNOCANCEL: buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    default: buttons = QMessageBox::Ok; break;
    }
    mb.setStandardButtons(buttons);
    int def = default_answer(style);
    mb.setDefaultButton(def == IDOK ? QMessageBox::Ok : def == IDYES ? QMessageBox::Yes
                        : def == IDNO ? QMessageBox::No : QMessageBox::Cancel);
    if ((style & (MB_SYSTEMMODAL | MB_TASKMODAL)) != 0) mb.setWindowModality(Qt::ApplicationModal);
    switch (mb.exec()) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return (style & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
    }
}

}  // namespace plat
