// Common dialogs through the toolkit's own, answered by the test script when one is installed.
#include "platform/common_dialogs.h"
#include "platform/textcodec.h"
#include "platform/winui_app.h"
#include "platform/winui_private.h"

#include <QColorDialog>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QStandardPaths>

#include <unistd.h>

namespace plat {
namespace {

CommonDialogScript* g_script = nullptr;

QWidget* owner_widget(Window* owner) { return owner && owner->impl()->widget ? owner->impl()->widget->window() : nullptr; }

// The folder a dialog starts in: the one asked for, else the user's documents folder (or home),
// never the program's own folder that happens to be the current one.
QString start_folder(const std::string& folder) {
    if (!folder.empty() && QDir(QString::fromStdString(folder)).exists()) return QString::fromStdString(folder);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir(documents).exists()) return documents;
    return QDir::homePath();
}

// The toolkit's dialog only greys its button for a name longer than the folder takes: Return on
// such a name says why instead of doing nothing.
class NameLengthGuard : public QObject {
public:
    explicit NameLengthGuard(QFileDialog& dialog) : dialog_(dialog) {
        if (QLineEdit* edit = dialog.findChild<QLineEdit*>("fileNameEdit")) edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        const QString text = static_cast<QLineEdit*>(watched)->text();
        const QString name = text.mid(text.lastIndexOf(u'/') + 1);
        const QByteArray folder = QFile::encodeName(dialog_.directory().absolutePath());
        const long longest = ::pathconf(folder.constData(), _PC_NAME_MAX);
        const qsizetype length = QFile::encodeName(name).size();
        if (longest <= 0 || length <= longest) return false;
        QMessageBox::warning(&dialog_, QStringLiteral("Error"),
                             QStringLiteral("The file name is too long: it has %1 characters, and a name in this "
                                            "folder may have at most %2.")
                                 .arg(length)
                                 .arg(longest));
        return true;
    }

private:
    QFileDialog& dialog_;
};

std::optional<std::string> file_dialog(Window* owner, const FileDialogOptions& o, bool save) {
    if (g_script) {
        auto a = g_script->next(
            {save ? CommonDialogKind::Save : CommonDialogKind::Open, o.title, o.filter, o.file_name, false, o.folder});
        if (!a.ok) return std::nullopt;
        return a.path;
    }
    if (headless()) return std::nullopt;
    QFileDialog dlg(owner_widget(owner), latin1_to_qstring(o.title), start_folder(o.folder));
    NameLengthGuard guard(dlg);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!o.confirm_overwrite) dlg.setOption(QFileDialog::DontConfirmOverwrite);
    QStringList filters = QString::fromStdString(host_file_filter(o.filter)).split(";;", Qt::SkipEmptyParts);
    dlg.setNameFilters(filters);
    if (o.filter_index >= 1 && o.filter_index <= filters.size()) dlg.selectNameFilter(filters[o.filter_index - 1]);
    if (!o.default_ext.empty()) dlg.setDefaultSuffix(QString::fromStdString(o.default_ext));
    if (!o.file_name.empty()) dlg.selectFile(latin1_to_qstring(o.file_name));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return dlg.selectedFiles().first().toStdString();
}

}  // namespace

std::string host_file_filter(const std::string& windows_filter) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t bar = windows_filter.find('|', start);
        parts.push_back(windows_filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    std::string out;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1].empty()) continue;
        // Patterns in both cases: Windows matched them without regard to case.
        std::string pats;
        size_t s = 0;
        const std::string& p = parts[i + 1];
        for (;;) {
            size_t semi = p.find(';', s);
            std::string one = p.substr(s, semi == std::string::npos ? std::string::npos : semi - s);
            if (!one.empty()) {
                std::string lo = one, up = one;
                for (char& c : lo) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                if (!pats.empty()) pats += ' ';
                pats += (one == "*.*") ? std::string("*") : lo + (up != lo ? " " + up : std::string());
            }
            if (semi == std::string::npos) break;
            s = semi + 1;
        }
        std::string desc = parts[i];
        if (auto paren = desc.find(" ("); paren != std::string::npos) desc.erase(paren);
        if (!out.empty()) out += ";;";
        out += desc + " (" + pats + ")";
    }
    return out;
}

std::optional<std::string> open_file_dialog(Window* owner, const FileDialogOptions& options) {
    return file_dialog(owner, options, false);
}

std::optional<std::string> save_file_dialog(Window* owner, const FileDialogOptions& options) {
    return file_dialog(owner, options, true);
}

std::optional<Color> choose_color(Window* owner, Color initial) {
    if (g_script) {
        auto a = g_script->next({CommonDialogKind::Color, "Color", {}, {}, false, {}});
        if (!a.ok) return std::nullopt;
        return a.color;
    }
    if (headless()) return std::nullopt;
    QColor c = QColorDialog::getColor(QColor(red_of(initial), green_of(initial), blue_of(initial)), owner_widget(owner));
    if (!c.isValid()) return std::nullopt;
    return rgb(c.red(), c.green(), c.blue());
}

CommonDialogScript::CommonDialogScript() {
    previous_ = g_script;
    g_script = this;
}
CommonDialogScript::~CommonDialogScript() { g_script = previous_; }

CommonDialogScript::Answer CommonDialogScript::next(Record r) {
    Answer a;
    if (!answers_.empty()) {
        a = answers_.front();
        answers_.pop_front();
    }
    r.ok = a.ok;
    log_.push_back(std::move(r));
    return a;
}

}  // namespace plat
