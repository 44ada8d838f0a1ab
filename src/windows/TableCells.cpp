#include "windows/TableCells.h"

#include <QSignalBlocker>
#include <QTableWidget>
#include <algorithm>

namespace {

// A centred cell that answers its text and its alignment from members instead of storing them as
// item data: one allocation fewer and no variants per cell, which tells on tables of 100 000 rows.
// The text shares the caller's string. Anything set later is stored and answered as usual.
class CentredCell final : public QTableWidgetItem {
public:
    explicit CentredCell(const QString &text) : text_(text) {}

    // Whether the cell still holds only what it was made with, so it can be given another text.
    bool plain() const { return plain_; }
    // Changes the text without telling the model: the caller tells it once for every cell.
    void setTextQuietly(const QString &text) { text_ = text; }

    QVariant data(int role) const override {
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return text_;
        QVariant stored = QTableWidgetItem::data(role);
        if (role == Qt::TextAlignmentRole && !stored.isValid())
            return int(Qt::AlignCenter);
        return stored;
    }

    void setData(int role, const QVariant &value) override {
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            text_ = value.toString();
        plain_ = false;
        QTableWidgetItem::setData(role, value);
    }

    QTableWidgetItem *clone() const override { return new CentredCell(*this); }

private:
    QString text_;
    bool plain_ = true;
};

} // namespace

QTableWidgetItem *TableCells::centred(const QString &text) {
    return new CentredCell(text);
}

void TableCells::fillColumn(QTableWidget *table, int column, const QStringList &texts) {
    const int rows = static_cast<int>(std::min<qsizetype>(texts.size(), table->rowCount()));
    if (rows == 0)
        return;
    QAbstractItemModel *model = table->model();
    {
        // The model's notice of each cell makes the view work out that cell's place on screen;
        // one notice for the whole column does the same work once.
        const QSignalBlocker quiet(model);
        for (int row = 0; row < rows; ++row)
            table->setItem(row, column, centred(texts.at(row)));
    }
    emit model->dataChanged(model->index(0, column), model->index(rows - 1, column));
}

void TableCells::showColumns(QTableWidget *table, const QList<QStringList> &columns, int rows) {
    table->selectionModel()->clear();
    table->setRowCount(rows);
    const int width = table->columnCount();
    if (rows == 0 || width == 0)
        return;
    QAbstractItemModel *model = table->model();
    {
        const QSignalBlocker quiet(model);
        for (int column = 0; column < width; ++column) {
            const QStringList texts = columns.value(column);
            const int filled = static_cast<int>(std::min<qsizetype>(texts.size(), rows));
            for (int row = 0; row < rows; ++row) {
                QTableWidgetItem *item = table->item(row, column);
                auto *cell = dynamic_cast<CentredCell *>(item);
                if (row >= filled) {
                    if (item)
                        delete table->takeItem(row, column);
                } else if (cell && cell->plain()) {
                    cell->setTextQuietly(texts.at(row));
                } else {
                    table->setItem(row, column, centred(texts.at(row)));
                }
            }
        }
    }
    emit model->dataChanged(model->index(0, 0), model->index(rows - 1, width - 1));
}

void TableCells::showList(QTableWidget *table, const QStringList &texts) {
    table->setRowCount(static_cast<int>(texts.size()));
    fillColumn(table, 0, texts);
}

QStringList TableCells::columnTexts(const QTableWidget *table, int column) {
    QStringList out;
    out.reserve(table->rowCount());
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *item = table->item(row, column);
        out << (item ? item->text() : QString());
    }
    return out;
}
