// The colour choice: the named colours, a colour none of them is, a system colour kept as its
// own value, and the custom colour through the picker (chosen or cancelled).
#include <QSignalSpy>
#include <QtTest>

#include <optional>

#include "ui/dialogs/color_combo_box.h"

namespace velnoris {

class TestColorComboBox : public QObject {
  Q_OBJECT

 private slots:
  void namedColoursAndTheirValues() {
    TColorComboBox box;
    QCOMPARE(box.count(), 17);  // sixteen colours and the picker entry
    box.SetColor(0x0000FF);
    QCOMPARE(box.currentText(), QStringLiteral("Rouge"));
    box.SetColor(0x00FF00);
    QCOMPARE(box.currentText(), QStringLiteral("Citron vert"));
    QCOMPARE(TColorComboBox::SwatchOf(0x00FF00), QColor(0, 255, 0));
    QCOMPARE(TColorComboBox::SwatchOf(0xFF0000), QColor(0, 0, 255));  // 0x00BBGGRR
    QCOMPARE(TColorComboBox::ValueOf(QColor(0x12, 0x34, 0x56)), 0x563412u);
  }

  void otherValuesShowAsACustomEntryAndStayUnchanged() {
    TColorComboBox box;
    QSignalSpy changed(&box, &TColorComboBox::ColorChanged);
    box.SetColor(0x80000005);  // the window colour of the system
    QCOMPARE(box.Color(), 0x80000005u);
    QCOMPARE(box.count(), 18);
    QCOMPARE(TColorComboBox::SwatchOf(0x80000005), QColor(255, 255, 255));
    box.SetColor(0x123456);
    QCOMPARE(box.Color(), 0x123456u);
    QCOMPARE(box.count(), 18);  // one custom entry at a time
    box.SetColor(0x123456);     // unchanged: no signal
    QCOMPARE(changed.count(), 2);
    box.SetColor(0xFFFFFF);
    QCOMPARE(box.count(), 17);
    QCOMPARE(box.currentText(), QStringLiteral("Blanc"));
  }

  void thePickerEntryAsksForAColour() {
    TColorComboBox box;
    box.SetColor(0x008000);
    std::optional<QColor> answer = QColor(10, 20, 30);
    QColor offered;
    box.SetColorPicker([&](const QColor& initial, QWidget*) {
      offered = initial;
      return answer;
    });
    QSignalSpy changed(&box, &TColorComboBox::ColorChanged);
    box.setCurrentIndex(box.PickerIndex());
    QCOMPARE(offered, QColor(0, 128, 0));
    QCOMPARE(box.Color(), TColorComboBox::ValueOf(QColor(10, 20, 30)));
    QCOMPARE(changed.count(), 1);

    answer.reset();  // cancelled: the colour and the entry stay
    const int shown = box.currentIndex();
    box.setCurrentIndex(box.PickerIndex());
    QCOMPARE(box.Color(), TColorComboBox::ValueOf(QColor(10, 20, 30)));
    QCOMPARE(box.currentIndex(), shown);
    QCOMPARE(changed.count(), 1);
  }
};

}  // namespace velnoris

QTEST_MAIN(velnoris::TestColorComboBox)
#include "tst_color_combo_box.moc"
