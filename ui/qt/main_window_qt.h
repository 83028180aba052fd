// Qt front end: the main window, supplying the window seam on Qt.
#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

#include "given_file_qt.h"
#include "prompts_qt.h"
#include "settings_qt.h"
#include "tessarin_dlg.h"
#include "window_queue.h"
#include "window_seam.h"

class QMenu;

namespace tessarin {

// The main window on Qt: builds the controls of the dialog template, routes
// Qt's events to the window logic and serves its message queue.
class MainWindowQt : public QDialog, public DialogFrame {
public:
    // prompts: nullptr for Qt's own boxes and dialogs.
    explicit MainWindowQt(Prompts* prompts = nullptr);
    ~MainWindowQt() override;

    // Runs the window modally; returns once it has closed and no job thread
    // can reach it any more.
    int DoModal();

    Control* control(int id) override;
    void endDialog(int result) override;
    void openList(const std::vector<std::u16string>& paths) override;

    CTessarinDlg& logic() { return *m_dlg; }
    Prompts& prompts() { return *m_prompts; }
    WindowQueue& queue() { return m_queue; }
    QWidget* widget(int id) const;
    // What a dropped or chosen list opens; by default the list window, modally.
    void setListOpener(std::function<void(const QStringList&)> opener) {
        m_openList = std::move(opener);
    }
    // The menu that stands in for the system menu.
    QMenu* createSystemMenu(QWidget* parent);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void reject() override;
    // Names dropped anywhere on the window go to the window logic.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildControls();
    void closeWakeFd();

    std::unique_ptr<QtPrompts> m_ownPrompts;
    Prompts* m_prompts;
    std::map<int, QWidget*> m_widgets;
    std::map<int, std::unique_ptr<Control>> m_controls;
    int m_wakeFd = -1;
    WindowQueue m_queue;
    QtSettingsStore m_settings;
    QtPathQuestions m_paths;
    std::unique_ptr<CTessarinDlg> m_dlg;
    bool m_ended = false;
    std::function<void(const QStringList&)> m_openList;
};

}  // namespace tessarin
