#pragma once
// An action of an editor page: its key works anywhere on the page, and a button in row shows its name and
// key, so every action is reachable by keyboard and by mouse alike.
#include <QAction>
#include <QBoxLayout>
#include <QPushButton>
#include <functional>

namespace editor {

inline QAction* addPageAction(QWidget* page, QBoxLayout* row, const QString& text, const QKeySequence& key,
                              const std::function<void()>& slot) {
    auto* action = new QAction(text, page);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(action, &QAction::triggered, page, slot);
    page->addAction(action);
    auto* button = new QPushButton(text + QStringLiteral("  ") + key.toString(QKeySequence::NativeText), page);
    button->setAccessibleName(text);
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    row->addWidget(button);
    return action;
}

} // namespace editor
