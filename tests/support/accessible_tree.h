#pragma once
// The accessible tree of a window as a screen reader walks it: from the window's interface down
// through every child, each object's role, name, description and value.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

namespace velnoris::test_support {

struct AccessibleNode {
  QAccessible::Role role = QAccessible::NoRole;
  QString name;
  QString description;
  QString value;
};

inline void CollectAccessible(QAccessibleInterface* node, QList<AccessibleNode>& out, int depth) {
  if (node == nullptr || !node->isValid() || depth > 32) return;  // a cycle ends the walk
  AccessibleNode read{node->role(), node->text(QAccessible::Name),
                      node->text(QAccessible::Description), node->text(QAccessible::Value)};
  if (read.value.isEmpty() && node->valueInterface() != nullptr)
    read.value = node->valueInterface()->currentValue().toString();
  out.push_back(read);
  for (int i = 0; i < node->childCount(); ++i) CollectAccessible(node->child(i), out, depth + 1);
}

inline QList<AccessibleNode> AccessibleTree(QObject* window) {
  QList<AccessibleNode> nodes;
  CollectAccessible(QAccessible::queryAccessibleInterface(window), nodes, 0);
  return nodes;
}

// The nodes whose description is `description`.
inline QList<AccessibleNode> WithDescription(const QList<AccessibleNode>& nodes, const QString& description) {
  QList<AccessibleNode> found;
  for (const AccessibleNode& node : nodes)
    if (node.description == description) found.push_back(node);
  return found;
}

inline QList<AccessibleNode> WithName(const QList<AccessibleNode>& nodes, const QString& name) {
  QList<AccessibleNode> found;
  for (const AccessibleNode& node : nodes)
    if (node.name == name) found.push_back(node);
  return found;
}

}  // namespace velnoris::test_support
