#include "app/Snapshots.h"

#include "tests/support/TempDir.h"

#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

using lexora::Snapshots;

TEST(Snapshots, AFileThatCannotBeWrittenIsReported)
{
    test::TempDir folder;
    QLabel window("Настройки");
    window.resize(300, 200);
    const std::vector<std::pair<std::filesystem::path, bool>> cases = {
        {folder / "settings-general.png", true}, {folder / "missing" / "settings-panel.png", false},
        {folder.path(), false}, // a folder where the file should be
    };
    for (const auto& [file, written] : cases) {
        EXPECT_EQ(Snapshots::capture(window, file), written) << file;
        if (!written)
            continue;
        EXPECT_EQ(QImage(QString::fromStdString(file.string())).size(),
            QSize(300, 200) * window.devicePixelRatio());
    }
}
