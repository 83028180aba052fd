// Qt window tests: the real main window offscreen, its questions answered by a script.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <functional>
#include <vector>

#include "controls_qt.h"
#include "main_window_qt.h"
#include "scripted_prompts.h"
#include "settings_qt.h"

namespace tessarin::testing {

// A real main window on the offscreen platform whose questions a script answers.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The window starts with the kept sound: each test with Standard.
        QtSettingsStore store;
        Settings(store).setSound(Sound::Standard);
        m_window.queue().bindToCurrentThread();
        m_window.logic().setMessageObserver([this](unsigned message) { onMessage(message); });
        m_window.logic().OnInitDialog();
    }

    virtual void onMessage(unsigned message) { messages.push_back(message); }

    std::u16string text(int id) { return m_window.control(id)->text(); }
    bool enabled(int id) { return m_window.control(id)->isEnabled(); }
    bool visible(int id) { return m_window.control(id)->isVisible(); }
    QComboBox* combo() { return static_cast<QComboBox*>(m_window.widget(IDC_AUDIO_CODEC)); }
    CTessarinDlg& dlg() { return m_window.logic(); }

    void chooseInput(const std::u16string& path) {
        prompts.files.push_back(path);
        dlg().OnBrowseInput();
    }
    void chooseOutput(const std::u16string& path) {
        prompts.files.push_back(path);
        dlg().OnBrowseOutput();
    }

    // Serves the window's events until done() holds; fails after a long wait.
    void pumpUntil(const std::function<bool()>& done, int timeout_ms = 180000) {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            if (timer.elapsed() > timeout_ms) {
                FAIL() << "the window never got there";
            }
        }
    }

    bool finished() const { return !messages.empty() && messages.back() == WM_JOB_FINISHED; }

    ScriptedPrompts prompts;
    std::vector<unsigned> messages;
    MainWindowQt m_window{&prompts};
};

}  // namespace tessarin::testing
