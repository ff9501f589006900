// The About window: its title and size, the product name, version 2.0.0.7 and the comments
// "Freeware" in their rows, the thanks caption and its box scrolling by itself, and OK (the
// default button, Enter too) closing it with the result OK.
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "common/version.h"
#include "tests/support/accessible_tree.h"
#include "ui/base/core_text.h"
#include "ui/windows/frm_about.h"

namespace velnoris {

class TestFrmAbout : public QObject {
  Q_OBJECT

 private slots:
  void texts() {
    TfmAbout about;
    QCOMPARE(about.objectName(), QStringLiteral("fmAbout"));
    QCOMPARE(about.windowTitle(), QStringLiteral("A propos"));
    QCOMPARE(about.size(), QSize(305, 201));
    // Equal minimum and maximum sizes keep the user from resizing the window.
    QCOMPARE(about.minimumSize(), about.maximumSize());
    QCOMPARE(about.ProductName()->text(), QStringLiteral("Velnoris"));
    QCOMPARE(about.ProductName()->font().pixelSize(), 16);
    QVERIFY(about.ProductName()->font().bold());
    QCOMPARE(about.Version()->text(), QStringLiteral("2.0.0.7"));
    // Together with the literal above, this pins both the label and ProgramVersion(), so a new
    // version number needs that literal changed too.
    QCOMPARE(about.Version()->text(), QString::fromLatin1(ProgramVersion()));
    QCOMPARE(about.Comments()->text(), QStringLiteral("Freeware"));
    QVERIFY(!about.LegalNotice()->text().isEmpty());
    QCOMPARE(about.Version()->palette().color(QPalette::WindowText), QColor(0, 128, 0));

    QStringList captions;
    // The fixed captions are looked for among all the labels, nested ones included, so their order
    // and layout may change without breaking the test.
    for (const QLabel* label : about.findChildren<QLabel*>()) captions << label->text();
    QVERIFY(captions.contains(QStringLiteral("Version :")));
    QVERIFY(captions.contains(QStringLiteral("Commentaires :")));
    QVERIFY(captions.contains(QStringLiteral("Remerciements \u00e0 ")));
    QCOMPARE(about.Thanks()->text(), TfmAbout::ThanksText());
    QVERIFY(!TfmAbout::ThanksText().isEmpty());
    QCOMPARE(about.Thanks()->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  }

  // A screen reader reads each value by what it shows, its caption once, as the caption's own
  // text; the caption is also the value's description.
  void aScreenReaderReadsTheValues() {
    TfmAbout about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    const auto tree = test_support::AccessibleTree(&about);
    struct Row {
      QString caption, description, value;
    };
    const Row rows[] = {{QStringLiteral("Version :"), QStringLiteral("Version"), QStringLiteral("2.0.0.7")},
                        {QStringLiteral("Commentaires :"), QStringLiteral("Commentaires"), QStringLiteral("Freeware")},
                        {QStringLiteral("Copyright :"), QStringLiteral("Copyright"), about.LegalNotice()->text()}};
    for (const Row& row : rows) {
      QCOMPARE(test_support::WithName(tree, row.caption).size(), qsizetype{1});
      const auto values = test_support::WithName(tree, row.value);
      QCOMPARE(values.size(), qsizetype{1});
      QCOMPARE(values[0].description, row.description);
    }
  }

  void thanksScroll() {
    TfmAbout about;
    about.show();
    const int start = about.Thanks()->y();
    // Scrolling up makes y smaller. The macro keeps running the event loop while it waits, up to 2
    // s, which lets the window's timers move the label.
    QTRY_VERIFY_WITH_TIMEOUT(about.Thanks()->y() < start, 2000);
  }

  void okClosesWithResultOk() {
    TfmAbout about;
    QVERIFY(about.OkButton()->isDefault());
    QCOMPARE(about.OkButton()->text(), QStringLiteral("OK"));
    about.show();
    QTest::mouseClick(about.OkButton(), Qt::LeftButton);
    QCOMPARE(about.result(), int(QDialog::Accepted));
    QVERIFY(!about.isVisible());

    // A fresh window, whose result is not yet Accepted, so the check below cannot pass on the
    // outcome of the mouse click.
    TfmAbout second;
    second.show();
    // The key goes to the dialog and not to the button: QDialog itself passes Return on to its
    // default button.
    QTest::keyClick(&second, Qt::Key_Return);
    QCOMPARE(second.result(), int(QDialog::Accepted));
  }
};

}  // namespace velnoris

QTEST_MAIN(velnoris::TestFrmAbout)
#include "tst_frm_about.moc"
