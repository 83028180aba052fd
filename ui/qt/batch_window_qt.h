// Qt front end: the list window for many movies, supplying the list's seam on Qt.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "batch_list.h"
#include "settings_qt.h"
#include "window_queue.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;

namespace tessarin {

// A QDialog with the table, the codec choice, "Files at once", "Include
// subfolders", the overall bar with its "n of m", Convert and Cancel.
class BatchWindowQt : public QDialog, public BatchListView {
public:
    // Answers ask() instead of a message box; for tests.
    using Asker = std::function<int(std::u16string_view, const std::vector<std::u16string>&)>;

    explicit BatchWindowQt(Asker asker = {});
    ~BatchWindowQt() override;

    // Shows the list of paths (files and folders) modally; returns once it
    // has closed and no thread of the list can reach it any more.
    int run(const std::vector<std::u16string>& paths);
    // Fills the list without running it modally; for tests.
    void open(const std::vector<std::u16string>& paths);

    BatchList& logic() { return *m_list; }
    WindowQueue& queue() { return m_queue; }
    QTableWidget* table() const { return m_table; }
    QComboBox* codecCombo() const { return m_codec; }
    QComboBox* filesAtOnceCombo() const { return m_filesAtOnce; }
    QComboBox* soundCombo() const { return m_sound; }
    QCheckBox* subfoldersBox() const { return m_subfolders; }
    QCheckBox* keepOriginalBox() const { return m_keepOriginal; }
    QPushButton* convertButton() const { return m_convert; }
    QPushButton* cancelButton() const { return m_cancel; }
    QProgressBar* overallBar() const { return m_bar; }
    QLabel* countLabel() const { return m_count; }
    QLabel* noteLabel() const { return m_note; }

    void setTitle(std::u16string_view title) override;
    void setRowCount(int count) override;
    void showRow(int index, const BatchRow& row) override;
    void setNote(std::u16string_view note) override;
    void setOverall(int position, std::u16string_view count) override;
    void setRunning(bool running) override;
    void setConvertEnabled(bool enabled) override;
    int selectedRow() const override;
    int ask(std::u16string_view text, const std::vector<std::u16string>& buttons) override;
    void showInFolder(std::u16string_view path) override;
    void endDialog(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void reportToDesktop(ListEvent event, double progress);

    Asker m_asker;
    WindowQueue m_queue;
    QTableWidget* m_table = nullptr;
    QComboBox* m_codec = nullptr;
    QComboBox* m_sound = nullptr;
    QComboBox* m_filesAtOnce = nullptr;
    QCheckBox* m_subfolders = nullptr;
    QCheckBox* m_keepOriginal = nullptr;
    QLabel* m_note = nullptr;
    QProgressBar* m_bar = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_convert = nullptr;
    QPushButton* m_cancel = nullptr;
    QTimer* m_fitColumns = nullptr;
    bool m_showing = false;  // rows being shown: their check boxes are not the user's
    QElapsedTimer m_sinceLauncherUpdate;
    QtSettingsStore m_settings;
    std::unique_ptr<BatchList> m_list;
};

}  // namespace tessarin
