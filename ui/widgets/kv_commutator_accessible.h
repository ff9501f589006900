#pragma once
// What assistive technologies see of the switch-matrix control, which paints itself: a slider
// named after the control whose value is the lit switch, announced on every change.
#include <QAccessibleWidget>

namespace velnoris {

class TkvCommutator;

class TkvCommutatorAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit TkvCommutatorAccessible(TkvCommutator* commutator);

  void* interface_cast(QAccessible::InterfaceType type) override;
  QString text(QAccessible::Text kind) const override;

  QVariant currentValue() const override;
  void setCurrentValue(const QVariant& value) override;
  QVariant maximumValue() const override;
  QVariant minimumValue() const override;
  QVariant minimumStepSize() const override;

 private:
  TkvCommutator* Commutator() const;
};

// Registers the interface above with Qt's accessibility; the control calls it once.
void InstallCommutatorAccessibility();

// Where the control's change events go: QAccessible::updateAccessibility unless replaced (a
// test without an accessibility bus replaces it to see them). Returns the previous sink.
using AccessibleEventSink = void (*)(QAccessibleEvent* event);
AccessibleEventSink SetAccessibleEventSink(AccessibleEventSink sink);
void SendAccessibleEvent(QAccessibleEvent* event);

}  // namespace velnoris
