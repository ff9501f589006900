/*
 * Gives Qt's accessibility layer its view of the switch matrix. A factory, registered once, wraps
 * a commutator in an interface object that keeps no copy of the lit switch: names, values and
 * limits are read from the widget at each query, and a new value is written back through its
 * setter. Events travel apart from this, through one function pointer shared by the whole process.
 */
#include "ui/widgets/kv_commutator_accessible.h"

#include "ui/widgets/kv_commutator.h"

namespace velnoris {
namespace {

QAccessibleInterface* CommutatorFactory(const QString& className, QObject* object) {
  // Null tells Qt that this factory does not handle the class, so that others can be tried.
  if (className != QLatin1String(TkvCommutator::staticMetaObject.className())) return nullptr;
  auto* commutator = qobject_cast<TkvCommutator*>(object);
  return commutator != nullptr ? new TkvCommutatorAccessible(commutator) : nullptr;
}

AccessibleEventSink g_eventSink = &QAccessible::updateAccessibility;

}  // namespace

AccessibleEventSink SetAccessibleEventSink(AccessibleEventSink sink) {
  const AccessibleEventSink previous = g_eventSink;
  // Null restores the default, so the pointer can be called without a check.
  g_eventSink = sink != nullptr ? sink : &QAccessible::updateAccessibility;
  return previous;
}

void SendAccessibleEvent(QAccessibleEvent* event) { g_eventSink(event); }

TkvCommutatorAccessible::TkvCommutatorAccessible(TkvCommutator* commutator)
    : QAccessibleWidget(commutator, QAccessible::Slider) {}

TkvCommutator* TkvCommutatorAccessible::Commutator() const {
  return static_cast<TkvCommutator*>(widget());
}

void* TkvCommutatorAccessible::interface_cast(QAccessible::InterfaceType type) {
  // The cast is needed because the result is a void pointer: the value interface is the second
  // base and has its own address within the object.
  if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

QString TkvCommutatorAccessible::text(QAccessible::Text kind) const {
  switch (kind) {
    case QAccessible::Name: {
      const QString name = widget()->accessibleName();
      return name.isEmpty() ? QStringLiteral("Commutateur") : name;
    }
    case QAccessible::Value: return Commutator()->SwitchName(Commutator()->SwitchIndex());
    default: return QAccessibleWidget::text(kind);
  }
}

QVariant TkvCommutatorAccessible::currentValue() const { return Commutator()->SwitchIndex(); }

void TkvCommutatorAccessible::setCurrentValue(const QVariant& value) {
  Commutator()->SetSwitchIndex(value.toInt());
}

// Indices run from 0 through all lines, so 12 positions on 1 line give 11.
QVariant TkvCommutatorAccessible::maximumValue() const {
  return Commutator()->RowCount() * Commutator()->LineCount() - 1;
}

QVariant TkvCommutatorAccessible::minimumValue() const {
  // -1 stands for no switch lit.
  return Commutator()->AllowAllUp() ? -1 : 0;
}

QVariant TkvCommutatorAccessible::minimumStepSize() const { return 1; }

void InstallCommutatorAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(CommutatorFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace velnoris
