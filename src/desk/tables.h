#pragma once
// The desk's tables of figures: read only, a row chosen whole, no row numbers.
#include <QStringList>

class QTableWidget;
class QWidget;

namespace desk {

// A table named name (objectName, for tests) with these headings; its last column takes the room left.
QTableWidget* makeTable(QWidget* parent, const QString& name, const QStringList& headings);

} // namespace desk
