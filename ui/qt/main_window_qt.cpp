// Qt front end: the main window, its events and its queue.
#include "main_window_qt.h"

#include <algorithm>

#include <sys/eventfd.h>
#include <unistd.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSocketNotifier>
#include <cerrno>
#include <cstdint>

#include "about_dlg.h"
#include "batch_window_qt.h"
#include "controls_qt.h"
#include "dialog_units_qt.h"
#include "given_file_qt.h"
#include "main_window_template.h"
#include "resource_ids.h"
#include "settings_qt.h"

namespace tessarin {

// Builds the window from the dialog template, forwards Qt's events to the logic in m_dlg and runs
// tasks queued for the window's thread. A queued task wakes that thread through an eventfd: the
// queue's callback writes to it, the socket notifier sees it readable, and runPending() runs what
// waits. Closing, Escape and Enter do not end the window themselves; they ask the logic, which
// ends it through endDialog(). The signal handlers use m_dlg, which is made after the controls, so
// no event may be served before the constructor is done.
MainWindowQt::MainWindowQt(Prompts* prompts)
    : QDialog(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      m_ownPrompts(prompts ? nullptr : std::make_unique<QtPrompts>(this)),
      m_prompts(prompts ? prompts : m_ownPrompts.get()),
      m_wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      m_queue([this] {
          // A bare eventfd wakes the window's thread without handing any
          // object across threads; the queue's own lock carries the tasks.
          const std::uint64_t one = 1;
          // Only an interrupted write is repeated. If the counter is full, the write fails with
          // EAGAIN, but the descriptor is still readable then, so the wake-up is not lost.
          while (write(m_wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
          }
      }) {
    auto* notifier = new QSocketNotifier(m_wakeFd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        std::uint64_t count = 0;
        // The read sets the counter back to zero, so several wake-ups become one pass. It comes
        // before runPending(), so a task queued during the pass wakes the thread again.
        while (read(m_wakeFd, &count, sizeof count) < 0 && errno == EINTR) {
        }
        m_queue.runPending();
    });
    setWindowTitle(QStringLiteral("Tessarin"));
    QIcon icon;
    for (const int size : {16, 32, 48}) {
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    }
    setWindowIcon(icon);
    buildControls();
    setAcceptDrops(true);
    m_dlg = std::make_unique<CTessarinDlg>(*this, *m_prompts, m_queue, m_settings, m_paths);
    m_openList = [](const QStringList& paths) {
        std::vector<std::u16string> list;
        for (const QString& path : paths) {
            list.push_back(from_qstring(path));
        }
        BatchWindowQt window;
        window.run(list);
    };
}

MainWindowQt::~MainWindowQt() {
    // After DoModal() this is the second call, so OnWindowEnded() has to bear being repeated. It
    // comes before the descriptor is closed, because the queue's callback writes to it.
    if (m_dlg) {
        m_dlg->OnWindowEnded();
    }
    closeWakeFd();
}

void MainWindowQt::closeWakeFd() {
    if (m_wakeFd >= 0) {
        ::close(m_wakeFd);
        // Marks the descriptor as closed, since the system may give the same number to another
        // file. A failed eventfd() leaves -1 as well.
        m_wakeFd = -1;
    }
}

void MainWindowQt::buildControls() {
    // Dialog units: a quarter of the average character width, an eighth of
    // the character height of the dialog's font.
    const QFontMetrics metrics(font());
    const int unit_x = dialog_base_unit_x(metrics);
    const int unit_y = metrics.height();
    // Multiplies before dividing, since the integer division would otherwise drop too much. With
    // unit_x 8 and unit_y 16, an item of 50 by 14 units becomes 100 by 28 pixels; with unit_x 7
    // the width is 87, where 7 / 4 taken first would give 50.
    auto to_pixels = [&](int x, int y, int width, int height) {
        return QRect(x * unit_x / 4, y * unit_y / 8, width * unit_x / 4, height * unit_y / 8);
    };
    for (const TemplateItem& item : kMainTemplate) {
        const QString text = QString::fromUtf16(item.text);
        QWidget* widget = nullptr;
        std::unique_ptr<Control> control;
        switch (item.kind) {
            case TemplateItem::Static: {
                auto* label = new QLabel(text, this);
                label->setTextFormat(Qt::PlainText);
                control = std::make_unique<QtTextControl<QLabel>>(label);
                widget = label;
                break;
            }
            case TemplateItem::Edit: {
                auto* edit = new QLineEdit(text, this);
                // This stops typing only; setText() from the logic still works.
                edit->setReadOnly(true);
                control = std::make_unique<QtTextControl<QLineEdit>>(edit);
                widget = edit;
                break;
            }
            case TemplateItem::Button: {
                auto* button = new QPushButton(text, this);
                // Lets a focused button click on Enter. Otherwise the key would go on to
                // keyPressEvent() and run OnOK().
                button->setAutoDefault(true);
                control = std::make_unique<QtTextControl<QPushButton>>(button);
                widget = button;
                break;
            }
            case TemplateItem::Combo: {
                auto* combo = new QComboBox(this);
                control = std::make_unique<QtComboControl>(combo);
                widget = combo;
                break;
            }
            case TemplateItem::Progress: {
                auto* bar = new QProgressBar(this);
                control = std::make_unique<QtProgressControl>(bar);
                widget = bar;
                break;
            }
        }
        QRect geometry = to_pixels(item.x, item.y, item.width, item.height);
        if (item.kind == TemplateItem::Static && item.id < 0) {
            // The template was measured for a narrower font; a fixed text
            // may grow into the gap after it rather than be clipped.
            geometry.setWidth(std::max(geometry.width(), widget->sizeHint().width()));
        }
        widget->setGeometry(geometry);
        widget->setEnabled(!item.disabled);
        // An item with a negative id cannot be looked up later. Its widget stays, owned by the
        // window, while its wrapper is dropped at the end of this pass.
        if (item.id >= 0) {
            m_widgets[item.id] = widget;
            m_controls[item.id] = std::move(control);
        }
    }
    setFixedSize(kDialogWidth * unit_x / 4, kDialogHeight * unit_y / 8);

    // The handler reads m_dlg at the click and not here, where it is still null.
    auto connect_button = [this](int id, void (CTessarinDlg::*handler)()) {
        connect(static_cast<QPushButton*>(m_widgets.at(id)), &QPushButton::clicked, this,
                [this, handler] { (m_dlg.get()->*handler)(); });
    };
    connect_button(IDC_BROWSE_INPUT, &CTessarinDlg::OnBrowseInput);
    connect_button(IDC_BROWSE_OUTPUT, &CTessarinDlg::OnBrowseOutput);
    connect_button(IDC_STOP, &CTessarinDlg::OnStop);
    connect_button(IDC_TRANSCODE, &CTessarinDlg::OnTranscode);
    // activated comes only from the user's choice, unlike currentIndexChanged, so an index set by
    // code does not call back into the logic.
    connect(static_cast<QComboBox*>(m_widgets.at(IDC_AUDIO_CODEC)), &QComboBox::activated, this,
            [this] { m_dlg->OnCodecChanged(); });
    connect(static_cast<QComboBox*>(m_widgets.at(IDC_SOUND)), &QComboBox::activated, this,
            [this] { m_dlg->OnSoundChanged(); });
}

// Binds the queue to the calling thread before the logic starts, then blocks in exec() until
// endDialog() supplies the result. The logic is told of the end while the window and its
// descriptor still exist.
int MainWindowQt::DoModal() {
    m_queue.bindToCurrentThread();
    m_dlg->OnInitDialog();
    m_widgets.at(IDC_INPUT_VIDEO)->setFocus();
    const int result = exec();
    m_dlg->OnWindowEnded();
    return result;
}

// Gives null for an id that the template lacks. The window keeps ownership of the control.
Control* MainWindowQt::control(int id) {
    const auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second.get();
}

QWidget* MainWindowQt::widget(int id) const {
    const auto found = m_widgets.find(id);
    return found == m_widgets.end() ? nullptr : found->second;
}

// Calls done() directly, since reject() is overridden and would only lead back to OnCancel().
void MainWindowQt::endDialog(int result) {
    done(result);
}

QMenu* MainWindowQt::createSystemMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->addSeparator();
    QAction* about = menu->addAction(QString::fromUtf16(kAboutCommandText));
    connect(about, &QAction::triggered, this, [this] { m_dlg->OnSysCommand(IDM_ABOUT, 0); });
    return menu;
}

// The event is refused, so the window stays open until the logic decides to end it.
void MainWindowQt::closeEvent(QCloseEvent* event) {
    event->ignore();
    m_dlg->OnClose();
}

void MainWindowQt::keyPressEvent(QKeyEvent* event) {
    // The keypad's Enter carries KeypadModifier and still counts as plain. Combinations such as
    // Ctrl+Enter go on to QDialog.
    const bool plain = event->modifiers() == Qt::NoModifier ||
                       (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // A focused push button takes Enter itself; anywhere else it is OK.
        m_dlg->OnOK();
        return;
    }
    if (plain && event->key() == Qt::Key_Escape) {
        m_dlg->OnCancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

void MainWindowQt::contextMenuEvent(QContextMenuEvent* event) {
    // No system menu here: the window's own context menu carries About.
    QMenu* menu = createSystemMenu(this);
    // popup() returns at once, so the menu has to delete itself; otherwise one would pile up under
    // the window with each opening.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// QDialog's own ways of cancelling arrive here. The base is not called, as it would close the
// window without asking the logic.
void MainWindowQt::reject() {
    m_dlg->OnCancel();
}

void MainWindowQt::openList(const std::vector<std::u16string>& paths) {
    QStringList list;
    for (const std::u16string& path : paths) {
        list.append(to_qstring(path));
    }
    m_openList(list);
}

void MainWindowQt::dragEnterEvent(QDragEnterEvent* event) {
    if (m_dlg->AcceptsDrop(dropped_paths(event->mimeData()))) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

// Reads the names again at each move, as nothing is kept from the enter event.
void MainWindowQt::dragMoveEvent(QDragMoveEvent* event) {
    if (m_dlg->AcceptsDrop(dropped_paths(event->mimeData()))) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void MainWindowQt::dropEvent(QDropEvent* event) {
    if (m_dlg->OnDropPaths(dropped_paths(event->mimeData()))) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

}  // namespace tessarin
