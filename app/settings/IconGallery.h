#pragma once

#include <QFrame>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace lexora {

// The popup of the icon picker: a search over the catalog, its grid, and a field that takes any
// symbol by name. Made anew each time it opens, so the search and the name start empty.
class IconGallery : public QFrame {
    Q_OBJECT
public:
    explicit IconGallery(const QString& selection, QWidget* parent = nullptr);

    // Takes the typed name, as typed, when the symbol registry knows it.
    void applyCustom();

Q_SIGNALS:
    void chosen(const QString& name);

private:
    void showIcons();
    void showCustomPreview();

    QString selection_;
    QLineEdit* query_;
    QLineEdit* custom_;
    QLabel* preview_;
    QPushButton* apply_;
    QWidget* grid_;
};

} // namespace lexora
