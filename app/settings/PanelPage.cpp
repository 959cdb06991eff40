#include "app/settings/PanelPage.h"

#include "app/hotkeys/HotkeyField.h"
#include "app/settings/PageSlot.h"
#include "app/settings/PanelPositionPreview.h"
#include "app/stores/SettingsStore.h"
#include "kit/settings_ui/ChoiceTiles.h"
#include "kit/settings_ui/MenuPicker.h"
#include "kit/settings_ui/PillButton.h"
#include "kit/settings_ui/SettingRow.h"
#include "kit/settings_ui/SettingsCard.h"

#include <array>

namespace lexora {

namespace {

struct Tile {
    PanelPosition position;
    const char* title;
    const char* tooltip;
};

constexpr std::array<Tile, 4> kTiles{{
    {PanelPosition::selection, "У поля ввода", "Рядом с полем ввода"},
    {PanelPosition::mouse, "У мыши", "У курсора мыши"},
    {PanelPosition::center, "По центру", "По центру экрана"},
    {PanelPosition::remembered, "Запомненное место", "Всегда в запомненном месте"},
}};

QString fallbackTitle(PanelFallback fallback)
{
    switch (fallback) {
    case PanelFallback::remembered:
        return QStringLiteral("В запомненном месте");
    case PanelFallback::mouse:
        return QStringLiteral("У курсора мыши");
    case PanelFallback::center:
        return QStringLiteral("По центру экрана");
    }
    return {};
}

} // namespace

PanelPage::PanelPage(SettingsStore& settings, const HotkeyTools& hotkeys, QWidget* parent)
    : orvane::SettingsPage(parent)
    , settings_(settings)
    , place_(new PageSlot)
{
    auto* hotkeyCard = new orvane::SettingsCard;
    hotkeyCard->addRow(new orvane::SettingRow(QStringLiteral("Открыть панель"),
        QStringLiteral("Все клавиши — в разделе «Горячие клавиши»"), std::nullopt,
        hotkeys.field(HotkeyTarget::panel())));
    addWidget(hotkeyCard);

    place_->set(placeCard());
    addWidget(place_);
    // Everything below the hotkey follows the store, the spot the panel is dragged to included.
    auto rebuild = [this](const auto&) { place_->set(placeCard()); };
    subscriptions_.push_back(settings.panelPosition.subscribe(rebuild));
    subscriptions_.push_back(settings.panelFallback.subscribe(rebuild));
    subscriptions_.push_back(settings.panelSpot.subscribe(rebuild));
}

QWidget* PanelPage::placeCard()
{
    auto* card = new orvane::SettingsCard(QStringLiteral("Где открывать"),
        QStringLiteral("Панель перетаскивается за края строки поиска, значок 🔍 или нижнюю строку. Она "
                       "притягивается к центру экрана и к трём линиям по высоте (повыше, посередине, "
                       "пониже) — при этом видны тонкие направляющие."));
    card->setObjectName("panelPlace");

    std::vector<orvane::ChoiceTiles::Option> options;
    int selected = -1;
    for (size_t i = 0; i < kTiles.size(); ++i) {
        auto* preview = new PanelPositionPreview(kTiles[i].position);
        options.push_back({QString::fromUtf8(kTiles[i].title), preview});
        if (kTiles[i].position == settings_.panelPosition.get())
            selected = int(i);
    }
    auto* tiles = new orvane::ChoiceTiles(std::move(options), selected);
    tiles->setObjectName("panelPositionTiles");
    for (size_t i = 0; i < kTiles.size(); ++i)
        tiles->tile(int(i))->setToolTip(QString::fromUtf8(kTiles[i].tooltip));
    tiles->onSelect = [this](int index) { settings_.panelPosition.set(kTiles[size_t(index)].position); };
    card->addRow(tiles);

    if (settings_.panelPosition.get() == PanelPosition::selection) {
        auto* picker = orvane::menuPicker(settings_.panelFallback.get(),
            std::vector{PanelFallback::remembered, PanelFallback::mouse, PanelFallback::center},
            fallbackTitle, [this](PanelFallback fallback) { settings_.panelFallback.set(fallback); });
        picker->setObjectName("panelFallback");
        card->addRow(new orvane::SettingRow(QStringLiteral("Если курсор не в поле ввода"),
            QStringLiteral("Например, выделен текст на веб-странице или ничего не выбрано"), std::nullopt,
            picker));
    }

    auto* reset = new orvane::PillButton(QStringLiteral("Сбросить"));
    reset->setObjectName("panelResetSpot");
    reset->setEnabled(!(settings_.panelSpot.get() == PanelSpot::defaultSpot()));
    QObject::connect(reset, &QAbstractButton::clicked, reset,
        [this] { settings_.panelSpot.set(PanelSpot::defaultSpot()); });
    card->addRow(new orvane::SettingRow(QStringLiteral("Запомненное место"),
        QStringLiteral("Куда ты в последний раз перетащил панель. По умолчанию — по центру, повыше"),
        std::nullopt, reset));
    return card;
}

} // namespace lexora
