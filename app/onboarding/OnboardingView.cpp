/*
 * Builds the first-run guide, a shell that shows one page at a time; page() makes each page afresh
 * when the flow's index changes. What must survive a move between steps, such as the typed key and
 * the test text, is therefore kept in members and put back when its page is built again. Controls
 * write straight to the settings, the switcher and the key storage, and subscriptions renew the
 * switches when those values change elsewhere. finish() saves the key, marks the onboarding as
 * finished and then calls the owner back.
 */
#include "app/onboarding/OnboardingView.h"

#include "app/hotkeys/HotkeyField.h"
#include "app/runtime/AppModel.h"
#include "app/runtime/AppleModelProvider.h"
#include "app/runtime/Keychain.h"
#include "app/settings/KeyEditor.h"
#include "app/settings/KeysLink.h"
#include "app/settings/PermissionsPage.h"
#include "base/TextTrim.h"
#include "core/ai/AnthropicProvider.h"
#include "kit/diagnostics/ErrorReporter.h"
#include "kit/diagnostics/ReportsConsent.h"
#include "kit/settings_ui/OnboardingBullet.h"
#include "kit/settings_ui/OnboardingFlow.h"
#include "kit/settings_ui/OnboardingPage.h"
#include "kit/settings_ui/OnboardingShell.h"
#include "kit/settings_ui/PillButton.h"
#include "kit/settings_ui/SettingRow.h"
#include "kit/settings_ui/SettingsCard.h"
#include "kit/settings_ui/SettingsField.h"
#include "kit/settings_ui/SettingsStyle.h"
#include "kit/settings_ui/ToggleRow.h"
#include "kit/system/PermissionsMonitor.h"
#include "platform/workspace/Workspace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace lexora {

namespace {

// Packed as 0xRRGGBB, the form handed to SettingsStyle::fromRgb().
constexpr uint32_t kOrange = 0xFF9500;
constexpr uint32_t kGreen = 0x34C759;
constexpr uint32_t kRed = 0xFF3B30;
constexpr uint32_t kBlue = 0x007AFF;
constexpr uint32_t kPurple = 0xAF52DE;
constexpr uint32_t kGray = 0x8E8E93;
constexpr uint32_t kTeal = 0x30B0C7;

constexpr int kKeyFieldWidth = 190;
constexpr int kTestFieldHeight = 80;

// Holds bare pointers, so the strings must last until bullets() has built its rows; literals do.
struct Bullet {
    const char* symbol;
    uint32_t tint;
    const char* text;
};

orvane::SettingsCard* bullets(std::initializer_list<Bullet> lines)
{
    auto* card = new orvane::SettingsCard;
    for (const Bullet& line : lines)
        card->addRow(new orvane::OnboardingBullet(
            line.symbol, orvane::SettingsStyle::fromRgb(line.tint), QString::fromUtf8(line.text)));
    return card;
}

// The button is also the context of its own connection, so the action and all it captures go when
// the button goes.
orvane::PillButton* button(
    const QString& title, bool prominent, const char* name, std::function<void()> action)
{
    auto* made = new orvane::PillButton(title, prominent);
    made->setObjectName(name);
    QObject::connect(made, &QAbstractButton::clicked, made, [action = std::move(action)] { action(); });
    return made;
}

} // namespace

// The order must match the switch in page(): index 3 is the keyboard step here and hotkeys()
// there. The list is built on the first call and the reference stays valid afterwards.
const std::vector<orvane::OnboardingStep>& OnboardingView::steps()
{
    static const std::vector<orvane::OnboardingStep> list{
        {"Привет", "hand.wave.fill", kOrange},
        {"Разрешения", "lock.shield.fill", kGreen},
        {"Ключ Claude", "sparkles", kRed},
        {"Клавиши", "keyboard.fill", kBlue},
        {"Готово", "checkmark.seal.fill", kPurple},
    };
    return list;
}

OnboardingView::OnboardingView(AppModel& app, orvane::OnboardingFlow& flow, std::function<void()> onFinish,
    SwitcherToggle switcher, const HotkeyTools& hotkeys, platform::Workspace& workspace, QWidget* parent)
    : QWidget(parent)
    , app_(app)
    , flow_(flow)
    , onFinish_(std::move(onFinish))
    , switcher_(std::move(switcher))
    , hotkeys_(hotkeys)
    , workspace_(workspace)
    , shownIndex_(flow.index())
{
    // The storage is read once, here. A missing key and a failed read both leave `key_` empty;
    // `keyUnread_` keeps them apart so that the subtitle can tell the user which it was.
    Keychain::Reading stored = Keychain::lookup(AppModel::kKeyAccount);
    key_ = stored.key.value_or("");
    keyUnread_ = stored.failed;
    // The first page is built inside this call, and the flow may start on the key step, so the key
    // fields above have to be filled before it.
    shell_ = new orvane::OnboardingShell(
        flow_, [this] { finish(); }, page(flow_.index()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shell_);
    flowChanges_ = flow_.subscribe([this] {
        // The flow may report a change that leaves the index as it was. Building the page again
        // then would throw away the focus and the cursor.
        if (flow_.index() == shownIndex_)
            return;
        // Noted before the work below, so that another notice for the same index, arriving
        // meanwhile, returns early.
        shownIndex_ = flow_.index();
        // Leaving the key step by any way but closing the window keeps what was typed.
        saveKey();
        shell_->setContent(page(shownIndex_));
    });
}

OnboardingView::~OnboardingView()
{
    // The pages' subscriptions point into widgets that go with the shell.
    pageSubscriptions_.clear();
    // Dropped before the members go, so that a later change of the flow can't build a page in a
    // view being destroyed.
    flowChanges_.reset();
}

void OnboardingView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the view is shown again; the flag limits the refresh to the
    // first.
    if (firstDisplayDone_)
        return;
    firstDisplayDone_ = true;
    // Only the statuses: consent is the user's to give, on the switch or at the launch question.
    app_.permissions.refresh();
}

// Runs on the button, on Return, on every change of step and at the finish, so it is often called
// with nothing new to store. It reads `key_` rather than the field, which lets it work when the
// key page is not the one shown.
void OnboardingView::saveKey()
{
    switch (KeyEditor::save(key_, KeyEditor::Blank::keep)) {
    case KeyEditor::Outcome::saved:
        keySaved_ = true;
        keyFailed_ = false;
        // A new key would go unused while the on-device model is chosen, so the choice moves to
        // the default Claude model. Any other chosen model is left alone.
        if (app_.settings.model.get() == SettingsStore::kOnDeviceModelID)
            app_.settings.model.set(AnthropicProvider::defaultModel);
        break;
    case KeyEditor::Outcome::failed:
        // keySubtitle() looks at `keySaved_` first, so an earlier success has to be cleared or it
        // would hide this failure.
        keySaved_ = false;
        keyFailed_ = true;
        break;
    // These leave both flags as they were. If the user saves the key and then leaves the step with
    // the same text, `unchanged` does not wipe out the note that it was saved.
    case KeyEditor::Outcome::blank:
    case KeyEditor::Outcome::unchanged:
    case KeyEditor::Outcome::removed:
    case KeyEditor::Outcome::unreadable:
        break;
    }
    // In place: the field keeps the focus, and Return after it still reaches the buttons.
    if (keyRow_)
        keyRow_->subtitleLabel()->setText(keySubtitle());
}

// The latest result of saving wins over the result of reading at construction: once a save has
// succeeded or failed, the read error is no longer shown.
QString OnboardingView::keySubtitle() const
{
    if (keySaved_)
        return QString::fromUtf8(kKeySaved);
    if (keyFailed_)
        return QString::fromUtf8(KeyEditor::kFailed);
    return QString::fromUtf8(keyUnread_ ? KeyEditor::kReadFailed : kKeyHint);
}

// Finishing need not change the step, so the flow's subscription can't be relied on to save the
// key and it is done here. The callback comes last, when the key has been handled and the setting
// is written.
void OnboardingView::finish()
{
    saveKey();
    app_.settings.onboardingFinished.set(true);
    if (onFinish_)
        onFinish_();
}

QWidget* OnboardingView::page(int index)
{
    // The old page's subscriptions hold raw pointers to its widgets. They are dropped before the
    // new page is built and before the shell replaces the old one, so none can reach a deleted
    // widget.
    pageSubscriptions_.clear();
    QWidget* made = nullptr;
    switch (index) {
    case 0:
        made = welcome();
        break;
    case 1:
        made = permissions();
        break;
    case 2:
        made = key();
        break;
    case 3:
        made = hotkeys();
        break;
    default:
        made = done();
        break;
    }
    // Every index past the fourth step shows the last page, and the name follows suit: 4 and 6
    // both give onboardingPage4.
    made->setObjectName(QStringLiteral("onboardingPage%1").arg(std::min(index, 4)));
    return made;
}

QWidget* OnboardingView::welcome()
{
    auto* page = new orvane::OnboardingPage(QStringLiteral("Текст — в любом приложении"),
        QStringLiteral(
            "Выдели текст и нажми клавишу: Lexora переведёт, исправит или переделает его с помощью ИИ, "
            "а ещё развернёт сниппеты, вставит эмодзи и поправит раскладку."));
    // Where the system has no on-device model, nothing here speaks of one.
    const bool onDevice = !AppleModelProvider::unavailableReason();
    page->addWidget(bullets({
        {"rectangle.and.text.magnifyingglass", kPurple,
            "Одна панель у курсора: ИИ-действия, умные кнопки под тип текста и преобразования без ИИ."},
        {"lock.shield.fill", kGreen,
            onDevice ? "Твой текст уходит только в выбранную нейросеть и только по твоей команде. Модель на "
                       "устройстве работает прямо на этом компьютере."
                     : "Твой текст уходит только в выбранную нейросеть и только по твоей команде."},
        {"key.fill", kBlue, "Ключ Claude хранится в хранилище паролей системы, не в файлах."},
    }));
    // The consent switch appears only where error reports can be sent; otherwise the page ends
    // with the bullets.
    if (orvane::ErrorReporter::isConfigured()) {
        auto& settings = app_.settings;
        auto* consent
            = new orvane::ToggleRow(QString::fromStdString(orvane::ReportsConsent::onboardingTitle()),
                QString::fromStdString(orvane::ReportsConsent::onboardingExplanation("Общие")),
                settings.sendErrorReports.get(), [&settings](bool on) {
                    // Touching the switch is an answer: the launch question is not asked again.
                    settings.sendErrorReports.set(on);
                    settings.errorReportsAsked.set(true);
                });
        consent->setObjectName("onboardingConsent");
        auto* card = new orvane::SettingsCard;
        card->addRow(consent);
        page->addWidget(card);
        // The setting can also change outside this page, and the switch then follows it. The
        // captured row is a bare pointer, which is why the subscription is kept with the page's
        // others.
        pageSubscriptions_.push_back(
            settings.sendErrorReports.subscribe([consent](const bool& on) { consent->setOn(on); }));
    }
    return page;
}

QWidget* OnboardingView::permissions()
{
    auto* page = new orvane::OnboardingPage(QStringLiteral("Нужны два разрешения"),
        QStringLiteral(
            "Такие разрешения нужны каждой программе этого рода — например, менеджерам буфера обмена, "
            "программам автозамены и экранным дикторам, — и даются один раз."));
    page->addWidget(PermissionsPage::card(app_.permissions));
    // The button only asks the monitor to read the statuses again; it requests no permission
    // itself.
    auto* recheck = button(QStringLiteral("Проверить ещё раз"), false, "onboardingRecheck",
        [this] { app_.permissions.refresh(); });
    page->addWidget(recheck);
    return page;
}

QWidget* OnboardingView::key()
{
    // An empty reason means that the model is available. It decides both the page's text and
    // whether the row for choosing that model is added below.
    const bool onDevice = !AppleModelProvider::unavailableReason();
    auto* page = new orvane::OnboardingPage(QStringLiteral("Ключ Claude — по желанию"),
        onDevice ? QStringLiteral("С ключом Anthropic действия работают на Claude — лучше всего для длинных текстов "
                                  "и перевода. Без ключа — модель на устройстве прямо на этом компьютере, "
                                  "бесплатно и без интернета.")
                 : QStringLiteral("С ключом Anthropic действия работают на Claude — лучше всего для длинных текстов "
                                  "и перевода. Без ключа работает всё, что обходится без ИИ: преобразования, "
                                  "сниппеты, эмодзи и раскладка."));
    auto* card = new orvane::SettingsCard;

    // Filled from `key_`, not from the storage, so text typed before leaving the step is back on
    // return.
    auto* field = orvane::settingsField(new QLineEdit(QString::fromStdString(key_)));
    field->setObjectName("onboardingKey");
    field->setEchoMode(QLineEdit::Password);
    field->setPlaceholderText(QString::fromUtf8(KeyEditor::kKeyPlaceholder));
    field->setFixedWidth(kKeyFieldWidth);
    auto* save = button(QStringLiteral("Сохранить"), true, "onboardingSaveKey", [this] { saveKey(); });
    // Spaces alone don't count as a key: three spaces leave the button off, one letter among them
    // turns it on.
    auto enableSave
        = [save](const QString& text) { save->setEnabled(!base::trimmedSpaces(text.toStdString()).empty()); };
    // Called by hand for the initial text, because textEdited is emitted only for the user's own
    // edits.
    enableSave(field->text());
    QObject::connect(field, &QLineEdit::textEdited, field, [this, enableSave](const QString& text) {
        key_ = text.toStdString();
        enableSave(text);
    });
    // Return is not held back by the disabled button, so saveKey() can be reached with a blank
    // key.
    QObject::connect(field, &QLineEdit::returnPressed, field, [this] { saveKey(); });
    auto* control = new QWidget;
    auto* row = new QHBoxLayout(control);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(field);
    row->addWidget(save);
    auto* keyRow = new orvane::SettingRow(QStringLiteral("Ключ API"), keySubtitle(), std::nullopt, control);
    keyRow->setObjectName("onboardingKeyRow");
    // Remembered so that saveKey() can change the subtitle in place instead of building the page
    // again.
    keyRow_ = keyRow;
    card->addRow(keyRow);

    QLabel* link = keysLink(workspace_);
    link->setObjectName("onboardingKeysPage");
    card->addRow(new orvane::SettingRow(QStringLiteral("Нет ключа?"),
        QStringLiteral("Создай его на сайте Anthropic — понадобится аккаунт и оплата по факту"), std::nullopt,
        link));

    auto& settings = app_.settings;
    if (onDevice) {
        // Made without a title: showChoice() supplies the title and the enabled state together, so
        // the two can't disagree.
        auto* useOnDevice = button(QString(), false, "onboardingUseOnDevice",
            [&settings] { settings.model.set(SettingsStore::kOnDeviceModelID); });
        // Serves both the first display and later changes. When saveKey() moves the model from
        // on-device to the default, `chosen` becomes false here and the button offers the
        // on-device model again.
        auto showChoice = [useOnDevice](const std::string& model) {
            const bool chosen = model == SettingsStore::kOnDeviceModelID;
            useOnDevice->setText(
                chosen ? QStringLiteral("Выбрана") : QStringLiteral("Использовать модель на устройстве"));
            useOnDevice->setEnabled(!chosen);
        };
        showChoice(settings.model.get());
        card->addRow(new orvane::SettingRow(QStringLiteral("Без ключа"),
            QStringLiteral("Модель на устройстве: короткие тексты, без интернета"), std::nullopt, useOnDevice));
        pageSubscriptions_.push_back(settings.model.subscribe(showChoice));
    }
    page->addWidget(card);
    return page;
}

QWidget* OnboardingView::hotkeys()
{
    auto* page = new orvane::OnboardingPage(QStringLiteral("Горячие клавиши"),
        QStringLiteral(
            "Проверь: выдели текст в поле ниже и нажми клавишу панели. Все клавиши — в Настройках → "
            "Горячие клавиши."));
    auto* card = new orvane::SettingsCard;
    card->addRow(new orvane::SettingRow(QStringLiteral("Панель действий"), std::nullopt, std::nullopt,
        hotkeys_.field(HotkeyTarget::panel())));
    card->addRow(new orvane::SettingRow(
        QStringLiteral("Эмодзи"), std::nullopt, std::nullopt, hotkeys_.field(HotkeyTarget::emoji())));
    // The switcher is reached through callbacks, so this page neither owns it nor knows where its
    // state is kept.
    auto* switcher = new orvane::ToggleRow(QStringLiteral("Переключатель раскладки"),
        QStringLiteral("Исправляет «ghbdtn» → «привет». Настраивается в разделе «Раскладка»"),
        switcher_.isEnabled(), [this](bool on) { switcher_.setEnabled(on); });
    switcher->setObjectName("onboardingSwitcher");
    card->addRow(switcher);
    page->addWidget(card);
    // The notice carries no value, so the state is read again when it comes.
    pageSubscriptions_.push_back(
        switcher_.subscribe([this, switcher] { switcher->setOn(switcher_.isEnabled()); }));

    // The sample is put in on the first visit, and again if the user had emptied the field before
    // leaving the step, so there is always some text to select.
    if (testText_.empty())
        testText_ = kSampleText;
    auto* test = new QPlainTextEdit(QString::fromStdString(testText_));
    test->setObjectName("onboardingTestField");
    test->setFixedHeight(kTestFieldHeight);
    test->setFont(orvane::SettingsStyle::font(13));
    test->setFrameShape(QFrame::NoFrame);
    test->document()->setDocumentMargin(8);
    QPalette ground = test->palette();
    // Base is the colour a text edit paints behind its text. It is taken from this view's palette
    // when the page is built, and only this field's palette is changed.
    ground.setColor(QPalette::Base, orvane::SettingsStyle::fieldFill(palette()));
    test->setPalette(ground);
    // Each edit is copied to the member, since the widget is discarded with its page. The
    // connection is made after the field is filled, so the initial text does not trigger it.
    QObject::connect(test, &QPlainTextEdit::textChanged, test,
        [this, test] { testText_ = test->toPlainText().toStdString(); });
    page->addWidget(test);
    return page;
}

// Fixed text only: this page reads no settings and needs no subscriptions.
QWidget* OnboardingView::done()
{
    auto* page = new orvane::OnboardingPage(
        QStringLiteral("Готово"), QStringLiteral("Lexora живёт в системном лотке — значок с курсором."));
    page->addWidget(bullets({
        {"character.cursor.ibeam", kGray, "Настройки, «Что нового» и выход — в меню этого значка."},
        {"list.bullet", kPurple, "Свои действия с промптами — в Настройках → Действия."},
        {"text.badge.plus", kTeal,
            "Сниппеты: набираешь «;адрес» — появляется полный адрес. Настраиваются в Настройках → Сниппеты."},
    }));
    return page;
}

} // namespace lexora
