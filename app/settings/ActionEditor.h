#pragma once

#include "app/settings/EditorSheet.h"
#include "app/settings/HotkeyFieldMaker.h"
#include "core/actions/AIAction.h"
#include "core/ai/LLMModel.h"

#include <functional>
#include <vector>

class QLineEdit;

namespace orvane {
class MenuPicker;
class ToggleRow;
} // namespace orvane

namespace lexora {

class IconPicker;
class TemplateEditor;

// The sheet in which one AI action is edited. Every control writes the user's change into the
// page's draft through `change`; the draft comes back through `setAction`, which tells no one.
class ActionEditor : public EditorSheet {
    Q_OBJECT
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 700;
    static constexpr const char* kDefaultModel = "Модель по умолчанию";

    ActionEditor(const AIAction& action, std::vector<LLMModel> models, const HotkeyFieldMaker& hotkeyField,
        std::function<void(const AIAction&)> change, Buttons buttons, bool isDirty,
        QWidget* parent = nullptr);

    // The draft as last shown or edited.
    const AIAction& action() const { return action_; }
    void setAction(const AIAction& action);

    QLineEdit* titleField() const { return title_; }
    IconPicker* iconPicker() const { return icon_; }
    orvane::MenuPicker* modelPicker() const { return model_; }
    orvane::MenuPicker* modePicker() const { return mode_; }
    TemplateEditor* promptEditor() const { return prompt_; }
    orvane::ToggleRow* keepFormattingRow() const { return keepFormatting_; }
    orvane::ToggleRow* enabledRow() const { return enabled_; }

    static QString modeTitle(ResultMode mode);

private:
    void edit(const std::function<void(AIAction&)>& change);
    void showModel();
    void showMode();

    AIAction action_;
    std::vector<LLMModel> models_;
    std::function<void(const AIAction&)> change_;
    IconPicker* icon_;
    QLineEdit* title_;
    orvane::MenuPicker* model_;
    orvane::MenuPicker* mode_;
    TemplateEditor* prompt_;
    orvane::ToggleRow* keepFormatting_;
    orvane::ToggleRow* enabled_;
};

} // namespace lexora
