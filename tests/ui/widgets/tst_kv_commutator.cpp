// The switch-matrix control: its geometry as the input dialog uses it (16 switches in 8 lines),
// the drawn faces, the mapping of a point to a switch, the setter rules, the change
// notification from the mouse and the keyboard, and what assistive technologies read.
// Every check also holds at a device pixel ratio of 2 (the pixels are sampled per logical pixel).
#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "ui/widgets/kv_commutator.h"
#include "ui/widgets/kv_commutator_accessible.h"

namespace velnoris {
namespace {

const QColor kBlack(0, 0, 0);

// The colour of a logical pixel, sampled at its centre.
QColor Pixel(const QImage& image, int x, int y) {
  const qreal r = image.devicePixelRatio();
  return image.pixelColor(static_cast<int>(std::floor((x + 0.5) * r)),
                          static_cast<int>(std::floor((y + 0.5) * r)));
}

// The first device pixel of a logical pixel: the very corner of a figure starting there.
QColor CornerPixel(const QImage& image, int x, int y) {
  const qreal r = image.devicePixelRatio();
  return image.pixelColor(static_cast<int>(std::floor(x * r)), static_cast<int>(std::floor(y * r)));
}

// The matrix of the input dialog: 16 switches per line, 8 lines.
std::unique_ptr<TkvCommutator> MakeMatrix() {
  auto matrix = std::make_unique<TkvCommutator>();
  matrix->SetRowCount(16);
  matrix->SetLineCount(8);
  return matrix;
}

void SendMouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons held) {
  QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), button, held,
                    Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}
void Press(QWidget& w, QPoint at, Qt::MouseButton b = Qt::LeftButton) {
  SendMouse(w, QEvent::MouseButtonPress, at, b, b);
}
void MoveHeld(QWidget& w, QPoint at) {
  SendMouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
}
void Release(QWidget& w, QPoint at, Qt::MouseButton b = Qt::LeftButton) {
  SendMouse(w, QEvent::MouseButtonRelease, at, b, Qt::NoButton);
}

// The accessibility events the control sends, with the value each value change carries.
std::vector<QAccessible::Event> g_events;
std::vector<int> g_values;
void RecordEvent(QAccessibleEvent* event) {
  g_events.push_back(event->type());
  if (event->type() == QAccessible::ValueChanged)
    g_values.push_back(static_cast<QAccessibleValueChangeEvent*>(event)->value().toInt());
}

}  // namespace

class TestKvCommutator : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetAccessibleEventSink(RecordEvent); }

  void defaultsAfterConstruction() {
    TkvCommutator c;
    QCOMPARE(c.size(), QSize(194, 18));
    QCOMPARE(c.RowCount(), 12);
    QCOMPARE(c.LineCount(), 1);
    QCOMPARE(c.SwitchIndex(), 0);
    QCOMPARE(c.SwitchOn().Width(), 14);
    QCOMPARE(c.LedOn().Width(), 4);
    QCOMPARE(c.LedOff().Width(), 2);
    QCOMPARE(c.LedOn().Shape(), stEllipse);
    QCOMPARE(c.SwitchOn().BorderStyle(), bsRaised);
    QCOMPARE(c.BackBuffer().devicePixelRatio(), c.devicePixelRatioF());
    QCOMPARE(c.BackBuffer().size(), (QSizeF(194, 18) * c.devicePixelRatioF()).toSize());
  }

  void workedExampleGeometry_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("line");
    QTest::newRow("first") << 0 << 0;
    QTest::newRow("channel 84") << 4 << 5;
    QTest::newRow("end of first line") << 15 << 0;
    QTest::newRow("last") << 15 << 7;
  }
  void workedExampleGeometry() {
    QFETCH(int, position);
    QFETCH(int, line);
    auto m = MakeMatrix();
    m->SetBGColor(kBlack);  // the gaps, told apart from the gray faces
    m->SetSwitchIndex(-1);
    QCOMPARE(m->size(), QSize(258, 130));
    const int x0 = 2 + 16 * position, y0 = 2 + 16 * line;
    QCOMPARE(m->CellRect(position, line), QRect(QPoint(x0, y0), QPoint(15 + 16 * position,
                                                                        15 + 16 * line)));
    const QImage& off = m->BackBuffer();
    QCOMPARE(Pixel(off, x0 - 1, y0), kBlack);      // gap before the cell
    QCOMPARE(Pixel(off, x0 + 14, y0 + 13), kBlack);  // gap after it
    QCOMPARE(Pixel(off, x0, y0), kv_colors::gray);  // unlit: flat gray face
    QCOMPARE(Pixel(off, x0 + 13, y0 + 13), kv_colors::gray);
    // Unlit LED: 2 x 2 aqua, 6 pixels in.
    QCOMPARE(Pixel(off, x0 + 6, y0 + 6), kv_colors::aqua);
    QCOMPARE(Pixel(off, x0 + 7, y0 + 6), kv_colors::aqua);
    QCOMPARE(Pixel(off, x0 + 6, y0 + 7), kv_colors::aqua);
    QCOMPARE(Pixel(off, x0 + 5, y0 + 6), kv_colors::gray);
    QCOMPARE(Pixel(off, x0 + 8, y0 + 7), kv_colors::gray);

    m->SetSwitchIndex(16 * line + position);
    const QImage& on = m->BackBuffer();
    // Lit: a raised lime face, light left and top, dark right and bottom.
    QCOMPARE(Pixel(on, x0, y0 + 13), kv_colors::white);  // ring start: bottom-left corner
    QCOMPARE(Pixel(on, x0 + 12, y0), kv_colors::white);
    QCOMPARE(Pixel(on, x0 + 13, y0), kv_colors::gray);  // top-right corner is the dark side
    QCOMPARE(Pixel(on, x0 + 13, y0 + 13), kv_colors::gray);
    QCOMPARE(Pixel(on, x0 + 1, y0 + 13), kv_colors::gray);
    QCOMPARE(Pixel(on, x0 + 1, y0 + 1), kv_colors::lime);
    QCOMPARE(Pixel(on, x0 + 12, y0 + 12), kv_colors::lime);
    // Lit LED: a red 4 x 4 disc from 5 pixels in, its corners on the lime of the switch.
    QCOMPARE(Pixel(on, x0 + 6, y0 + 6), kv_colors::red);
    QCOMPARE(Pixel(on, x0 + 7, y0 + 7), kv_colors::red);
    QCOMPARE(Pixel(on, x0 + 5, y0 + 6), kv_colors::red);
    QCOMPARE(CornerPixel(on, x0 + 5, y0 + 5), kv_colors::lime);
    QCOMPARE(Pixel(on, x0 + 4, y0 + 6), kv_colors::lime);
    QCOMPARE(Pixel(on, x0 + 9, y0 + 6), kv_colors::lime);
  }

  void loweredFrame() {
    auto m = MakeMatrix();
    m->SetBGColor(kBlack);
    const QImage& b = m->BackBuffer();
    QCOMPARE(Pixel(b, 0, 0), kv_colors::gray);
    QCOMPARE(Pixel(b, 256, 0), kv_colors::gray);
    QCOMPARE(Pixel(b, 257, 0), kBlack);  // the last line excludes its end point
    QCOMPARE(Pixel(b, 0, 128), kv_colors::gray);
    QCOMPARE(Pixel(b, 0, 129), kv_colors::white);
    QCOMPARE(Pixel(b, 257, 1), kv_colors::white);
    QCOMPARE(Pixel(b, 257, 129), kv_colors::white);
    m->SetBorderStyle(bsNone);
    QCOMPARE(Pixel(m->BackBuffer(), 0, 0), kBlack);
  }

  void faceChangesRepaintAtOnce() {
    auto m = MakeMatrix();
    m->SwitchOn().SetActiveColor(kv_colors::blue);
    QCOMPARE(Pixel(m->BackBuffer(), 3, 3), kv_colors::blue);
    QCOMPARE(CornerPixel(m->BackBuffer(), 7, 7), kv_colors::blue);  // LED corner sits on it
    m->SwitchOff().SetInactiveColor(kBlack);
    QCOMPARE(Pixel(m->BackBuffer(), 2 + 16 + 5, 2 + 16 + 6), kBlack);  // the unlit face
    QCOMPARE(Pixel(m->BackBuffer(), 2 + 16 + 6, 2 + 16 + 6), kv_colors::aqua);
  }

  void bevelRingsOfAFace() {
    // A lowered 6 x 6 face with two rings: dark up the left and along the top, light down the
    // right and back along the bottom; each corner belongs to the segment that starts there.
    TkvCommutator c;
    TSwitchLedOn& face = c.LedOn();
    face.SetShape(stRectangle);
    face.SetWidth(6);
    face.SetHeight(6);
    face.SetHilightColor(kv_colors::white);
    face.SetShaddowColor(kBlack);
    face.SetBorderWidth(2);
    face.SetBorderStyle(bsLowered);
    const QImage& f = face.FaceBitmap();
    QCOMPARE(CornerPixel(f, 0, 5), kBlack);
    QCOMPARE(CornerPixel(f, 0, 0), kBlack);
    QCOMPARE(CornerPixel(f, 4, 0), kBlack);
    QCOMPARE(CornerPixel(f, 5, 0), kv_colors::white);
    QCOMPARE(CornerPixel(f, 5, 5), kv_colors::white);
    QCOMPARE(CornerPixel(f, 1, 4), kBlack);
    QCOMPARE(CornerPixel(f, 1, 1), kBlack);
    QCOMPARE(CornerPixel(f, 4, 1), kv_colors::white);
    QCOMPARE(CornerPixel(f, 2, 4), kv_colors::white);
    QCOMPARE(CornerPixel(f, 2, 2), kv_colors::red);
    QCOMPARE(CornerPixel(f, 3, 3), kv_colors::red);
    face.SetBorderStyle(bsRaised);  // the sides exchange their colours
    QCOMPARE(CornerPixel(f, 0, 0), kv_colors::white);
    QCOMPARE(CornerPixel(f, 5, 5), kBlack);
  }

  void ledsCanBeHidden() {
    auto m = MakeMatrix();
    m->SetShowLed(false);
    QCOMPARE(Pixel(m->BackBuffer(), 2 + 6, 2 + 6), kv_colors::lime);
    QCOMPARE(Pixel(m->BackBuffer(), 18 + 6, 2 + 6), kv_colors::gray);
  }

  void refusedShapeLeavesTheFace_data() {
    QTest::addColumn<int>("value");
    QTest::newRow("1") << 1;
    QTest::newRow("3") << 3;
    QTest::newRow("5") << 5;
  }
  void refusedShapeLeavesTheFace() {
    QFETCH(int, value);
    TkvCommutator c;
    c.SwitchOn().SetShape(stRoundRect);
    const QImage before = c.SwitchOn().FaceBitmap().copy();
    c.SwitchOn().SetShape(static_cast<TShapeType>(value));
    QCOMPARE(c.SwitchOn().Shape(), stRoundRect);
    QCOMPARE(c.SwitchOn().FaceBitmap(), before);
  }

  void resizedLedKeepsItsOwnSize() {
    auto m = MakeMatrix();
    m->LedOn().SetWidth(6);
    m->LedOn().SetHeight(6);
    m->LedOn().SetShape(stRectangle);
    m->LedOn().SetBorderStyle(bsSingle);
    m->LedOn().SetBorderColor(kBlack);
    const QImage& b = m->BackBuffer();
    QCOMPARE(m->LedOn().FaceBitmap().size(), (QSizeF(6, 6) * b.devicePixelRatio()).toSize());
    QCOMPARE(Pixel(b, 2 + 4, 2 + 4), kBlack);   // (14 - 6) / 2 = 4 in, outline
    QCOMPARE(Pixel(b, 2 + 6, 2 + 6), kv_colors::red);
    QCOMPARE(Pixel(b, 2 + 3, 2 + 4), kv_colors::lime);
  }

  void hitTestAtCellEdges_data() {
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("expected");
    QTest::newRow("top-left corner of the frame") << QPoint(0, 0) << 0;
    QTest::newRow("last column of switch 0") << QPoint(15, 15) << 0;
    QTest::newRow("first column of switch 1") << QPoint(16, 0) << 1;
    QTest::newRow("first pixel of line 1") << QPoint(0, 16) << 16;
    QTest::newRow("last pixel of switch 17") << QPoint(31, 31) << 17;
    QTest::newRow("first pixel of switch 84") << QPoint(64, 80) << 84;
    QTest::newRow("last pixel of switch 84") << QPoint(79, 95) << 84;
    QTest::newRow("last pixel of the last switch") << QPoint(255, 127) << 127;
    QTest::newRow("right margin counts as the last position") << QPoint(256, 40) << 47;
    QTest::newRow("bottom margin counts as the last line") << QPoint(20, 129) << 113;
    QTest::newRow("past the extent: nothing") << QPoint(257, 40) << 50;
  }
  void hitTestAtCellEdges() {
    QFETCH(QPoint, at);
    QFETCH(int, expected);
    auto m = MakeMatrix();
    m->SetSwitchIndex(50);
    m->HitTest(at.x(), at.y());
    QCOMPARE(m->SwitchIndex(), expected);
    // A press does the same.
    m->SetSwitchIndex(50);
    Press(*m, at);
    Release(*m, at);
    QCOMPARE(m->SwitchIndex(), expected);
  }

  void verticalOrientationExchangesTheAxes() {
    auto m = MakeMatrix();
    m->SetOrientation(voVertical);
    QCOMPARE(m->size(), QSize(130, 258));
    QCOMPARE(m->CellRect(3, 2), QRect(2 + 32, 2 + 48, 14, 14));
    m->HitTest(2 + 32, 2 + 48);
    QCOMPARE(m->SwitchIndex(), 2 * 16 + 3);
    QCOMPARE(Pixel(m->BackBuffer(), 2 + 32 + 6, 2 + 48 + 6), kv_colors::red);
  }

  void countsAreClamped_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("zero") << 0 << 1;
    QTest::newRow("negative") << -7 << 1;
    QTest::newRow("250") << 250 << 100;
    QTest::newRow("in range") << 37 << 37;
  }
  void countsAreClamped() {
    QFETCH(int, value);
    QFETCH(int, expected);
    TkvCommutator c;
    c.SetRowCount(value);
    c.SetLineCount(value);
    QCOMPARE(c.RowCount(), expected);
    QCOMPARE(c.LineCount(), expected);
  }

  void switchIndexRules() {
    auto m = MakeMatrix();
    QSignalSpy spy(m.get(), &TkvCommutator::OnChange);
    m->SetSwitchIndex(0);  // unchanged
    QCOMPARE(spy.count(), 0);

    m->SetSwitchIndex(84);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<TkvCommutator*>(), m.get());
    QCOMPARE(m->SwitchRow(), 4);
    QCOMPARE(m->SwitchLine(), 5);
    QCOMPARE(Pixel(m->BackBuffer(), 2 + 64 + 6, 2 + 80 + 6), kv_colors::red);  // drawn before

    m->SetSwitchIndex(128);  // past the last switch
    QCOMPARE(m->SwitchIndex(), 0);
    QCOMPARE(spy.count(), 2);
    m->SetSwitchIndex(500);  // also when switch 0 is lit already
    QCOMPARE(m->SwitchIndex(), 0);
    QCOMPARE(spy.count(), 3);

    m->SetSwitchIndex(-1);
    QCOMPARE(m->SwitchRow(), -1);
    QCOMPARE(m->SwitchLine(), 0);
    QCOMPARE(spy.count(), 4);
    QCOMPARE(Pixel(m->BackBuffer(), 2 + 6, 2 + 6), kv_colors::aqua);  // none lit
  }

  void reducedCountsLightSwitchZeroSilently() {
    auto m = MakeMatrix();
    m->SetSwitchIndex(127);
    QSignalSpy spy(m.get(), &TkvCommutator::OnChange);
    m->SetLineCount(4);
    QCOMPARE(m->SwitchIndex(), 0);
    QCOMPARE(m->size(), QSize(258, 66));
    m->SetSwitchIndex(40);
    m->SetRowCount(11);  // 40 still exists: stays, now at line 3, position 7
    QCOMPARE(m->SwitchIndex(), 40);
    QCOMPARE(m->SwitchLine(), 3);
    QCOMPARE(m->SwitchRow(), 7);
    m->SetRowCount(8);
    QCOMPARE(m->SwitchIndex(), 0);
    QCOMPARE(spy.count(), 1);  // only the explicit SetSwitchIndex(40)
  }

  void oddThicknessIsRoundedUp() {
    TkvCommutator c;
    c.SetSwitchHeight(13);
    QCOMPARE(c.size(), QSize(194, 18));  // 13 + 4 = 17, raised to 18
    c.SetLineCount(2);
    QCOMPARE(c.height(), 2 * 13 + 4 + 2);
  }

  void withoutAutoSizeTheCountsFollowTheSize() {
    auto m = MakeMatrix();
    m->SetSwitchIndex(100);
    QSignalSpy spy(m.get(), &TkvCommutator::OnChange);
    m->SetAutoSize(false);
    m->show();  // a hidden widget hears of its new size only when shown
    m->resize(100, 40);
    QCOMPARE(m->size(), QSize(100, 40));
    QCOMPARE(m->RowCount(), (100 + 2 - 4) / 16);
    QCOMPARE(m->LineCount(), (40 + 2 - 4) / 16);
    QCOMPARE(m->SwitchIndex(), 0);
    m->resize(5, 5);  // too small for a switch: one switch all the same
    QCOMPARE(m->RowCount(), 1);
    QCOMPARE(m->LineCount(), 1);
    QCOMPARE(spy.count(), 0);
  }

  void pressOnTheLitSwitch() {
    auto m = MakeMatrix();
    m->SetSwitchIndex(17);
    QSignalSpy spy(m.get(), &TkvCommutator::OnChange);
    Press(*m, {20, 20});
    Release(*m, {20, 20});
    QCOMPARE(m->SwitchIndex(), 17);
    QCOMPARE(spy.count(), 0);

    m->SetAllowAllUp(true);
    Press(*m, {20, 20});
    Release(*m, {20, 20});
    QCOMPARE(m->SwitchIndex(), -1);
    QCOMPARE(m->SwitchRow(), -1);
    QCOMPARE(m->SwitchLine(), 0);
    QCOMPARE(spy.count(), 1);
    Press(*m, {20, 20});
    QCOMPARE(m->SwitchIndex(), 17);
    QCOMPARE(spy.count(), 2);
  }

  void otherButtonsDoNothing() {
    auto m = MakeMatrix();
    QSignalSpy spy(m.get(), &TkvCommutator::OnChange);
    Press(*m, {40, 40}, Qt::RightButton);
    MoveHeld(*m, {60, 60});
    QCOMPARE(m->SwitchIndex(), 0);
    QCOMPARE(spy.count(), 0);
  }

  void dragSelectsUnderThePointer() {
    auto m = MakeMatrix();
    QSignalSpy spy(m.get(), &TkvCommutator::OnChange);
    MoveHeld(*m, {40, 40});  // no press yet: nothing
    QCOMPARE(spy.count(), 0);

    Press(*m, {16, 0});
    QCOMPARE(m->SwitchIndex(), 1);
    MoveHeld(*m, {20, 5});  // same switch: no event
    MoveHeld(*m, {85, 37});
    QCOMPARE(m->SwitchIndex(), 2 * 16 + 5);
    QCOMPARE(spy.count(), 2);

    MoveHeld(*m, {300, 37});  // left the control: stops selecting
    MoveHeld(*m, {85, -3});
    MoveHeld(*m, {85, 131});
    QCOMPARE(m->SwitchIndex(), 37);
    MoveHeld(*m, {256, 130});  // the far edges still count as inside
    QCOMPARE(m->SwitchIndex(), 127);
    MoveHeld(*m, {5, 120});  // came back with the button held: resumes
    QCOMPARE(m->SwitchIndex(), 112);
    QCOMPARE(spy.count(), 4);

    Release(*m, {5, 120});
    MoveHeld(*m, {40, 40});
    QCOMPARE(m->SwitchIndex(), 112);
    QCOMPARE(spy.count(), 4);
  }

  void arrowKeysMoveTheLitSwitch() {
    auto m = MakeMatrix();
    m->SetSwitchIndex(84);
    QSignalSpy spy(m.get(), &TkvCommutator::OnChange);
    QTest::keyClick(m.get(), Qt::Key_Right);
    QCOMPARE(m->SwitchIndex(), 85);
    QTest::keyClick(m.get(), Qt::Key_Down);
    QCOMPARE(m->SwitchIndex(), 101);
    QTest::keyClick(m.get(), Qt::Key_Up);
    QTest::keyClick(m.get(), Qt::Key_Up);
    QCOMPARE(m->SwitchIndex(), 69);
    QTest::keyClick(m.get(), Qt::Key_Home);
    QCOMPARE(m->SwitchIndex(), 64);
    QTest::keyClick(m.get(), Qt::Key_Left);  // stops at the start of the line
    QCOMPARE(m->SwitchIndex(), 64);
    QTest::keyClick(m.get(), Qt::Key_End);
    QCOMPARE(m->SwitchIndex(), 79);
    QCOMPARE(spy.count(), 6);

    m->SetOrientation(voVertical);  // along a line is now up and down
    QTest::keyClick(m.get(), Qt::Key_Up);
    QCOMPARE(m->SwitchIndex(), 78);
    QTest::keyClick(m.get(), Qt::Key_Right);
    QCOMPARE(m->SwitchIndex(), 94);

    m->SetSwitchIndex(-1);
    QTest::keyClick(m.get(), Qt::Key_Down);
    QCOMPARE(m->SwitchIndex(), 0);
  }

  void accessibleNameAndValue() {
    auto m = MakeMatrix();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(m.get());
    QVERIFY(face != nullptr);
    QCOMPARE(face->role(), QAccessible::Slider);
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Commutateur"));
    m->setAccessibleName(QStringLiteral("Entr\u00e9es"));
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Entr\u00e9es"));

    QAccessibleValueInterface* value = face->valueInterface();
    QVERIFY(value != nullptr);
    QCOMPARE(value->maximumValue().toInt(), 127);
    QCOMPARE(value->minimumValue().toInt(), 0);

    g_events.clear();
    g_values.clear();
    m->SetSwitchIndex(84);
    QCOMPARE(value->currentValue().toInt(), 84);
    QCOMPARE(face->text(QAccessible::Value), QStringLiteral("85"));
    QCOMPARE(g_values, std::vector<int>{84});
    QCOMPARE(std::count(g_events.begin(), g_events.end(), QAccessible::ValueChanged), 1);

    m->SetSwitchNamer([](int index) { return QStringLiteral("voie %1").arg(index); });
    QCOMPARE(face->text(QAccessible::Value), QStringLiteral("voie 84"));

    // A value set through the interface selects, and is told like any other change.
    QSignalSpy spy(m.get(), &TkvCommutator::OnChange);
    value->setCurrentValue(3);
    QCOMPARE(m->SwitchIndex(), 3);
    QCOMPARE(spy.count(), 1);

    // A lit switch that a smaller matrix loses: switch 0, told to the reader, not to OnChange.
    m->SetSwitchIndex(5);
    g_events.clear();
    m->SetLineCount(1);  // switch 5 is still there
    QCOMPARE(std::count(g_events.begin(), g_events.end(), QAccessible::ValueChanged), 0);
    m->SetRowCount(4);
    QCOMPARE(std::count(g_events.begin(), g_events.end(), QAccessible::ValueChanged), 1);
    QCOMPARE(g_values.back(), 0);
    QCOMPARE(value->currentValue().toInt(), 0);
    QCOMPARE(spy.count(), 2);
  }
};

}  // namespace velnoris

QTEST_MAIN(velnoris::TestKvCommutator)
#include "tst_kv_commutator.moc"
