#pragma once

class QLineEdit;
class QWidget;

namespace orvane {

// Gives a text field the settings look: no frame, 13-pixel text, padded 8, 26 high, on the field
// fill rounded 7. Returns the field.
QLineEdit* settingsField(QLineEdit* field);

// Wraps `control` in a thin outline (radius 6, 1 pixel, primary at 0.15) drawn inside its bounds.
QWidget* outlinedControl(QWidget* control);

} // namespace orvane
