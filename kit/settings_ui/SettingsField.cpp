/*
 * Gives text fields the settings look and wraps controls in a painted outline. The wrapper holds
 * the control in a layout without margins and keeps a second child above it, sized to the whole
 * wrapper, that paints the line and lets the mouse through.
 */
#include "kit/settings_ui/SettingsField.h"

#include "kit/settings_ui/SettingsStyle.h"

#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace orvane {

using namespace SettingsStyle;

namespace {

// Drawn over the control, so that the control's own background never hides it.
class OutlineOverlay final : public QWidget {
public:
    explicit OutlineOverlay(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(withAlpha(primary(palette()), kOutlineAlpha), kOutlineWidth));
        // A stroke is centred on its path, so half its width inward keeps it from being clipped.
        double inset = kOutlineWidth / 2;
        painter.drawRoundedRect(
            QRectF(rect()).adjusted(inset, inset, -inset, -inset), kOutlineRadius, kOutlineRadius);
    }
};

class Outline final : public QWidget {
public:
    explicit Outline(QWidget* control)
        : overlay_(new OutlineOverlay(this))
    {
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(control);
        // An outer layout then stretches or fixes the wrapper as it would the control.
        setSizePolicy(control->sizePolicy());
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        overlay_->setGeometry(rect());
        // The control joined the wrapper after the overlay, and so lies above it until this.
        overlay_->raise();
    }

private:
    OutlineOverlay* overlay_;
};

} // namespace

QLineEdit* settingsField(QLineEdit* field)
{
    field->setFrame(false);
    field->setFont(SettingsStyle::font(kFieldFont));
    field->setFixedHeight(kFieldHeight);
    setRole(field, "field");
    return field;
}

QWidget* outlinedControl(QWidget* control) { return new Outline(control); }

} // namespace orvane
