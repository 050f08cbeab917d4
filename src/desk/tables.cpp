#include "desk/tables.h"

#include <QHeaderView>
#include <QTableWidget>

namespace desk {

QTableWidget* makeTable(QWidget* parent, const QString& name, const QStringList& headings) {
    auto* table = new QTableWidget(parent);
    table->setObjectName(name);
    table->setColumnCount(int(headings.size()));
    table->setHorizontalHeaderLabels(headings);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

} // namespace desk
