/*
 * Checks the colours, fonts and focus marks of the settings controls against fixed light and dark
 * palettes. Tests that follow the system theme set the palette on the whole application and
 * restore it at the end, since other tests share it. Button states are read from the button's own
 * colour and opacity getters, while focus is judged by how many pixels change.
 */
#include "kit/settings_ui/SettingsStyle.h"

#include "kit/settings_ui/PillButton.h"
#include "kit/settings_ui/SettingRow.h"
#include "kit/settings_ui/SettingsCard.h"
#include "kit/settings_ui/SettingsField.h"
#include "tests/kit/settings_ui/SettingsUiFixture.h"
#include "tests/support/FocusLook.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace style = orvane::SettingsStyle;

// The system's light or dark appearance reaches the program as the application palette.
TEST(SettingsStyle, DarkPaletteChangesCardAndTextColours)
{
    QPalette original = QApplication::palette();
    QApplication::setPalette(test::lightPalette());
    QWidget window;
    auto* box = new QVBoxLayout(&window);
    auto* card = new orvane::SettingsCard(QStringLiteral("Карточка"));
    auto* row = new orvane::SettingRow(QStringLiteral("Строка"), QStringLiteral("Пояснение"));
    card->addRow(row);
    box->addWidget(card);
    style::applyTo(&window);
    window.show();

    // Samples the card fill, title, subtitle and page background under the palette now in force.
    // Events are processed first so that the palette change reaches the widgets, and the labels
    // are polished so that their palettes are final before being read.
    auto colours = [&] {
        QApplication::processEvents();
        row->titleLabel()->ensurePolished();
        row->subtitleLabel()->ensurePolished();
        return std::tuple{style::cardFill(card->rows()->palette()),
            row->titleLabel()->palette().color(QPalette::WindowText),
            row->subtitleLabel()->palette().color(QPalette::WindowText),
            style::pageBackground(window.palette())};
    };
    auto light = colours();
    EXPECT_LT(std::get<1>(light).lightnessF(), 0.5) << "dark text on light ground";

    QApplication::setPalette(test::darkPalette());
    auto dark = colours();
    // Both samples are already copies, so the application palette can be restored before the
    // checks.
    QApplication::setPalette(original);
    EXPECT_NE(std::get<0>(dark), std::get<0>(light));
    EXPECT_GT(std::get<1>(dark).lightnessF(), 0.5) << "light text on dark ground";
    EXPECT_NE(std::get<2>(dark), std::get<2>(light));
    EXPECT_LT(std::get<3>(dark).lightnessF(), 0.5);
    // The dark card fill is the dark palette's text colour at 4% opacity, a faint light veil over
    // the page.
    EXPECT_EQ(std::get<0>(dark), style::withAlpha(QColor(0xF2, 0xF2, 0xF7), 0.04));
}

TEST(SettingsStyle, FontsArePixelSized)
{
    // The size is given in pixels, so pixelSize() returns it; for a font set in points it would be
    // -1.
    EXPECT_EQ(style::font(13).pixelSize(), 13);
    EXPECT_EQ(style::font(11, QFont::DemiBold).weight(), QFont::DemiBold);
}

TEST(PillButton, DrawsItsStateAndRole)
{
    QPalette palette = test::lightPalette();
    QColor accent = palette.color(QPalette::Highlight);
    struct Case {
        const char* name;
        bool prominent;
        bool destructive;
        bool enabled;
        bool pressed;
        QColor text;
        QColor fill;
        double opacity;
    };
    // Disabled wins over pressed, so the opacity is 0.4 and not 0.7 when both hold. Prominent wins
    // over destructive: the text stays white on the accent. A plain destructive button changes
    // only its text to red and keeps the ordinary fill.
    const Case cases[] = {
        {"plain", false, false, true, false, style::primary(palette), style::fieldFill(palette), 1.0},
        {"pressed", false, false, true, true, style::primary(palette), style::fieldFill(palette), 0.7},
        {"disabled", false, false, false, false, style::primary(palette), style::fieldFill(palette), 0.4},
        {"disabled while pressed", false, false, false, true, style::primary(palette),
            style::fieldFill(palette), 0.4},
        {"prominent destructive", true, true, true, false, Qt::white, accent, 1.0},
        {"plain destructive", false, true, true, false, style::red(palette), style::fieldFill(palette), 1.0},
    };
    for (const Case& c : cases) {
        orvane::PillButton button(QStringLiteral("Удалить"), c.prominent);
        button.setPalette(palette);
        button.setDestructive(c.destructive);
        // Qt releases a held button when it becomes disabled, so setDown has to come after
        // setEnabled for the disabled-while-pressed case to exist.
        button.setEnabled(c.enabled);
        button.setDown(c.pressed);
        EXPECT_EQ(button.textColor(), c.text) << c.name;
        EXPECT_EQ(button.fillColor(), c.fill) << c.name;
        EXPECT_DOUBLE_EQ(button.drawnOpacity(), c.opacity) << c.name;
        EXPECT_EQ(button.height(), 26) << c.name;
    }
}

// The keyboard's focus shows on every kind of control, in light and dark themes: on an accent
// button a ring of the accent would vanish into its fill, and a field shows more than its caret.
TEST(SettingsStyle, FocusShowsOnEveryKindOfControl)
{
    const QPalette original = QApplication::palette();
    const std::pair<const char*, QPalette> themes[] = {{"light", test::lightPalette()}, {"dark", test::darkPalette()}};
    // Each theme gets a new window, built after the palette is set, so no control carries colours
    // over from the previous theme.
    for (const auto& [theme, palette] : themes) {
        QApplication::setPalette(palette);
        QWidget window;
        auto* box = new QVBoxLayout(&window);
        auto* prominent = new orvane::PillButton(QStringLiteral("Сохранить ключ"), true);
        auto* plain = new orvane::PillButton(QStringLiteral("Вернуть по умолчанию"));
        auto* field = orvane::settingsField(new QLineEdit);
        box->addWidget(prominent);
        box->addWidget(plain);
        box->addWidget(field);
        style::applyTo(&window);
        window.show();
        // A widget takes keyboard focus only in the active window, so activation has to succeed
        // before any control is measured.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        const std::pair<const char*, QWidget*> controls[]
            = {{"an accent button", prominent}, {"a plain button", plain}, {"a field", field}};
        // The prominent button has the accent fill, the plain one the ordinary fill, and the field
        // is a line edit, so each presents the focus mark with a different background to stand out
        // from.
        for (const auto& [name, control] : controls) {
            SCOPED_TRACE(std::string(theme) + ", " + name);
            // The look reports both the pixels that change with focus and the number required, and
            // a failure prints the two.
            const test::FocusLook look = test::focusLook(control);
            EXPECT_TRUE(look.isVisible()) << look.changedPixels << " pixels change, " << look.neededPixels
                                          << " needed";
        }
    }
    QApplication::setPalette(original);
}
