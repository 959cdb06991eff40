/*
 * Builds the AI settings page and runs its key saving and model checks. The key travels from the
 * store into the field through `readKey` and back through `KeyEditor` in `test` or `saveKey`.
 * Those methods only change the status members and then call `refresh`, which copies them and the
 * running state of both checks into the widgets. The notice and model cards work differently: they
 * are rebuilt whole whenever the settings they show change.
 */
#include "app/settings/AIPage.h"

#include "app/runtime/AppModel.h"
#include "app/runtime/AppleModelProvider.h"
#include "app/runtime/Keychain.h"
#include "app/settings/KeyEditor.h"
#include "app/settings/KeysLink.h"
#include "app/settings/PageSlot.h"
#include "app/stores/SettingsStore.h"
#include "core/ai/AnthropicProvider.h"
#include "core/ai/ModelCatalog.h"
#include "kit/settings_ui/MenuPicker.h"
#include "kit/settings_ui/PillButton.h"
#include "kit/settings_ui/SettingRow.h"
#include "kit/settings_ui/SettingsCard.h"
#include "kit/settings_ui/SettingsField.h"
#include "kit/settings_ui/SettingsStyle.h"
#include "kit/system/SymbolRegistry.h"
#include "platform/workspace/Workspace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

namespace lexora {

namespace {

// Equal minimum and maximum put a QProgressBar into its busy mode, with no percentage. It starts
// hidden, and `refresh` shows it while its check runs.
QProgressBar* spinner(const char* name)
{
    auto* made = new QProgressBar;
    made->setObjectName(name);
    made->setRange(0, 0);
    made->setTextVisible(false);
    made->setFixedSize(36, 6);
    made->hide();
    return made;
}

// Adding the widgets to the layout makes `row` their parent, so they are deleted together with it.
QWidget* line(std::initializer_list<QWidget*> widgets)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    return row;
}

QLabel* link(platform::Workspace& workspace)
{
    QLabel* made = keysLink(workspace);
    made->setObjectName("aiKeysPage");
    return made;
}

} // namespace

// Both checks share one provider; the model id handed to `start` is what tells a cloud check from
// an on-device one. `settings` is kept by reference and must outlive the page.
AIPage::AIPage(SettingsStore& settings, std::shared_ptr<const LLMProvider> provider,
    platform::Workspace& workspace, QWidget* parent)
    : orvane::SettingsPage(parent)
    , settings_(settings)
    , cloud_(provider)
    , apple_(provider)
    , key_(orvane::settingsField(new QLineEdit))
    , notice_(new PageSlot)
    , model_(new PageSlot)
{
    notice_->set(noticeCard());
    addWidget(notice_);

    key_->setObjectName("aiKey");
    key_->setEchoMode(QLineEdit::Password);
    key_->setAccessibleName(QStringLiteral("Ключ API Anthropic"));
    key_->setPlaceholderText(QString::fromUtf8(KeyEditor::kKeyPlaceholder));
    key_->setFixedWidth(260);
    auto* keyCard = new orvane::SettingsCard(QStringLiteral("Anthropic (Claude)"));
    auto* keyRow = new orvane::SettingRow(QStringLiteral("Ключ API"),
        QStringLiteral("Хранится в хранилище паролей системы, не в файлах"), std::nullopt, key_);
    tag(keyRow, QStringLiteral("Ключ API Anthropic"));
    keyCard->addRow(keyRow);
    spinner_ = spinner("aiTesting");
    testButton_ = new orvane::PillButton(QStringLiteral("Проверить"));
    testButton_->setObjectName("aiTest");
    // Two «Проверить» on the page: a screen reader hears what each checks.
    testButton_->setAccessibleName(QStringLiteral("Проверить ключ"));
    // The button is the connection's context object, so the connection ends with it and the
    // captured `this` is not used afterwards.
    QObject::connect(testButton_, &QAbstractButton::clicked, testButton_, [this] { test(); });
    auto* save = new orvane::PillButton(QStringLiteral("Сохранить ключ"), true);
    save->setObjectName("aiSaveKey");
    QObject::connect(save, &QAbstractButton::clicked, save, [this] { saveKey(); });
    checkRow_ = new orvane::SettingRow(QStringLiteral("Проверка"), QString(), std::nullopt,
        line({spinner_, link(workspace), testButton_, save}));
    keyCard->addRow(checkRow_);
    addWidget(keyCard);
    // May set `status_`, which reaches the screen only with the `refresh` at the end of the
    // constructor.
    readKey();

    model_->set(modelCard());
    addWidget(model_);

    appleSpinner_ = spinner("aiTestingApple");
    appleButton_ = new orvane::PillButton(QStringLiteral("Проверить"));
    appleButton_->setObjectName("aiTestApple");
    appleButton_->setAccessibleName(QStringLiteral("Проверить модель на устройстве"));
    QObject::connect(appleButton_, &QAbstractButton::clicked, appleButton_, [this] { testApple(); });
    auto* appleCard = new orvane::SettingsCard(QString::fromUtf8(SettingsStore::kOnDeviceModelName));
    appleRow_
        = new orvane::SettingRow(QString(), QString(), std::nullopt, line({appleSpinner_, appleButton_}));
    appleCard->addRow(appleRow_);
    addWidget(appleCard);

    // The callbacks capture `this`, so the subscriptions are held as members. A choice in the
    // picker also comes back this way: it sets `settings.model`, and the card is rebuilt with the
    // note of the new model.
    subscriptions_.push_back(
        settings.modelNotice.subscribe([this](const auto&) { notice_->set(noticeCard()); }));
    subscriptions_.push_back(settings.model.subscribe([this](const auto&) { model_->set(modelCard()); }));
    subscriptions_.push_back(
        settings.remoteModels.subscribe([this](const auto&) { model_->set(modelCard()); }));
    // Has to come last: `refresh` dereferences the rows, spinners and buttons of both checks,
    // which are null until created above.
    refresh();
}

void AIPage::test()
{
    // The button is disabled during a check, but `test` is public and can be called directly, so a
    // second start is refused here too.
    if (cloud_.isRunning())
        return;
    if (KeyEditor::save(key_->text().toStdString(), KeyEditor::Blank::keep) == KeyEditor::Outcome::failed) {
        // Checking now would try whatever key is left in the store.
        status_ = KeyEditor::kFailed;
        refresh();
        return;
    }
    std::string model = settings_.model.get();
    // This button checks the cloud key, so with the on-device model chosen the cloud's default
    // model stands in for it.
    if (model == SettingsStore::kOnDeviceModelID)
        model = AnthropicProvider::defaultModel;
    // The id is resolved against the fetched model list before the check starts. The result line
    // arrives in the callback, which replaces the status and refreshes the page.
    cloud_.start(ModelCatalog::resolve(model, settings_.remoteModels.get()), [this](const std::string& line) {
        status_ = line;
        refresh();
    });
    // Shows the spinner and disables the button without waiting for the callback.
    refresh();
}

void AIPage::saveKey()
{
    // The field is blank when the read failed: blank removes the key only once it was read.
    if (keyUnread_ && KeyEditor::trimmedKey(key_->text().toStdString()).empty()) {
        // Reads again instead of removing. If the read works now, the field shows the stored key
        // and the old failure message is cleared; if it fails again, `readKey` has set that
        // message anew. Either way nothing is written.
        readKey();
        if (!keyUnread_)
            status_ = std::nullopt;
        refresh();
        return;
    }
    KeyEditor::Outcome outcome = KeyEditor::save(key_->text().toStdString(), KeyEditor::Blank::remove);
    // Any other outcome means the store could be used, so from here on a blank field counts as a
    // wish to remove the key. After `failed` or `unreadable` the guard above stays as it was.
    if (outcome != KeyEditor::Outcome::failed && outcome != KeyEditor::Outcome::unreadable)
        keyUnread_ = false;
    status_ = KeyEditor::message(outcome);
    refresh();
}

void AIPage::readKey()
{
    Keychain::Reading stored = Keychain::lookup(AppModel::kKeyAccount);
    // Recorded before the field is filled, because a failed read and a missing key both leave the
    // field blank and only this flag tells them apart.
    keyUnread_ = stored.failed;
    key_->setText(QString::fromStdString(stored.key.value_or("")));
    key_->setPlaceholderText(
        QString::fromUtf8(keyUnread_ ? KeyEditor::kReadFailed : KeyEditor::kKeyPlaceholder));
    // Set only on failure; after a successful read the caller decides what happens to an older
    // status.
    if (keyUnread_)
        status_ = KeyEditor::kReadFailed;
}

void AIPage::testApple()
{
    // Availability is asked again at the click, since it may have changed after the last `refresh`
    // enabled the button.
    if (apple_.isRunning() || AppleModelProvider::unavailableReason())
        return;
    apple_.start(SettingsStore::kOnDeviceModelID, [this](const std::string& line) {
        appleStatus_ = line;
        refresh();
    });
    refresh();
}

// Brings the widgets in line with the state and changes none of it, so it can be called after any
// step. An absent `status_` hides the subtitle, while an absent `appleStatus_` falls back to the
// hint.
void AIPage::refresh()
{
    auto* subtitle = checkRow_->subtitleLabel();
    subtitle->setText(QString::fromStdString(status_.value_or("")));
    subtitle->setVisible(status_.has_value());
    spinner_->setVisible(cloud_.isRunning());
    testButton_->setEnabled(!cloud_.isRunning());

    // Asked afresh each time: the page does not watch the on-device model.
    auto reason = AppleModelProvider::unavailableReason();
    appleRow_->titleLabel()->setText(reason ? QStringLiteral("⚠️ ") + QString::fromStdString(*reason)
                                            : QStringLiteral("Доступна на этом компьютере"));
    appleRow_->subtitleLabel()->setText(QString::fromStdString(appleStatus_.value_or(kAppleHint)));
    appleSpinner_->setVisible(apple_.isRunning());
    appleButton_->setEnabled(!apple_.isRunning() && !reason);
}

// Null means there is nothing to show, and the slot is given that null as it is. The constructor
// and the `modelNotice` subscription both pass the result straight to `notice_`.
QWidget* AIPage::noticeCard()
{
    const auto& notice = settings_.modelNotice.get();
    if (!notice)
        return nullptr;
    auto* card = new orvane::SettingsCard;
    card->setObjectName("aiNotice");
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(orvane::SettingsStyle::kRowPadding);
    layout->setSpacing(8);
    auto* symbol = new QLabel;
    symbol->setPixmap(orvane::SymbolRegistry::pixmap(
        "arrow.triangle.2.circlepath", 14, orvane::SettingsStyle::orange(palette()), devicePixelRatioF()));
    layout->addWidget(symbol, 0, Qt::AlignTop);
    auto* text = new QLabel(QString::fromStdString(*notice));
    text->setWordWrap(true);
    text->setFont(orvane::SettingsStyle::font(12));
    layout->addWidget(text, 1, Qt::AlignTop);
    auto* hide = new orvane::PillButton(QStringLiteral("Скрыть"));
    hide->setObjectName("aiHideNotice");
    // Clearing the setting is enough: the subscription calls `noticeCard` again, which now returns
    // null.
    QObject::connect(
        hide, &QAbstractButton::clicked, hide, [this] { settings_.modelNotice.set(std::nullopt); });
    layout->addWidget(hide, 0, Qt::AlignTop);
    card->addRow(row);
    return card;
}

// Builds a new card from the current settings at each call, so the picker's list, its selection
// and the note come from the same moment.
QWidget* AIPage::modelCard()
{
    auto* card = new orvane::SettingsCard(std::nullopt,
        QStringLiteral(
            "«Всегда новейшая» сама переходит на новую версию, когда Anthropic её выпускает. Список "
            "моделей обновляется при запуске Lexora. Для каждого действия можно выбрать свою модель — "
            "в разделе «Действия»."));
    card->setObjectName("aiModel");
    const std::vector<LLMModel> models = settings_.models();
    std::vector<std::string> ids;
    for (const LLMModel& model : models)
        ids.push_back(model.id);
    // Holds its own copy of the list, so it stays usable after this function returns. An id that
    // is not in the list is shown as it is.
    auto title = [models](const std::string& id) {
        for (const LLMModel& model : models)
            if (model.id == id)
                return QString::fromStdString(model.name);
        return QString::fromStdString(id);
    };
    auto* picker = orvane::menuPicker(
        settings_.model.get(), ids, title, [this](const std::string& id) { settings_.model.set(id); });
    picker->setObjectName("aiModelPicker");
    // The picker takes positions, not ids; they match because `ids` was filled in the order of
    // `models`. With three models of which only the second is unavailable, the list is {1}.
    QList<int> unavailable;
    for (size_t i = 0; i < models.size(); ++i)
        if (!models[i].isAvailable)
            unavailable << int(i);
    picker->setUnavailable(unavailable);
    // Stays empty when the chosen id is not in the list, and the row then has no note.
    std::optional<QString> note;
    for (const LLMModel& model : models)
        if (model.id == settings_.model.get()) {
            note = QString::fromStdString(model.note);
            break;
        }
    card->addRow(new orvane::SettingRow(QStringLiteral("Модель по умолчанию"), note, std::nullopt, picker));
    return card;
}

} // namespace lexora
