#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;

namespace lexora {

// A command of the footer bar: its title and the key caps that trigger it. The title brightens
// while the pointer is over it; that is the only hover feedback.
class FooterButton : public QWidget {
public:
    FooterButton(const QString& title, const QStringList& keys, std::function<void()> action,
        QWidget* parent = nullptr);

    QString title() const;
    const QStringList& keys() const { return keys_; }
    bool isHovered() const { return hovered_; }
    void click();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setHovered(bool hovered);

    QLabel* title_;
    QStringList keys_;
    std::function<void()> action_;
    bool hovered_ = false;
};

// The thin upright line between footer commands.
class FooterSeparator : public QWidget {
public:
    explicit FooterSeparator(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace lexora
