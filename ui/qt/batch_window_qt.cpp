// Qt front end: the list window's widgets, its questions and its reports to the desktop.
#include "batch_window_qt.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "controls_qt.h"
#include "desktop_bus_qt.h"
#include "resource_ids.h"
#include "show_in_folder.h"
#include "window_choices.h"

namespace tessarin {
namespace {

// The launcher is told at most this often while the list moves.
constexpr int kLauncherIntervalMs = 250;
// Rows shown within this time share one fitting of the columns.
constexpr int kFitColumnsDelayMs = 100;

// Each choice's text, and its tip where the list gives one.
void add_choices(QComboBox* combo, const std::vector<ChoiceItem>& items, bool tips) {
    // The tip goes to index count() - 1, the item just added, so it also fits a combo that already
    // held items.
    for (const ChoiceItem& item : items) {
        combo->addItem(to_qstring(item.text));
        if (tips && !item.tip.empty()) {
            combo->setItemData(combo->count() - 1, to_qstring(item.tip), Qt::ToolTipRole);
        }
    }
}

}  // namespace

// Builds the widgets first and the list logic last, because the logic takes this window as its
// view and the choices it reports are then put into the combos. The queue's callback only posts an
// event to this object, so runPending() runs later from the event loop and not inside the call
// that woke it.
BatchWindowQt::BatchWindowQt(Asker asker)
    : QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      m_asker(std::move(asker)),
      m_queue([this] {
          // Safe from any thread: the call is queued to the window's.
          QMetaObject::invokeMethod(
              this, [this] { m_queue.runPending(); }, Qt::QueuedConnection);
      }) {
    setWindowTitle(QStringLiteral("Tessarin"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/48.png")));

    m_table = new QTableWidget(0, kRowColumnCount, this);
    QStringList titles;
    for (const std::u16string_view title : kRowColumnTitles) {
        titles.append(to_qstring(title));
    }
    m_table->setHorizontalHeaderLabels(titles);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->setVisible(false);
    // Columns are fitted to their texts now and then, not at each change:
    // fitting at each change measures every row, which a list of a thousand
    // files cannot afford.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_fitColumns = new QTimer(this);
    m_fitColumns->setSingleShot(true);
    m_fitColumns->setInterval(kFitColumnsDelayMs);
    // Only the columns before kStatusColumn are fitted; the last section stretches over whatever
    // width is left.
    connect(m_fitColumns, &QTimer::timeout, this, [this] {
        for (int column = 0; column < kStatusColumn; ++column) {
            m_table->resizeColumnToContents(column);
        }
    });

    // The codec's note is shown below the choices, and not as its tip too.
    m_codec = new QComboBox(this);
    add_choices(m_codec, list_codec_choices(), false);
    m_sound = new QComboBox(this);
    add_choices(m_sound, sound_choices(), true);
    m_filesAtOnce = new QComboBox(this);
    add_choices(m_filesAtOnce, files_at_once_choices(), true);
    m_filesAtOnce->setToolTip(QStringLiteral("How many files convert at the same time"));
    m_subfolders = new QCheckBox(QStringLiteral("&Include subfolders"), this);
    m_keepOriginal = new QCheckBox(QStringLiteral("&Keep the original too"), this);
    m_note = new QLabel(this);
    m_note->setWordWrap(true);
    m_note->setTextFormat(Qt::PlainText);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_count = new QLabel(this);
    // Room for the longest count, so the bar does not jump as it changes.
    m_count->setMinimumWidth(
        m_count->fontMetrics().horizontalAdvance(QStringLiteral("000 of 000, 00:00:00 remaining")));
    m_convert = new QPushButton(QStringLiteral("&Convert"), this);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_convert->setDefault(true);

    auto* choices = new QHBoxLayout;
    choices->addWidget(new QLabel(QStringLiteral("Audio codec:"), this));
    choices->addWidget(m_codec);
    choices->addSpacing(16);
    auto* soundLabel = new QLabel(QStringLiteral("&Sound:"), this);
    // A label takes no focus itself, so its Alt shortcut works only through the buddy, which gets
    // the focus instead.
    soundLabel->setBuddy(m_sound);
    choices->addWidget(soundLabel);
    choices->addWidget(m_sound);
    choices->addSpacing(16);
    auto* filesAtOnceLabel = new QLabel(QStringLiteral("Files at &once:"), this);
    filesAtOnceLabel->setBuddy(m_filesAtOnce);
    choices->addWidget(filesAtOnceLabel);
    choices->addWidget(m_filesAtOnce);
    choices->addSpacing(16);
    choices->addWidget(m_subfolders);
    choices->addWidget(m_keepOriginal);
    choices->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_bar, 1);
    bottom->addWidget(m_count);
    bottom->addWidget(m_convert);
    bottom->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(m_note);
    layout->addWidget(m_table, 1);
    layout->addLayout(bottom);
    resize(900, 420);

    m_list = std::make_unique<BatchList>(*this, m_queue, m_settings);
    // The initial choices are set before the signals are connected. activated is also sent only
    // for the user's own picks, so setting an index from code does not come back as a choice.
    m_codec->setCurrentIndex(m_list->codecChoice());
    m_sound->setCurrentIndex(m_list->soundChoice());
    m_filesAtOnce->setCurrentIndex(m_list->filesAtOnceChoice());
    m_list->setEventObserver(
        [this](ListEvent event, double progress) { reportToDesktop(event, progress); });
    connect(m_codec, &QComboBox::activated, this,
            [this](int index) { m_list->OnCodecChosen(index); });
    connect(m_sound, &QComboBox::activated, this,
            [this](int index) { m_list->OnSoundChosen(index); });
    connect(m_filesAtOnce, &QComboBox::activated, this,
            [this](int index) { m_list->OnFilesAtOnceChosen(index); });
    connect(m_subfolders, &QCheckBox::toggled, this,
            [this](bool checked) { m_list->OnSubfoldersChanged(checked); });
    connect(m_keepOriginal, &QCheckBox::toggled, this,
            [this](bool checked) { m_list->OnKeepOriginalChanged(checked); });
    connect(m_convert, &QPushButton::clicked, this, [this] { m_list->OnConvert(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_list->OnCancel(); });
    // itemChanged is sent for changes made by code as well as by a click. m_showing filters out
    // those made in showRow(), which would otherwise return to the logic as the user's ticks, and
    // the column test leaves just the cells with a check box.
    connect(m_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_showing && item->column() == kNameColumn) {
            m_list->OnRowChecked(item->row(), item->checkState() == Qt::Checked);
        }
    });
}

// After run() this is a second OnWindowEnded() call; after open() alone it is the first. m_list is
// the last member declared and so the first destroyed, while the queue and settings it was given
// still exist. The child widgets go later still, with the base class.
BatchWindowQt::~BatchWindowQt() {
    m_list->OnWindowEnded();
}

// Must be called on the window's thread, as the queue is bound to the calling thread. The binding
// comes before OnInitDialog(), so the list starts with a queue that already has its thread.
void BatchWindowQt::open(const std::vector<std::u16string>& paths) {
    m_queue.bindToCurrentThread();
    m_list->OnInitDialog(paths, m_subfolders->isChecked());
}

// exec() blocks until endDialog() calls done(). The list is told of the end here and not just in
// the destructor, because this object may live on after run() returns.
int BatchWindowQt::run(const std::vector<std::u16string>& paths) {
    open(paths);
    const int result = exec();
    m_list->OnWindowEnded();
    return result;
}

void BatchWindowQt::setTitle(std::u16string_view title) {
    setWindowTitle(to_qstring(title));
}

// New rows have no items yet; showRow() creates them when each row is first shown.
void BatchWindowQt::setRowCount(int count) {
    m_showing = true;
    m_table->setRowCount(count);
    m_showing = false;
}

// Writes only what differs, since each write to an item sends itemChanged and repaints the cell.
// m_showing stays set until the last write, so all of these signals are ignored by the handler
// connected in the constructor.
void BatchWindowQt::showRow(int index, const BatchRow& row) {
    m_showing = true;
    const RowCells cells = row_cells(row);
    for (int column = 0; column < kRowColumnCount; ++column) {
        QTableWidgetItem* item = m_table->item(index, column);
        if (item == nullptr) {
            item = new QTableWidgetItem;
            m_table->setItem(index, column, item);
        }
        const QString text = to_qstring(cells.text[static_cast<std::size_t>(column)]);
        if (item->text() == text) {
            continue;
        }
        item->setText(text);
        item->setToolTip(to_qstring(cells.tip[static_cast<std::size_t>(column)]));
        // The timer is not restarted while it runs, so a steady stream of changes still gets a
        // fitting every 100 ms instead of putting it off again and again. Status texts change no
        // fitted column and do not start it.
        if (column != kStatusColumn && !m_fitColumns->isActive()) {
            m_fitColumns->start();
        }
    }
    QTableWidgetItem* name = m_table->item(index, kNameColumn);
    // Only the checkable bit is altered; the item's other flags are kept. They are compared first
    // because setFlags() reports a change even when the flags are the same.
    const Qt::ItemFlags flags = cells.checkable ? (name->flags() | Qt::ItemIsUserCheckable)
                                                : (name->flags() & ~Qt::ItemIsUserCheckable);
    if (flags != name->flags()) {
        name->setFlags(flags);
    }
    // A new item holds no check state, yet checkState() reads as Unchecked. The null test below is
    // what gives an unchecked row its box: comparing the states alone would find them equal and
    // draw none.
    const Qt::CheckState checked = cells.checked ? Qt::Checked : Qt::Unchecked;
    // A check state is data too: set anew, it is shown anew.
    if (name->data(Qt::CheckStateRole).isNull() || name->checkState() != checked) {
        name->setCheckState(checked);
    }
    m_showing = false;
}

void BatchWindowQt::setNote(std::u16string_view note) {
    m_note->setText(to_qstring(note));
}

void BatchWindowQt::setOverall(int position, std::u16string_view count) {
    m_bar->setValue(position);
    m_count->setText(to_qstring(count));
}

// Locks the choices during a run. Convert has its own switch in setConvertEnabled(), and Cancel is
// left enabled so that a run can be stopped.
void BatchWindowQt::setRunning(bool running) {
    m_codec->setEnabled(!running);
    m_sound->setEnabled(!running);
    m_filesAtOnce->setEnabled(!running);
    m_subfolders->setEnabled(!running);
    m_keepOriginal->setEnabled(!running);
}

void BatchWindowQt::setConvertEnabled(bool enabled) {
    m_convert->setEnabled(enabled);
}

int BatchWindowQt::selectedRow() const {
    // A selected row yields one item per filled cell, all with the same row number as only one row
    // can be selected, so the first is enough. -1 means no selection.
    const QList<QTableWidgetItem*> selected = m_table->selectedItems();
    return selected.isEmpty() ? -1 : selected.first()->row();
}

// Returns the index of the button pressed. The last button is the way out: as the only one with
// RejectRole it also answers Escape and the box's close button. With three buttons, Escape gives
// 2. buttons must not be empty, because front() is taken for the default.
int BatchWindowQt::ask(std::u16string_view text, const std::vector<std::u16string>& buttons) {
    if (m_asker) {
        return m_asker(text, buttons);
    }
    QMessageBox box(QMessageBox::Question, windowTitle(), to_qstring(text), QMessageBox::NoButton,
                    this);
    std::vector<QAbstractButton*> added;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const bool last = i + 1 == buttons.size();
        added.push_back(box.addButton(to_qstring(buttons[i]),
                                      last ? QMessageBox::RejectRole : QMessageBox::AcceptRole));
    }
    box.setDefaultButton(static_cast<QPushButton*>(added.front()));
    box.exec();
    for (std::size_t i = 0; i < added.size(); ++i) {
        if (box.clickedButton() == added[i]) {
            return static_cast<int>(i);
        }
    }
    // Reached when the clicked button matches none of those added; it counts as the last one, the
    // way out.
    return static_cast<int>(buttons.size()) - 1;
}

void BatchWindowQt::showInFolder(std::u16string_view path) {
    ShowInFolder(path);
}

void BatchWindowQt::endDialog(int result) {
    // done() makes exec() return result. It does not pass through reject(), so OnClose() is not
    // called a second time.
    done(result);
}

void BatchWindowQt::closeEvent(QCloseEvent* event) {
    // The window never closes by itself: the event is refused and the logic decides, closing it
    // through endDialog() when it agrees.
    event->ignore();
    m_list->OnClose();
}

void BatchWindowQt::reject() {
    // QDialog calls this for Escape, and its own version would close the window at once. Escape
    // thus takes the same path as the close button.
    m_list->OnClose();
}

// One launcher bar and one notification for the whole list, not one per file.
void BatchWindowQt::reportToDesktop(ListEvent event, double progress) {
    switch (event) {
        case ListEvent::Started:
            m_sinceLauncherUpdate.start();
            send_launcher_progress(0, true);
            break;
        case ListEvent::Progress:
            // An update arriving 240 ms after the last one sent is dropped, not delayed; one at
            // 250 ms goes out and restarts the clock. A dropped last value does no harm, since
            // Finished hides the bar without the interval test.
            if (m_sinceLauncherUpdate.elapsed() >= kLauncherIntervalMs) {
                m_sinceLauncherUpdate.start();
                send_launcher_progress(progress, true);
            }
            break;
        case ListEvent::Finished:
            send_launcher_progress(1.0, false);
            // No active window means the user is in another program; otherwise the list itself
            // shows the result.
            if (QApplication::activeWindow() == nullptr) {
                send_desktop_notification(QStringLiteral("Tessarin: the list is done"),
                                          to_qstring(m_list->summary().text()));
            }
            break;
    }
}

}  // namespace tessarin
