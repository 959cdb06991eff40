/*
 * Builds a page from a hotkey card, made once, and a lists card, which is replaced whole in its
 * slot whenever the pins or the usage counts notify a change. The chips and the reset button only
 * call the store and update no widget themselves. The store is held by reference and must outlive
 * the page, while the hotkey tools are used only during construction.
 */
#include "app/settings/EmojiPage.h"

#include "app/hotkeys/HotkeyField.h"
#include "app/panel/EmojiGlyphCache.h"
#include "app/settings/PageSlot.h"
#include "app/stores/EmojiStore.h"
#include "kit/settings_ui/FlowLayout.h"
#include "kit/settings_ui/PillButton.h"
#include "kit/settings_ui/RemovableChip.h"
#include "kit/settings_ui/SettingRow.h"
#include "kit/settings_ui/SettingsCard.h"
#include "kit/settings_ui/SettingsStyle.h"

#include <QLabel>
#include <QVBoxLayout>

namespace lexora {

namespace {

constexpr int kPinnedEmojiSize = 16;

} // namespace

EmojiPage::EmojiPage(EmojiStore& store, const HotkeyTools& hotkeys, QWidget* parent)
    : orvane::SettingsPage(parent)
    , store_(store)
    , lists_(new PageSlot)
{
    auto* hotkeyCard = new orvane::SettingsCard;
    hotkeyCard->addRow(new orvane::SettingRow(
        QStringLiteral("Открыть эмодзи"), std::nullopt, std::nullopt, hotkeys.field(HotkeyTarget::emoji())));
    addWidget(hotkeyCard);

    // Filled once by hand, before the subscriptions that take over for later changes.
    lists_->set(listsCard());
    addWidget(lists_);
    subscriptions_.push_back(store.pinned.subscribe([this](const auto&) { lists_->set(listsCard()); }));
    subscriptions_.push_back(store.usage.subscribe([this](const auto&) { lists_->set(listsCard()); }));
}

QWidget* EmojiPage::listsCard()
{
    auto* card = new orvane::SettingsCard;
    card->setObjectName("emojiLists");

    auto* pinnedPart = new QWidget;
    auto* column = new QVBoxLayout(pinnedPart);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const auto& pinned = store_.pinned.get();
    // Stays null when there are pins, which leaves the row without a control at its side; the
    // chips then go below it.
    QLabel* none = nullptr;
    if (pinned.empty()) {
        none = new QLabel(QStringLiteral("нет"));
        none->setObjectName("emojiNoPins");
        orvane::SettingsStyle::setRole(none, "tertiary");
    }
    column->addWidget(new orvane::SettingRow(QStringLiteral("Закреплённые"),
        QStringLiteral("Порядок меняется перетаскиванием прямо в панели"), std::nullopt, none));
    if (!pinned.empty()) {
        auto* chips = new QWidget;
        chips->setObjectName("emojiPins");
        auto* flow = new orvane::FlowLayout(6, chips);
        flow->setContentsMargins(14, 0, 14, 12);
        // The emoji is copied into each chip's callback, because the pinned list may change while
        // the chip exists.
        for (const std::string& emoji : pinned) {
            auto* chip = new orvane::RemovableChip(QString::fromStdString(emoji), [this, emoji] {
                // Looked up at click time; an emoji the store does not find is left alone.
                if (auto stored = store_.stored(emoji))
                    store_.togglePin(*stored);
            });
            // The colour font, as in the panel: the label's own font would draw it in outline.
            chip->textLabel()->setFont(EmojiGlyphCache::font(kPinnedEmojiSize));
            flow->addWidget(chip);
        }
        column->addWidget(chips);
    }
    card->addRow(pinnedPart);

    // Summed only for the hint text: counts of 3 and 2 show as 5.
    int64_t uses = 0;
    for (const auto& [key, count] : store_.usage.get())
        uses += count;
    // Emptiness is the map's, not the sum's: an entry counted zero times still offers a reset.
    const bool counted = !store_.usage->empty();
    auto* reset = new orvane::PillButton(QStringLiteral("Сбросить"));
    reset->setObjectName("emojiResetUsage");
    // Follows the same flag as the hint, so the button is disabled exactly when the text says
    // nothing was inserted.
    reset->setEnabled(counted);
    QObject::connect(reset, &QAbstractButton::clicked, reset, [this] { store_.resetUsage(); });
    card->addRow(new orvane::SettingRow(QStringLiteral("Часто используемые"),
        counted ? QStringLiteral("Идут первыми в сетке эмодзи. Учтено вставок: ") + QString::number(uses)
                : QStringLiteral("Пока ничего не вставлялось"),
        std::nullopt, reset));
    return card;
}

} // namespace lexora
