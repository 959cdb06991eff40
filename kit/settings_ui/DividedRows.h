#pragma once

#include <QWidget>

class QVBoxLayout;

namespace orvane {

// A card's rows on the card fill, rounded 10, with a divider inset 14 from each side before every
// row but the first.
class DividedRows : public QWidget {
public:
    explicit DividedRows(QWidget* parent = nullptr);

    void addRow(QWidget* row);
    int rowCount() const { return rows_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* layout_;
    int rows_ = 0;
};

// The 1-pixel separator line between rows.
class Divider final : public QWidget {
public:
    explicit Divider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The 1-pixel rule between a sidebar and its content: the primary colour at `alpha`.
class VerticalRule final : public QWidget {
public:
    explicit VerticalRule(double alpha, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double alpha_;
};

} // namespace orvane
