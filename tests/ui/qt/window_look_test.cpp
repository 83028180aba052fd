// The real window as a user sees it: run under Xvfb, it is shown, captured
// and kept as an artifact; on the offscreen platform the checks still hold.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include "dialog_units_qt.h"
#include "main_window_qt.h"
#include "resource_ids.h"
#include "scripted_prompts.h"

namespace tessarin {
namespace {

// Puts the main window on whatever platform the test runs on and measures the laid-out widgets
// against the font actually in use. Control passes from OnInitDialog, which comes before show,
// through a short wait for exposure to the checks of size, text width and overlap. The same window
// is then drawn into an image that is kept in the current directory.
TEST(WindowLook, ShowsEveryControlUnclippedAtTheDefaultFont) {
    testing::ScriptedPrompts prompts;
    MainWindowQt window(&prompts);
    window.queue().bindToCurrentThread();
    window.logic().OnInitDialog();
    window.show();
    // The window has no native handle until it is shown, so show() comes first. The round limit
    // lets a platform that never exposes the window go on to the checks instead of hanging.
    for (int i = 0; i < 50 && !window.windowHandle()->isExposed(); ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tessarin"));
    EXPECT_FALSE(window.windowIcon().isNull());

    // Dialog units follow the font, so the window is 509 x 153 of them.
    const QFontMetrics metrics(window.font());
    // Multiplying before dividing keeps the fraction: a base unit of 7 gives 509 * 7 / 4 = 890,
    // while 7 / 4 taken first would give 509.
    EXPECT_EQ(window.width(), 509 * dialog_base_unit_x(metrics) / 4);
    EXPECT_EQ(window.height(), 153 * metrics.height() / 8);

    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->isHidden() || label->text().isEmpty())
            continue;
        // The text is measured as a single line.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
            << label->text().toStdString();
        EXPECT_TRUE(window.rect().contains(label->geometry())) << label->text().toStdString();
    }
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()) + 8, button->width())
            << button->text().toStdString();
        EXPECT_TRUE(window.rect().contains(button->geometry())) << button->text().toStdString();
    }
    for (int id : {IDC_INPUT_VIDEO, IDC_OUTPUT_VIDEO, IDC_AUDIO_CODEC, IDC_TRANSCODE}) {
        EXPECT_TRUE(window.widget(id)->isVisible()) << id;
    }

    // Only direct children are compared, since the inner parts of a control naturally lie over it.
    // Touching edges do not count as an overlap.
    const auto children = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (int i = 0; i < children.size(); ++i) {
        for (int j = i + 1; j < children.size(); ++j) {
            if (children[i]->isHidden() || children[j]->isHidden())
                continue;
            EXPECT_FALSE(children[i]->geometry().intersects(children[j]->geometry()))
                << children[i]->metaObject()->className() << " and "
                << children[j]->metaObject()->className();
        }
    }

    // The image is counted in device pixels: at a ratio of 2 it is twice as wide and high as the
    // window, hence the division.
    const QPixmap shot = window.grab();
    EXPECT_EQ(shot.size() / shot.devicePixelRatio(), window.size());
    // The platform's name in the file name keeps an Xvfb run and an offscreen run from overwriting
    // each other's picture.
    const QString artifact = QDir::current().filePath(
        QStringLiteral("main-window-%1.png").arg(QApplication::platformName()));
    EXPECT_TRUE(shot.save(artifact)) << artifact.toStdString();
    if (QApplication::platformName() == QStringLiteral("xcb")) {
        // What the X server shows, frame included.
        const QPixmap screen = window.screen()->grabWindow(0);
        screen.save(QDir::current().filePath(QStringLiteral("screen-xcb.png")));
    }
    window.hide();
}

}  // namespace
}  // namespace tessarin
