/*
 * Drives the icon picker and the gallery it opens with real mouse and key events. Each test starts
 * from a shown picker set to "sparkles"; open() clicks it and hands back the gallery, and the
 * outcome is read from the picker's selection, the number of selectionChanged signals and whether
 * the picker still has a gallery. The spy lives as long as the fixture, so its count adds up over
 * all the picks of one test. Widgets are found by object name, a symbol's cell being named after
 * the symbol.
 */
#include "app/settings/IconCatalog.h"
#include "app/settings/IconPicker.h"
#include "app/settings/IconGallery.h"
#include "kit/system/SymbolRegistry.h"
#include "tests/support/Requirement.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace lexora;

namespace {

class IconPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests depend on the installed symbols, so their directory is required before the
        // picker is set up.
        LEXORA_REQUIRE(!orvane::SymbolRegistry::iconsDirectory().empty(), "bootstrap-icons is not installed");
        picker.setSelection("sparkles");
        picker.show();
    }

    IconGallery* open()
    {
        QTest::mouseClick(&picker, Qt::LeftButton);
        return picker.gallery();
    }
    // Takes every tool button below the gallery as a cell, so the comparisons hold only while the
    // gallery has no other tool buttons.
    static QStringList cells(IconGallery* gallery)
    {
        QStringList names;
        for (auto* button : gallery->findChildren<QToolButton*>())
            names << button->objectName();
        return names;
    }

    IconPicker picker;
    // Declared after the picker it listens to. It is already listening when SetUp() calls
    // setSelection(), so the counts below also require that setting the selection from code emits
    // nothing.
    QSignalSpy chosen{&picker, &IconPicker::selectionChanged};
};

} // namespace

TEST_F(IconPickerTest, PickingACellWritesTheNameAndCloses)
{
    IconGallery* gallery = open();
    ASSERT_TRUE(gallery);
    QStringList offered;
    for (const auto& group : IconCatalog::filtered(""))
        for (const auto& icon : group.icons)
            offered << QString::fromUtf8(icon.name.data(), qsizetype(icon.name.size()));
    QStringList shown = cells(gallery);
    // Sorting both lists leaves the order out of the comparison but keeps duplicates: a name
    // offered twice needs two cells.
    offered.sort();
    shown.sort();
    EXPECT_EQ(shown, offered);
    auto* globe = gallery->findChild<QToolButton*>("globe");
    ASSERT_TRUE(globe);
    QTest::mouseClick(globe, Qt::LeftButton);
    // Lets work queued by the click finish before the gallery is expected to be gone.
    QApplication::processEvents();
    EXPECT_EQ(picker.selection(), "globe");
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_FALSE(picker.gallery());

    gallery = open();
    ASSERT_TRUE(gallery);
    EXPECT_TRUE(gallery->findChild<QLineEdit*>("iconSearch")->text().isEmpty())
        << "a fresh gallery each time";
    QTest::mouseClick(gallery->findChild<QToolButton*>("globe"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(chosen.count(), 1) << "the same icon again is no change";
    EXPECT_FALSE(picker.gallery());
}

TEST_F(IconPickerTest, SearchShowsMatchesOrSaysNothingFound)
{
    IconGallery* gallery = open();
    ASSERT_TRUE(gallery);
    auto* search = gallery->findChild<QLineEdit*>("iconSearch");
    search->setText("письмо"); // as typed: each change filters anew
    // The Russian query finds a symbol whose name is English, so more than the symbol's name is
    // searched.
    EXPECT_EQ(cells(gallery), QStringList{"envelope"});
    EXPECT_FALSE(gallery->findChild<QLabel*>("nothingFound"));

    search->setText("Разное");
    EXPECT_TRUE(cells(gallery).isEmpty());
    EXPECT_TRUE(gallery->findChild<QLabel*>("nothingFound"));
}

TEST_F(IconPickerTest, ATypedNameIsTakenOnlyWhenItIsASymbol)
{
    IconGallery* gallery = open();
    ASSERT_TRUE(gallery);
    auto* name = gallery->findChild<QLineEdit*>("iconName");
    auto* apply = gallery->findChild<QPushButton*>("iconApply");
    // "alarm " differs from the accepted "alarm" below only by its trailing space: the name is not
    // trimmed. Return must be refused as well as the button, since it is a second way to apply.
    for (const char* refused : {"alarm ", "../svg/alarm", "no.such.symbol"}) {
        name->setText(refused);
        EXPECT_FALSE(apply->isEnabled()) << refused;
        QTest::keyClick(name, Qt::Key_Return);
        EXPECT_EQ(chosen.count(), 0) << refused;
    }
    // The refusals must leave the gallery open; the field and button found above are used again.
    ASSERT_TRUE(picker.gallery());
    name->setText("alarm");
    EXPECT_TRUE(apply->isEnabled());
    QTest::keyClick(name, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(picker.selection(), "alarm");
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_FALSE(picker.gallery());
}

TEST_F(IconPickerTest, TheHelpTextSaysWhatTheButtonDoesNotTheSymbolsName)
{
    EXPECT_EQ(picker.toolTip().toStdString(), IconPicker::kHelp);
    picker.setSelection("star.fill");
    EXPECT_EQ(picker.toolTip().toStdString(), IconPicker::kHelp);
}
