// The progress window: created hidden with empty lines, the texts of a configuration load
// (the second line never set stays empty), the bar's range and position, the share done as the
// platform reports it, and its drawing (yellow inside a blue frame).
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>
#include <QtTest>

#include "ui/base/core_text.h"
#include "ui/windows/frm_progress.h"

namespace velnoris {

class TestFrmProgress : public QObject {
  Q_OBJECT

 private slots:
  void createdHiddenWithEmptyLines() {
    TfmProgress window;
    QCOMPARE(window.objectName(), QStringLiteral("fmProgress"));
    QVERIFY(!window.isVisible());
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(window.size(), QSize(361, 105));
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QCOMPARE(window.pos(), QPoint(365, 315));
    QCOMPARE(window.Line1(), QString());
    QCOMPARE(window.Line2(), QString());
    // The side margins are equal: 16 pixels on the left and 361 - 16 - 329 = 16 on the right.
    QCOMPARE(window.Bar()->geometry(), QRect(16, 72, 329, 16));
  }

  void configurationLoadTexts() {
    TfmProgress window;
    window.ShowProgress();
    QVERIFY(window.isVisible());
    // Given as cp1252 bytes and converted, then compared below with the Unicode literal, so the
    // accents are checked on the way to the window.
    const QString groups = FromCp1252("Chargement des param\xE8tres des groupes...");
    const QString inputs = FromCp1252("Chargement des param\xE8tres des entr\xE9" "es...");
    window.SetProgress(0, 7, groups, QString());
    QCOMPARE(window.Line1(), QStringLiteral("Chargement des param\u00e8tres des groupes..."));
    QCOMPARE(window.Bar()->minimum(), 0);
    QCOMPARE(window.Bar()->maximum(), 7);
    // The range has to be set first: QProgressBar ignores a value outside it, and 3 lies within 0
    // to 7.
    window.SetProgressPosition(3);
    QCOMPARE(window.Bar()->value(), 3);

    window.SetProgress(0, 127, inputs, QString());
    QCOMPARE(window.Line1(), inputs);
    QCOMPARE(window.Bar()->maximum(), 127);
    QCOMPARE(window.Line2(), QString());

    window.SetProgress(0, 10, QString(), QStringLiteral("seconde"));  // empty: line 1 kept
    QCOMPARE(window.Line1(), inputs);
    QCOMPARE(window.Line2(), QStringLiteral("seconde"));

    window.HideProgress();
    QVERIFY(!window.isVisible());
    QCOMPARE(window.Line1(), inputs);  // texts stay until changed
  }

  void setProgressDispatchesPendingEvents() {
    TfmProgress window;
    bool ran = false;
    // A queued call waits for the event loop, which this test never runs itself. Finding it done
    // means SetProgress() processed events, so other handlers can run in the middle of that call.
    QMetaObject::invokeMethod(&window, [&] { ran = true; }, Qt::QueuedConnection);
    window.SetProgress(0, 7, QStringLiteral("x"), QString());
    QVERIFY(ran);
  }

  void shareDone() {
    TfmProgress window;
    window.ShowShare(QStringLiteral("Ouverture du fichier..."), 42);
    // ShowShare() makes the window visible by itself, with no ShowProgress() before it.
    QVERIFY(window.isVisible());
    QCOMPARE(window.Line1(), QStringLiteral("Ouverture du fichier..."));
    QCOMPARE(window.Bar()->minimum(), 0);
    QCOMPARE(window.Bar()->maximum(), 100);
    QCOMPARE(window.Bar()->value(), 42);
    QCOMPARE(window.Bar()->accessibleName(), QStringLiteral("Ouverture du fichier..."));
    window.ShowShare(QString(), 150);
    QCOMPARE(window.Bar()->value(), 100);
    QCOMPARE(window.Line1(), QStringLiteral("Ouverture du fichier..."));
  }

  // While an operation can be cancelled, "Annuler" (or Escape) is taken; a click on another
  // window meanwhile is not (no command may run in the middle of the operation).
  void cancelWhileOffered() {
    TfmProgress progress;
    auto* cancel = progress.findChild<QPushButton*>(QStringLiteral("btnCancel"));
    QVERIFY(cancel != nullptr);
    progress.ShowShare(QStringLiteral("Lecture de jour.dat..."), 10);
    QVERIFY(!cancel->isVisible());

    QPushButton other(QStringLiteral("Autre"));
    other.show();
    int otherClicks = 0;
    connect(&other, &QPushButton::clicked, [&otherClicks] { ++otherClicks; });
    progress.SetCancellable(true);
    QVERIFY(cancel->isVisible());
    QVERIFY(!progress.CancelRequested());
    const QPoint centre = other.rect().center();
    QCoreApplication::postEvent(&other, new QMouseEvent(QEvent::MouseButtonPress, centre, other.mapToGlobal(centre),
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(&other, new QMouseEvent(QEvent::MouseButtonRelease, centre, other.mapToGlobal(centre),
                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    progress.ShowShare(QString(), 20);
    QCOMPARE(otherClicks, 0);
    QVERIFY(!progress.CancelRequested());
    // A click comes from the system to the window first, as on a desktop; it arrives while
    // the progress window dispatches the pending events.
    auto clickWhileShown = [&progress](QWidget& window, QPoint at) {
      QMetaObject::invokeMethod(
          &progress, [&window, at] { QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at); },
          Qt::QueuedConnection);
      progress.ShowShare(QString(), 25);
    };
    clickWhileShown(other, centre);
    QCOMPARE(otherClicks, 0);
    QVERIFY(!progress.CancelRequested());
    clickWhileShown(progress, cancel->geometry().center());
    QVERIFY(progress.CancelRequested());

    progress.SetCancellable(false);
    QVERIFY(!progress.CancelRequested());
    QVERIFY(!cancel->isVisible());
    progress.SetCancellable(true);
    QTest::keyClick(&progress, Qt::Key_Escape);
    QVERIFY(progress.CancelRequested());
  }

  void drawnYellowInABlueFrame() {
    TfmProgress window;
    window.SetProgress(0, 7, QStringLiteral("Chargement"), QString());
    window.ShowProgress();
    const QImage image = window.grab().toImage();
    const qreal r = image.devicePixelRatio();
    // On a scaled screen the grabbed image holds device pixels, so window coordinates are
    // multiplied by the ratio: at ratio 2, (4, 50) reads pixel (8, 100).
    const auto at = [&](int x, int y) { return image.pixelColor(QPoint(x, y) * r); };
    QCOMPARE(at(0, 0), QColor(0, 0, 255));
    // The frame is 4 pixels thick: columns 0 to 3 on the left and, in a width of 361, columns 357
    // to 360 on the right.
    QCOMPARE(at(3, 50), QColor(0, 0, 255));
    QCOMPARE(at(4, 50), QColor(255, 255, 0));
    QCOMPARE(at(356, 100), QColor(255, 255, 0));
    QCOMPARE(at(357, 100), QColor(0, 0, 255));
    QCOMPARE(at(360, 104), QColor(0, 0, 255));
    // The first line is written in blue on the yellow.
    bool blueText = false;
    // Glyph shapes vary with the font, so an area clear of the frame is searched instead of one
    // pixel.
    for (int x = 16; x < 120 && !blueText; ++x)
      for (int y = 16; y < 32 && !blueText; ++y) {
        const QColor c = at(x, y);
        // The limits are loose because smoothed glyph edges mix blue with yellow; the plain yellow
        // background, with red 255 and blue 0, cannot pass.
        blueText = c.blue() > 150 && c.red() < 100 && c.green() < 100;
      }
    QVERIFY(blueText);
  }
};

}  // namespace velnoris

QTEST_MAIN(velnoris::TestFrmProgress)
#include "tst_frm_progress.moc"
