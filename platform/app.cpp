// Qt application object and the plain main window of the early program.
#include "platform/app.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/seams.h"
#include "platform/ui_script.h"
#include "platform/winpath.h"
#include "platform/winui_app.h"

#include <QApplication>
#include <QMainWindow>
#include <clocale>

namespace plat {
namespace {
// Never destroyed at static exit: Qt's teardown then would run after its own globals are gone.
QApplication* g_app = nullptr;
}

void init_application(int& argc, char** argv, const std::string& app_name) {
    if (argc > 0 && argv && argv[0]) set_program_path(argv[0]);
    if (!g_app && !QApplication::instance()) {
        g_app = new QApplication(argc, argv);
        QApplication::setApplicationName(QString::fromStdString(app_name));
        // The loop ends when the main frame is destroyed, not when the last visible window
        // closes: the data utility runs an editor with its task window hidden.
        QApplication::setQuitOnLastWindowClosed(false);
    }
    // Qt adopts the user's locale when it starts; files and reports need C's number texts.
    std::setlocale(LC_NUMERIC, "C");
    // From now on boxes and the event pump are the window layer's.
    set_window_message_box(&window_message_box);
    set_message_pump(&pump_window_messages);
    // A document whose viewer failed is told on the window layer's thread.
    set_document_failure_waker([] {
        QMetaObject::invokeMethod(qApp, [] { deliver_document_failures(); }, Qt::QueuedConnection);
    });
    // A test that starts the program as a process of its own answers its boxes and dialogs.
    install_ui_script_from_environment();
}

bool application_exists() { return QApplication::instance() != nullptr; }

int run_message_loop() { return QApplication::exec(); }

int run_empty_main_window(const std::string& title) {
    QMainWindow w;
    w.setWindowTitle(QString::fromStdString(title));
    w.resize(800, 600);
    w.show();
    QApplication::setQuitOnLastWindowClosed(true);
    int rc = QApplication::exec();
    QApplication::setQuitOnLastWindowClosed(false);
    return rc;
}

}  // namespace plat
