#pragma once

#include <QPointer>
#include <QToolButton>

namespace lexora {

class IconGallery;

// The round button that shows an action's symbol and opens the icon gallery under it.
class IconPicker : public QToolButton {
    Q_OBJECT
public:
    // The button's help text, whatever symbol it shows.
    static constexpr const char* kHelp = "Выбрать иконку";

    explicit IconPicker(QWidget* parent = nullptr);

    QString selection() const { return selection_; }
    // Shows `name`; tells no one (only a user's choice is written back).
    void setSelection(const QString& name);

    // The open gallery, or null.
    IconGallery* gallery() const { return gallery_; }

Q_SIGNALS:
    void selectionChanged(const QString& name);

private:
    void toggle();
    void choose(const QString& name);
    void showSymbol();

    QString selection_;
    QPointer<IconGallery> gallery_;
};

} // namespace lexora
