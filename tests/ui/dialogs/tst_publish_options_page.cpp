// The options dialog's "Publication" page: the settings shown and stored (an empty field stands
// for the default, shown as its hint), and "Tester la connexion", whose answer comes from a
// thread of its own: no broker named, a broker that does not answer, and a real broker.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include "files/app_settings.h"
#include "tests/support/test_broker.h"
#include "ui/dialogs/publish_options_page.h"

namespace velnoris {
namespace {

// Drives the page as a user would, reaching each control by its object name, so renaming a control
// in the page breaks these tests. A control that is not found ends the whole run through qFatal,
// which lets callers use the returned pointer unchecked. The first test makes one round trip
// through Load and Store; the second puts several connection attempts to one page in turn, each
// click waiting until the button is enabled again.
template <typename W>
W* Child(const QWidget& parent, const char* name) {
  W* child = parent.findChild<W*>(QString::fromLatin1(name));
  if (child == nullptr) qFatal("no control %s", name);
  return child;
}

// Clicks the test button and waits (capped) for its answer.
QString TestAnswer(PublishOptionsPage& page) {
  auto* button = Child<QPushButton>(page, "btnPublishTest");
  QTest::mouseClick(button, Qt::LeftButton);
  // qWaitFor keeps the event loop running, so an answer from another thread can be delivered. It
  // tests the condition first: the click itself must disable the button, or the previous label
  // would be read. On a timeout the returned text matches no expected answer, so the caller's
  // check fails.
  if (!QTest::qWaitFor([&] { return button->isEnabled(); }, 15000)) return QStringLiteral("<no answer>");
  return Child<QLabel>(page, "lblPublishTestResult")->text();
}

}  // namespace

class TestPublishOptionsPage : public QObject {
  Q_OBJECT

 private slots:
  void showsAndStoresTheSettings() {
    PublishOptionsPage page("velnoris/poste7", "velnoris-poste7-marie");
    TAppSettings s;
    s.PublishBroker = "mqtts://broker:8883";
    s.PublishUsername = "poste7";
    s.PublishPasswordFile = "/etc/velnoris/mqtt.pass";
    s.PublishCaFile = "/etc/velnoris/ca.pem";
    s.PublishSampleEvery = 5;
    s.PublishRecordFiles = true;
    page.Load(s);
    QCOMPARE(Child<QLineEdit>(page, "edPublishBroker")->text(), QStringLiteral("mqtts://broker:8883"));
    QCOMPARE(Child<QLineEdit>(page, "edPublishTopic")->text(), QString());
    QCOMPARE(Child<QLineEdit>(page, "edPublishTopic")->placeholderText(), QStringLiteral("velnoris/poste7"));
    QCOMPARE(Child<QLineEdit>(page, "edPublishClientId")->placeholderText(), QStringLiteral("velnoris-poste7-marie"));
    QCOMPARE(Child<QLineEdit>(page, "edPublishUsername")->text(), QStringLiteral("poste7"));
    QCOMPARE(Child<QLineEdit>(page, "edPublishPasswordFile")->text(), QStringLiteral("/etc/velnoris/mqtt.pass"));
    QCOMPARE(Child<QLineEdit>(page, "edPublishCaFile")->text(), QStringLiteral("/etc/velnoris/ca.pem"));
    QCOMPARE(Child<QSpinBox>(page, "edPublishSampleEvery")->value(), 5);
    QCOMPARE(Child<QSpinBox>(page, "edPublishSampleEvery")->minimum(), 1);
    QVERIFY(Child<QCheckBox>(page, "cbPublishRecordFiles")->isChecked());

    // The spaces check the trimming and the accent checks the encoding: U+00E9 is the single byte
    // E9 in cp1252 but C3 A9 in UTF-8.
    Child<QLineEdit>(page, "edPublishTopic")->setText(QStringLiteral(" usine/caf\u00e9 "));
    Child<QLineEdit>(page, "edPublishBroker")->setText(QString());
    Child<QCheckBox>(page, "cbPublishRecordFiles")->setChecked(false);
    // A separate object, so nothing checked below can be left over from the settings that were
    // loaded.
    TAppSettings stored;
    page.Store(stored);
    QCOMPARE(stored.PublishTopic, std::string("usine/caf\xE9"));  // trimmed, cp1252
    QCOMPARE(stored.PublishBroker, std::string());
    QCOMPARE(stored.PublishUsername, std::string("poste7"));
    QCOMPARE(stored.PublishSampleEvery, 5);
    QVERIFY(!stored.PublishRecordFiles);
  }

  void testButtonAnswersWithoutHoldingTheWindow() {
    PublishOptionsPage page("velnoris/poste7", "velnoris-poste7");
    auto* broker = Child<QLineEdit>(page, "edPublishBroker");
    QVERIFY(TestAnswer(page).contains(QStringLiteral("Aucun serveur MQTT")));

    // The test counts on nothing listening on this port when the button is clicked.
    broker->setText(QStringLiteral("mqtt://127.0.0.1:%1").arg(test_support::FreeLoopbackPort()));
    const QString unreachable = TestAnswer(page);
    QVERIFY2(unreachable.contains(QStringLiteral("injoignable")), qPrintable(unreachable));

    // MQTT allows + in subscriptions but not in a topic published to. The broker field still holds
    // the unreachable address, so this also checks that the topic error is the one reported.
    Child<QLineEdit>(page, "edPublishTopic")->setText(QStringLiteral("usine/+"));
    QVERIFY(TestAnswer(page).contains(QStringLiteral("jokers")));
    // Left in place, the wildcard would spoil the successful connection expected below.
    Child<QLineEdit>(page, "edPublishTopic")->setText(QString());

    test_support::TestBroker server;
    QVERIFY(server.Start());
    broker->setText(QString::fromStdString(server.Address()));
    QCOMPARE(TestAnswer(page), QStringLiteral("Connexion r\u00e9ussie."));
  }
};

}  // namespace velnoris

QTEST_MAIN(velnoris::TestPublishOptionsPage)
#include "tst_publish_options_page.moc"
