#pragma once

#include <QWidget>
#include <optional>
#include <vector>

class QLabel;

namespace orvane {

// A header line of column titles, 12 apart, padded 14 and 7: a column with a width is exactly
// that wide, the others share what is left.
class TableHeader : public QWidget {
public:
    struct Column {
        QString title;
        std::optional<int> width;
    };

    explicit TableHeader(std::vector<Column> columns, QWidget* parent = nullptr);

    QLabel* column(int index) const { return labels_[size_t(index)]; }

private:
    std::vector<QLabel*> labels_;
};

} // namespace orvane
