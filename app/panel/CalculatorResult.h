#pragma once

#include <QWidget>

class QLabel;

namespace lexora {

// The large calculator line of the list screen: expression, "=", and the result, which the user
// can select. The three texts shrink together down to half their size before they are cut.
class CalculatorResult : public QWidget {
public:
    static constexpr int kFont = 24;
    static constexpr double kMinScale = 0.5;

    explicit CalculatorResult(QWidget* parent = nullptr);

    void set(const QString& expression, const QString& result);
    QLabel* expressionLabel() const { return expression_; }
    QLabel* resultLabel() const { return result_; }
    // The font size that fits `natural` pixels of text at full size into `available`.
    static int fittedFontSize(double natural, double available);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();

    QLabel* expression_;
    QLabel* equals_;
    QLabel* result_;
};

} // namespace lexora
