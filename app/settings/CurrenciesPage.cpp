/*
 * Shows the currency codes as chips and takes new ones through a validated text field. Adding and
 * removing only write a changed list to the settings; the subscription made in the constructor
 * then rebuilds the chips and rechecks the button, so neither path touches the widgets for the
 * list. One validity rule serves both the button's state and the add itself. The settings are held
 * by reference and must outlive the page.
 */
#include "app/settings/CurrenciesPage.h"

#include "app/settings/PageSlot.h"
#include "app/stores/SettingsStore.h"
#include "base/Text.h"
#include "base/TextTrim.h"
#include "kit/settings_ui/PillButton.h"
#include "kit/settings_ui/RemovableChip.h"
#include "kit/settings_ui/SettingRow.h"
#include "kit/settings_ui/SettingsCard.h"
#include "kit/settings_ui/SettingsField.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <algorithm>

namespace lexora {

namespace {
constexpr size_t kCodeLength = 3;
} // namespace

std::optional<std::string> CurrenciesPage::validCode(
    std::string_view draft, const std::vector<std::string>& codes)
{
    // Normalised before the checks, so " gbp" becomes "GBP" and is refused as a duplicate when
    // "GBP" is listed.
    std::string code = base::uppercased(base::trimmedSpaces(draft));
    // Length is counted in graphemes, not bytes: three Cyrillic letters take six bytes in UTF-8
    // and still pass.
    auto characters = base::graphemes(code);
    if (characters.size() != kCodeLength)
        return std::nullopt;
    if (!std::all_of(
            characters.begin(), characters.end(), [](std::string_view c) { return base::isLetter(c); }))
        return std::nullopt;
    if (std::find(codes.begin(), codes.end(), code) != codes.end())
        return std::nullopt;
    return code;
}

CurrenciesPage::CurrenciesPage(SettingsStore& settings, QWidget* parent)
    : orvane::SettingsPage(parent)
    , settings_(settings)
    , chips_(new PageSlot)
    , draft_(orvane::settingsField(new QLineEdit))
    , addButton_(new orvane::PillButton(QStringLiteral("Добавить")))
{
    auto* card = new orvane::SettingsCard;
    chips_->set(chips());
    card->addRow(new orvane::SettingRow(QStringLiteral("Конвертировать в"),
        QStringLiteral("Выдели «100 $» и открой панель — увидишь пересчёт"), std::nullopt, chips_));

    draft_->setObjectName("currencyDraft");
    draft_->setPlaceholderText(QStringLiteral("GBP"));
    draft_->setAccessibleName(QStringLiteral("Код валюты"));
    draft_->setFixedWidth(80);
    addButton_->setObjectName("currencyAdd");
    auto* addLine = new QWidget;
    auto* line = new QHBoxLayout(addLine);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(draft_);
    line->addWidget(addButton_);
    card->addRow(new orvane::SettingRow(QStringLiteral("Добавить валюту"),
        QStringLiteral("Трёхбуквенный код: EUR, USD, RUB, GBP…"), std::nullopt, addLine));
    addWidget(card);

    QObject::connect(draft_, &QLineEdit::textChanged, draft_, [this] { refreshButton(); });
    QObject::connect(draft_, &QLineEdit::returnPressed, draft_, [this] { add(); });
    QObject::connect(addButton_, &QAbstractButton::clicked, addButton_, [this] { add(); });
    subscriptions_.push_back(settings.currencies.subscribe([this](const auto&) {
        chips_->set(chips());
        refreshButton();
    }));
    // The signals fire only on later changes, so the state for the empty field is set here.
    refreshButton();
}

bool CurrenciesPage::isValid() const
{
    return validCode(draft_->text().toStdString(), settings_.currencies.get()).has_value();
}

void CurrenciesPage::add()
{
    // Checked again because Return in the field gets here even while the button is disabled.
    auto code = validCode(draft_->text().toStdString(), settings_.currencies.get());
    if (!code)
        return;
    auto codes = settings_.currencies.get();
    codes.push_back(*code);
    settings_.currencies.set(codes);
    // Clearing emits textChanged, which disables the button again; a refused code returns earlier
    // and stays in the field for correction.
    draft_->clear();
}

QWidget* CurrenciesPage::chips()
{
    auto* line = new QWidget;
    line->setObjectName("currencyChips");
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // Each chip keeps its own copy of the code, since the list it was read from is replaced on
    // every change.
    for (const std::string& code : settings_.currencies.get())
        row->addWidget(new orvane::RemovableChip(QString::fromStdString(code), [this, code] {
            // Reads the list at click time, so changes made since the chip was built are kept.
            auto codes = settings_.currencies.get();
            std::erase(codes, code);
            settings_.currencies.set(codes);
        }));
    return line;
}

void CurrenciesPage::refreshButton() { addButton_->setEnabled(isValid()); }

} // namespace lexora
