// Qt front end: message boxes, file dialogs and the About box on Qt.
#include "prompts_qt.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "about_dlg.h"
#include "controls_qt.h"
#include "dialog_units_qt.h"
#include "file_filter.h"
#include "name_filters_qt.h"
#include "resource_ids.h"
#include "show_in_folder.h"

namespace tessarin {

// Shows the window logic's questions and choices as modal Qt dialogs and turns the answers into
// the logic's own values. Message boxes come back as ID codes, and a box that is still open can be
// ended from outside by withdrawMessageBox(), which finds it by its text. Both file choosers go
// through runFileDialog(), whose empty list means that the user cancelled.
int show_message_box(QWidget* owner, std::u16string_view text, MessageBoxKind kind) {
    const bool yes_no = kind == MessageBoxKind::YesNo;
    QMessageBox box(yes_no ? QMessageBox::Question : QMessageBox::Warning,
                    QCoreApplication::applicationName(), to_qstring(text),
                    yes_no ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner);
    // Keeps Qt from reading markup into the text, such as a file name with angle brackets.
    box.setTextFormat(Qt::PlainText);
    const int answer = box.exec();
    // The box offers no Cancel button; this is the code that withdrawMessageBox() passes to
    // done().
    if (answer == QMessageBox::Cancel) {
        return IDCANCEL;
    }
    if (!yes_no) {
        return IDOK;
    }
    return answer == QMessageBox::Yes ? IDYES : IDNO;
}

int QtPrompts::messageBox(std::u16string_view text, MessageBoxKind kind) {
    return show_message_box(m_owner, text, kind);
}

void QtPrompts::withdrawMessageBox(std::u16string_view text) {
    if (m_owner == nullptr) {
        return;
    }
    const QString shown = to_qstring(text);
    // Finds only boxes below m_owner, so a box to be withdrawn must have been opened with that
    // owner. The text has to match exactly, and each visible box that shows it is closed.
    for (QMessageBox* box : m_owner->findChildren<QMessageBox*>()) {
        if (box->isVisible() && box->text() == shown) {
            box->done(QMessageBox::Cancel);
        }
    }
}

QStringList QtPrompts::runFileDialog(FileDialogKind kind, std::u16string_view filter,
                                     bool several) {
    // The desktop's own chooser shows no title unless it is given one.
    const QString title =
        kind == FileDialogKind::Open ? QStringLiteral("Open") : QStringLiteral("Save As");
    QFileDialog dialog(m_owner, title, QString(), to_qstring(qt_name_filters(filter)));
    // Shows the descriptions alone; the pattern lists are long, as they name each pattern in upper
    // case too.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (kind == FileDialogKind::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    }
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    // Qt's chooser reads names as UTF-8 into QStrings: a name that is no UTF-8
    // comes back with U+FFFD in place of its bytes, which names no file, so
    // opening it fails as for any missing file. Drops and the command line
    // keep such names whole.
    return dialog.selectedFiles();
}

std::optional<std::u16string> QtPrompts::fileDialog(FileDialogKind kind,
                                                    std::u16string_view filter) {
    const QStringList chosen = runFileDialog(kind, filter, false);
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return from_qstring(chosen.constFirst());
}

std::vector<std::u16string> QtPrompts::openFilesDialog(std::u16string_view filter) {
    std::vector<std::u16string> files;
    // A cancelled dialog runs this loop zero times and gives an empty vector.
    for (const QString& file : runFileDialog(FileDialogKind::Open, filter, true)) {
        files.push_back(from_qstring(file));
    }
    return files;
}

void QtPrompts::showInFolder(std::u16string_view path) {
    ShowInFolder(path);
}

void QtPrompts::runAboutBox() {
    QDialog about(m_owner);
    about.setWindowTitle(to_qstring(CAboutDlg::kCaption));
    // Without an owner the icon set here is null, and windowIcon() below falls back to the
    // application's icon.
    about.setWindowIcon(m_owner ? m_owner->windowIcon() : QIcon());
    auto* icon = new QLabel(&about);
    icon->setPixmap(about.windowIcon().pixmap(32, 32));
    auto* version = new QLabel(to_qstring(CAboutDlg::kVersionLine), &about);
    version->setTextFormat(Qt::PlainText);
    auto* maker = new QLabel(to_qstring(CAboutDlg::kMakerLine), &about);
    auto* ok = new QPushButton(QStringLiteral("OK"), &about);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &about, &QDialog::accept);
    const QFontMetrics metrics(about.font());
    const int x = dialog_base_unit_x(metrics);
    const int y = metrics.height();
    // Takes dialog units, as the main window's template does. With x 8 and y 16, the icon's 11,
    // 17, 20, 20 becomes a square of 40 pixels at 22, 34.
    auto place = [&](QWidget* widget, int left, int top, int width, int height) {
        widget->setGeometry(left * x / 4, top * y / 8, width * x / 4, height * y / 8);
    };
    place(icon, 11, 17, 20, 20);
    place(version, 40, 10, 119, 8);
    place(maker, 40, 25, 162, 8);
    place(ok, 178, 7, 50, 16);
    // The size is in the same units, so it grows with the font along with the items: 470 by 110
    // pixels for x 8 and y 16.
    about.setFixedSize(235 * x / 4, 55 * y / 8);
    about.exec();
}

}  // namespace tessarin
