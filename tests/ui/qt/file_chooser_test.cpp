// The open dialog: Qt may hand it to the desktop's own chooser (a portal or
// the GTK platform theme), and its own dialog is the fallback, with the same
// filter either way.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <fstream>

#include "file_filter.h"
#include "media_fixture.h"
#include "prompts_qt.h"
#include "utf16.h"

namespace tessarin {
namespace {

TEST(FileChooser, WithoutADesktopChooserQtsOwnDialogOpensWithTheFilter) {
    const std::string folder = testing::make_temp_folder("chooser");
    const std::string film = folder + "/FILM.MKV";
    std::ofstream(film) << "x";

    QWidget owner;
    QtPrompts prompts(&owner);
    bool found = false;
    bool native_allowed = false;
    QStringList filters;
    QTimer::singleShot(0, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (dialog == nullptr || !dialog->isVisible())
                continue;
            found = true;
            native_allowed = !dialog->testOption(QFileDialog::DontUseNativeDialog);
            filters = dialog->nameFilters();
            dialog->selectFile(QString::fromStdString(film));
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        }
    });
    const auto chosen = prompts.fileDialog(FileDialogKind::Open, kInputFilter);
    ASSERT_TRUE(found) << "no dialog of Qt's own appeared";
    EXPECT_TRUE(native_allowed) << "the desktop's chooser would never be asked";
    ASSERT_EQ(filters.size(), 1);
    EXPECT_TRUE(filters[0].contains(QStringLiteral("*.mkv")));
    EXPECT_TRUE(filters[0].contains(QStringLiteral("*.MKV")));
    EXPECT_EQ(chosen, std::optional<std::u16string>(utf16_from_utf8(film)));
}

}  // namespace
}  // namespace tessarin
