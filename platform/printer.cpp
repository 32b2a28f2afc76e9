// Printers over QPrinter: the PDF printer and system printers, documents and pages on a printer
// DC, the print dialogs (Qt's, or the test script), and printer ports as files.
#include "platform/printer.h"
#include "platform/gdi_private.h"
#include "platform/textcodec.h"
#include "platform/winpath.h"

#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace plat {
namespace fs = std::filesystem;

namespace {
PrintSetup initial_setup() {
    PrintSetup s;
    if (const char* env = std::getenv("PVN_PDF_FILE"); env && *env) {
        s.pdf_file = env;
    } else {
        // The documents folder only where it exists: a PDF file in a folder that is not there is
        // refused by the print dialog as not writable.
        QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        std::error_code ec;
        if (docs.isEmpty() || !fs::is_directory(docs.toStdString(), ec))
            docs = QString::fromLocal8Bit(qgetenv("HOME"));
        s.pdf_file = (docs + QStringLiteral("/printout.pdf")).toStdString();
    }
    return s;
}

PrintSetup& setup_record() {
    static PrintSetup s = initial_setup();
    return s;
}

PrintDialogScript* g_script = nullptr;

bool headless() { return !QApplication::instance() || QApplication::platformName() == "offscreen"; }

// A QPrinter configured from the setup; PDF output goes to `pdf_output`.
std::unique_ptr<QPrinter> make_qprinter(const PrintSetup& setup, const std::string& pdf_output) {
    std::unique_ptr<QPrinter> pr;
    if (setup.printer_name.empty()) {
        pr = std::make_unique<QPrinter>(QPrinter::HighResolution);
        pr->setOutputFormat(QPrinter::PdfFormat);
        pr->setResolution(600);
        pr->setOutputFileName(QString::fromStdString(pdf_output));
        pr->setFullPage(true);
    } else {
        QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(setup.printer_name));
        if (info.isNull()) return nullptr;
        pr = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        pr->setOutputFormat(QPrinter::NativeFormat);
        pr->setFullPage(false);
    }
    pr->setPageSize(QPageSize(setup.paper == PAPER_A4 ? QPageSize::A4 : QPageSize::Letter));
    pr->setPageOrientation(setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (setup.printer_name.empty()) pr->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    pr->setCopyCount(std::max(setup.copies, 1));
    return pr;
}

DeviceInfo device_of(const QPrinter& pr) {
    DeviceInfo s;
    const int res = pr.resolution();
    const QPageLayout layout = pr.pageLayout();
    const QRect full = layout.fullRectPixels(res);
    const QRect paint = pr.fullPage() ? full : layout.paintRectPixels(res);
    s.dpi_x = s.dpi_y = res;
    s.width = paint.width();
    s.height = paint.height();
    s.physical_width = full.width();
    s.physical_height = full.height();
    s.offset_x = paint.left() - full.left();
    s.offset_y = paint.top() - full.top();
    s.printer = true;
    return s;
}

PrintSetup setup_from(const QPrinter& pr, const PrintSetup& before) {
    PrintSetup s = before;
    if (pr.outputFormat() == QPrinter::PdfFormat) {
        s.printer_name.clear();
        if (!pr.outputFileName().isEmpty()) s.pdf_file = pr.outputFileName().toStdString();
    } else {
        s.printer_name = pr.printerName().toStdString();
    }
    s.landscape = pr.pageLayout().orientation() == QPageLayout::Landscape;
    s.paper = pr.pageLayout().pageSize().id() == QPageSize::A4 ? PAPER_A4 : PAPER_LETTER;
    s.copies = std::max(pr.copyCount(), 1);
    return s;
}

PrintDialogResult defaults_for(const PrintDialogRequest& request) {
    PrintDialogResult r;
    r.range = PD_ALLPAGES;
    r.from_page = request.min_page;
    r.to_page = request.max_page;
    r.copies = 1;
    r.setup = print_setup();
    return r;
}
}  // namespace

PrintSetup& print_setup() { return setup_record(); }
void reset_print_setup() { setup_record() = initial_setup(); }

std::vector<std::string> system_printers() {
    std::vector<std::string> out;
    for (const QString& name : QPrinterInfo::availablePrinterNames()) out.push_back(name.toStdString());
    return out;
}

// ---------------------------------------------------------------- printer DC

std::unique_ptr<DC> create_printer_dc(const PrintSetup& setup) {
    struct PrinterDC : DC {
        explicit PrinterDC(std::unique_ptr<Impl> impl) : DC(std::move(impl)) {}
    };
    auto impl = std::make_unique<DC::Impl>();
    impl->kind = DC::Impl::Kind::Printer;
    if (setup.printer_name.empty()) {
        if (setup.pdf_file.empty()) return nullptr;
        impl->final_file = setup.pdf_file;
        impl->temp_file = setup.pdf_file + ".part";
    }
    impl->printer = make_qprinter(setup, impl->temp_file);
    if (!impl->printer || !impl->printer->isValid()) return nullptr;
    impl->dev = device_of(*impl->printer);
    return std::make_unique<PrinterDC>(std::move(impl));
}

int DC::start_doc(std::string_view name) {
    Impl& d = *impl_;
    d.record("start_doc", {}, name);
    if (d.kind != Impl::Kind::Printer) return 1;
    if (d.doc_open) return -1;
    d.printer->setDocName(QString::fromStdString(std::string(name)));
    if (!d.temp_file.empty()) {
        std::error_code ec;
        fs::path folder = fs::path(d.temp_file).parent_path();
        if (!folder.empty()) fs::create_directories(folder, ec);
    }
    d.printer_painter = std::make_unique<QPainter>();
    if (!d.printer_painter->begin(d.printer.get())) {
        d.printer_painter.reset();
        return -1;
    }
    d.doc_open = true;
    d.page_open = false;
    d.pages_started = d.pages_ended = 0;
    return 1;
}

int DC::start_page() {
    Impl& d = *impl_;
    d.record("start_page", {});
    if (d.kind != Impl::Kind::Printer) {
        d.page_open = true;
        return 1;
    }
    if (!d.doc_open) return -1;
    if (d.page_open) return 1;
    // The first page comes with the document; each further one is a new sheet, taken when the page
    // is drawn on or ended.
    d.sheet_pending = d.pages_started > 0;
    ++d.pages_started;
    d.page_open = true;
    return 1;
}

bool DC::Impl::take_pending_sheet() {
    if (!sheet_pending) return true;
    sheet_pending = false;
    return printer->newPage();
}

int DC::end_page() {
    Impl& d = *impl_;
    d.record("end_page", {});
    if (d.kind == Impl::Kind::Printer && !d.doc_open) return -1;
    if (!d.page_open) return -1;
    if (d.kind == Impl::Kind::Printer && !d.take_pending_sheet()) return -1;
    d.page_open = false;
    ++d.pages_ended;
    return 1;
}

int DC::end_doc() {
    Impl& d = *impl_;
    d.record("end_doc", {});
    if (d.kind != Impl::Kind::Printer) return 1;
    if (!d.doc_open) return -1;
    d.doc_open = false;
    d.page_open = false;
    d.sheet_pending = false;   // a page started but never drawn on nor ended is no sheet
    bool ok = d.printer_painter->end();
    d.printer_painter.reset();
    if (!d.temp_file.empty()) {
        std::error_code ec;
        if (ok) fs::rename(d.temp_file, d.final_file, ec);
        if (!ok || ec) {
            fs::remove(d.temp_file, ec);
            return -1;
        }
    }
    return ok ? 1 : -1;
}

int DC::abort_doc() {
    Impl& d = *impl_;
    d.record("abort_doc", {});
    if (d.kind != Impl::Kind::Printer) return 1;
    if (!d.doc_open) return -1;
    d.doc_open = false;
    d.page_open = false;
    if (d.temp_file.empty()) d.printer->abort();
    if (d.printer_painter->isActive()) d.printer_painter->end();
    d.printer_painter.reset();
    if (!d.temp_file.empty()) {
        std::error_code ec;
        fs::remove(d.temp_file, ec);  // the earlier file of that name stays as it was
    }
    return 1;
}

int DC::page_count() const { return impl_->pages_ended; }

bool DC::in_page() const { return impl_->page_open; }

bool DC::clear_page() {
    Impl& d = *impl_;
    d.record("clear_page", {});
    Rect r = d.device_rect();
    if (d.kind == Impl::Kind::Printer) {
        // The whole sheet, its unprintable edges included.
        r = Rect{-d.dev.offset_x, -d.dev.offset_y, std::max(d.dev.physical_width, d.dev.width),
                 std::max(d.dev.physical_height, d.dev.height)};
    }
    return d.paint([&](QPainter& p) {
        p.setClipping(false);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(qrect_of(r), QColor(255, 255, 255));
    });
}

// ---------------------------------------------------------------- dialogs

PrintDialogScript::PrintDialogScript() {
    previous_ = g_script;
    g_script = this;
}
PrintDialogScript::~PrintDialogScript() { g_script = previous_; }

void PrintDialogScript::add_cancel() {
    add_answer([](const PrintDialogRequest&) { return std::optional<PrintDialogResult>(); });
}

void PrintDialogScript::add_ok(int from_page, int to_page, int copies) {
    add_answer([=](const PrintDialogRequest& request) {
        PrintDialogResult r = defaults_for(request);
        if (from_page > 0) {
            r.range = PD_PAGENUMS;
            r.from_page = from_page;
            r.to_page = to_page;
        }
        r.copies = copies;
        return std::optional<PrintDialogResult>(r);
    });
}

std::optional<PrintDialogResult> PrintDialogScript::answer(bool setup_dialog, const PrintDialogRequest& request) {
    std::optional<PrintDialogResult> r;
    if (!answers_.empty()) {
        r = answers_.front()(request);
        answers_.pop_front();
    } else {
        r = defaults_for(request);
    }
    log_.push_back(Shown{setup_dialog, request, r.has_value()});
    return r;
}

namespace {
std::optional<PrintDialogResult> run_dialog(bool setup_dialog, const PrintDialogRequest& request) {
    if (g_script) return g_script->answer(setup_dialog, request);
    if (headless()) return defaults_for(request);

    PrintSetup& current = print_setup();
    auto pr = make_qprinter(current, current.pdf_file);
    if (!pr) pr = make_qprinter(PrintSetup{{}, current.pdf_file, current.paper, current.landscape, 1}, current.pdf_file);
    QPrintDialog dialog(pr.get(), QApplication::activeWindow());
    // The PDF printer is always offered, with its file name in view to be changed.
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile;
    if (!setup_dialog) {
        if (request.allow_selection) options |= QAbstractPrintDialog::PrintSelection;
        if (request.allow_page_range) options |= QAbstractPrintDialog::PrintPageRange;
        options |= QAbstractPrintDialog::PrintShowPageSize;
        dialog.setMinMax(request.min_page, request.max_page);
        dialog.setFromTo(request.min_page, request.max_page);
    } else {
        options |= QAbstractPrintDialog::PrintShowPageSize;
        dialog.setWindowTitle(QStringLiteral("Print Setup"));
    }
    dialog.setOptions(options);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    PrintDialogResult r;
    r.setup = setup_from(*pr, current);
    r.copies = r.setup.copies;
    switch (dialog.printRange()) {
    case QAbstractPrintDialog::Selection: r.range = PD_SELECTION; break;
    case QAbstractPrintDialog::PageRange: r.range = PD_PAGENUMS; break;
    default: r.range = PD_ALLPAGES; break;
    }
    r.from_page = r.range == PD_PAGENUMS ? pr->fromPage() : request.min_page;
    r.to_page = r.range == PD_PAGENUMS ? pr->toPage() : request.max_page;
    return r;
}
}  // namespace

std::optional<PrintDialogResult> print_dialog(const Window*, const PrintDialogRequest& request) {
    auto r = run_dialog(false, request);
    if (r) print_setup() = r->setup;
    return r;
}

bool print_setup_dialog(const Window*) {
    PrintDialogRequest request;
    request.allow_page_range = false;
    auto r = run_dialog(true, request);
    if (r) print_setup() = r->setup;
    return r.has_value();
}

// ---------------------------------------------------------------- ports

namespace {
std::string port_key(std::string_view name) {
    std::string n(name);
    if (!n.empty() && n.back() == ':') n.pop_back();
    return upper_text(n);
}
}  // namespace

bool is_port_name(std::string_view name) {
    const std::string n = port_key(name);
    if (n == "PRN" || n == "AUX") return true;
    return n.size() == 4 && (n.compare(0, 3, "LPT") == 0 || n.compare(0, 3, "COM") == 0) && n[3] >= '1' &&
           n[3] <= '9';
}

std::optional<std::string> port_file_path(std::string_view name) {
    if (!is_port_name(name)) return std::nullopt;
    fs::path folder;
    if (const char* env = std::getenv("PVN_PORT_DIR"); env && *env)
        folder = env;
    else
        folder = fs::path(drive_root_folder('c')).parent_path() / "ports";
    std::error_code ec;
    fs::create_directories(folder, ec);
    return (folder / (port_key(name) + ".PRN")).string();
}

}  // namespace plat
