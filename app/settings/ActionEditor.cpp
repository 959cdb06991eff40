/*
 * Builds the form for one AI action and keeps a working copy, action_, in step with its controls.
 * A change made in a control goes through edit, which tries it on a copy and, if the result
 * differs, stores it, redraws both menus and hands the whole action to change_. setAction runs the
 * other way: it replaces the working copy and pushes its values into the controls without calling
 * change_. showModel and showMode derive the menus from action_, so action_ has to be up to date
 * before they run. The hotkey field stands outside this path and works from the action's id alone.
 */
#include "app/settings/ActionEditor.h"

#include "app/settings/IconGallery.h"
#include "app/settings/IconPicker.h"
#include "app/settings/TemplateEditor.h"
#include "kit/settings_ui/MenuPicker.h"
#include "kit/settings_ui/SettingRow.h"
#include "kit/settings_ui/SettingsCard.h"
#include "kit/settings_ui/SettingsPage.h"
#include "kit/settings_ui/SettingsStyle.h"
#include "kit/settings_ui/ToggleRow.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace lexora {
namespace {

constexpr int kHeaderSpacing = 10;
constexpr int kTitleFont = 17;
constexpr int kPromptMinHeight = 180;

constexpr auto kPromptInfo
    = "Нажми на переменную — она вставится туда, где стоит курсор. Если в промпте нет переменной с текстом, "
      "в конец сам добавится {Выделенное или буфер}.";
constexpr auto kKeepFormattingHint
    = "Жирный, курсив, ссылки и списки вставятся с форматированием, где программа это поддерживает. Текст "
      "из браузеров тогда копируется через Ctrl+C — на долю секунды дольше";
constexpr auto kDisabledHint = "Выключенное действие не показывается в панели и не срабатывает по клавише";

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

} // namespace

// The switch has no default branch, so a compiler that warns about unhandled enumerators can point
// at a mode added later without a title.
QString ActionEditor::modeTitle(ResultMode mode)
{
    switch (mode) {
    case ResultMode::auto_:
        return text("Авто — в поле ввода заменить сразу, иначе показать");
    case ResultMode::replace:
        return text("Всегда заменять / вставлять у курсора");
    case ResultMode::preview:
        return text("Всегда показывать, ⏎ — вставить");
    case ResultMode::copy:
        return text("Скопировать в буфер");
    }
    // Reached only by a value that matches none of the cases above; the caller gets a null string.
    return {};
}

// Wires the controls first and fills them at the end from action_. The two toggle rows are missing
// from the initializer list because they are built in the body, with their starting value and
// callback, so setAction must not run before the body has finished. An empty hotkeyField leaves
// the hotkey row with a null control.
ActionEditor::ActionEditor(const AIAction& action, std::vector<LLMModel> models,
    const HotkeyFieldMaker& hotkeyField, std::function<void(const AIAction&)> change, Buttons buttons,
    bool isDirty, QWidget* parent)
    : EditorSheet(QSize(kWidth, kHeight), std::move(buttons), isDirty, true, parent)
    , action_(action)
    , models_(std::move(models))
    , change_(std::move(change))
    , icon_(new IconPicker)
    , title_(new QLineEdit)
    , model_(new orvane::MenuPicker)
    , mode_(new orvane::MenuPicker)
    , prompt_(new TemplateEditor(promptVariablesForPrompts(), false, kPromptMinHeight, text(kPromptInfo)))
{
    setObjectName("actionEditor");

    auto* header = new orvane::SettingsCard;
    auto* headerRow = new QWidget;
    auto* headerLayout = new QHBoxLayout(headerRow);
    headerLayout->setContentsMargins(orvane::SettingsStyle::kRowPadding);
    headerLayout->setSpacing(kHeaderSpacing);
    // Capturing name by reference in the inner lambda is sound because edit calls it before
    // returning and does not keep it. The same holds for the other controls.
    connect(icon_, &IconPicker::selectionChanged, this,
        [this](const QString& name) { edit([&](AIAction& a) { a.icon = name.toStdString(); }); });
    headerLayout->addWidget(icon_);
    title_->setObjectName("actionTitle");
    title_->setAccessibleName(text("Название"));
    title_->setPlaceholderText(text("Название действия"));
    title_->setFrame(false);
    title_->setStyleSheet(QStringLiteral("background: transparent;"));
    title_->setFont(orvane::SettingsStyle::font(kTitleFont, QFont::DemiBold));
    // textEdited is emitted for typing but not for setText, so filling the field from code does
    // not come back as an edit.
    connect(title_, &QLineEdit::textEdited, this,
        [this](const QString& title) { edit([&](AIAction& a) { a.title = title.toStdString(); }); });
    headerLayout->addWidget(title_, 1);
    model_->setObjectName("actionModel");
    model_->setToolTip(text("Какая нейросеть выполняет действие"));
    // Only a choice in the menu writes: an id the list lacks stays stored as it is.
    model_->onChoose = [this](int index) {
        // Row 0 is the default model and leaves chosen empty, which is how the action records "no
        // particular model". The models follow from row 1, so index 2 stores models_[1].id.
        std::optional<std::string> chosen;
        if (index > 0)
            chosen = models_[size_t(index - 1)].id;
        edit([&](AIAction& a) { a.model = chosen; });
    };
    headerLayout->addWidget(model_);
    header->addRow(headerRow);
    page()->addWidget(header);

    auto* promptCard = new orvane::SettingsCard(text("Промпт"));
    auto* promptRow = new QWidget;
    auto* promptLayout = new QHBoxLayout(promptRow);
    promptLayout->setContentsMargins(orvane::SettingsStyle::kRowPadding);
    promptLayout->addWidget(prompt_);
    prompt_->textView()->setAccessibleName(text("Промпт"));
    connect(prompt_, &TemplateEditor::textEdited, this,
        [this](const std::string& prompt) { edit([&](AIAction& a) { a.prompt = prompt; }); });
    connect(prompt_, &TemplateEditor::cancelRequested, this, &ActionEditor::reject);
    promptCard->addRow(promptRow);
    page()->addWidget(promptCard);

    auto* options = new orvane::SettingsCard;
    mode_->setObjectName("actionMode");
    // The index can be used directly because showMode adds the titles in the order of
    // kAllResultModes, with no extra row in front.
    mode_->onChoose
        = [this](int index) { edit([&](AIAction& a) { a.mode = kAllResultModes[size_t(index)]; }); };
    options->addRow(new orvane::SettingRow(text("Что делать с ответом"), std::nullopt, std::nullopt, mode_));
    keepFormatting_ = new orvane::ToggleRow(text("Сохранять форматирование"), text(kKeepFormattingHint),
        action.keepFormatting, [this](bool on) { edit([&](AIAction& a) { a.keepFormatting = on; }); });
    options->addRow(keepFormatting_);
    enabled_ = new orvane::ToggleRow(text("Включено"), text(kDisabledHint), action.isEnabled,
        [this](bool on) { edit([&](AIAction& a) { a.isEnabled = on; }); });
    options->addRow(enabled_);
    // Hotkeys are stored at once, whatever becomes of the draft.
    options->addRow(
        new orvane::SettingRow(text("Горячие клавиши"), text("Применяются сразу, без кнопки «Сохранить»"),
            std::nullopt, hotkeyField ? hotkeyField(HotkeyTarget::action(action.id)) : nullptr));
    page()->addWidget(options);

    // action_ already holds these values, so a control that reports the value it is being given
    // reaches edit with nothing changed and goes no further.
    icon_->setSelection(QString::fromStdString(action_.icon));
    title_->setText(QString::fromStdString(action_.title));
    prompt_->setText(action_.prompt);
    showModel();
    showMode();
}

// Replaces action_ before touching the controls, so an echo of the same value from one of them
// compares equal in edit and is not passed on as a user's change.
void ActionEditor::setAction(const AIAction& action)
{
    action_ = action;
    icon_->setSelection(QString::fromStdString(action.icon));
    const QString title = QString::fromStdString(action.title);
    if (title_->text() != title) // an equal text keeps the cursor where the user left it
        title_->setText(title);
    prompt_->setText(action.prompt);
    keepFormatting_->setOn(action.keepFormatting);
    enabled_->setOn(action.isEnabled);
    showModel();
    showMode();
}

// Compares whole actions, so choosing the mode that is already set, for example, neither redraws
// the menus nor calls change_. An empty change_ is allowed: the edit then stays in action_.
void ActionEditor::edit(const std::function<void(AIAction&)>& change)
{
    AIAction edited = action_;
    change(edited);
    if (edited == action_)
        return;
    // The copy and the menus are updated before change_ runs. If the callback leads back into
    // setAction with the same draft, it finds the title equal and leaves the cursor alone.
    action_ = edited;
    showModel();
    showMode();
    if (change_)
        change_(action_);
}

// Rebuilds the whole menu from models_ and the stored id. With models a and b and b stored, the
// loop matches at i = 1 and selects row 2, labelled with b's name.
void ActionEditor::showModel()
{
    QStringList titles{text(kDefaultModel)};
    // -1 means that a model id is stored but not matched yet. If no model has that id, it stays
    // -1, no row is selected and the label remains the default model's title. Once a match is
    // found, the test on current also keeps a later duplicate id from replacing it.
    int current = action_.model ? -1 : 0;
    QString label = text(kDefaultModel);
    QList<int> unavailable;
    for (size_t i = 0; i < models_.size(); ++i) {
        titles << QString::fromStdString(models_[i].name);
        // Unavailable models keep their place in the list, since leaving them out would shift the
        // rows that onChoose turns back into models. The stored number is the menu row, one more
        // than the index in models_.
        if (!models_[i].isAvailable)
            unavailable << int(i) + 1;
        if (current < 0 && action_.model == models_[i].id) {
            current = int(i) + 1;
            label = titles.back();
        }
    }
    model_->setOptions(titles, current, label);
    model_->setUnavailable(unavailable);
}

// Rows follow kAllResultModes one to one, which the mode menu's onChoose relies on. The label is
// taken from the mode itself, so it is right even if the array lacked that mode and current stayed
// -1.
void ActionEditor::showMode()
{
    QStringList titles;
    int current = -1;
    for (size_t i = 0; i < kAllResultModes.size(); ++i) {
        titles << modeTitle(kAllResultModes[i]);
        if (kAllResultModes[i] == action_.mode)
            current = int(i);
    }
    mode_->setOptions(titles, current, modeTitle(action_.mode));
}

} // namespace lexora
