/*
 * Edits the publishing fields of a TAppSettings and tries a connection with them as typed. Load
 * fills the controls and Store writes them back. StartTest uses Store to take a snapshot on the
 * interface thread and hands it to a worker thread, whose answer returns through the testAnswered
 * signal to ShowAnswer. The widgets and running_ are touched on the interface thread alone, so
 * they need no lock.
 */
#include "ui/dialogs/publish_options_page.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <chrono>

#include "engine/publishing.h"
#include "ui/base/core_text.h"
#include "ui/base/form_controls.h"

namespace velnoris {
namespace {

constexpr std::chrono::milliseconds kTestDeadline{5000};

// The caption sits 3 pixels below top to centre its 14 pixels roughly on the 21-pixel field;
// callers step top by 24, which leaves 3 pixels between fields.
QLineEdit* Row(QWidget* page, const QString& caption, const char* name, int top) {
  auto* edit = Named(new QLineEdit(page), name);
  edit->setGeometry(150, top, 251, 21);
  auto* label = new QLabel(caption, page);
  label->setGeometry(8, top + 3, 140, 14);
  label->setBuddy(edit);
  return edit;
}

}  // namespace

PublishOptionsPage::PublishOptionsPage(const std::string& defaultTopic, const std::string& defaultClientId,
                                       QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("tsPublish"));
  edBroker_ = Row(this, QStringLiteral("&Serveur MQTT :"), "edPublishBroker", 6);
  edBroker_->setPlaceholderText(QStringLiteral("mqtt://h\u00f4te:1883 ou mqtts://h\u00f4te:8883 (vide : aucune)"));
  edTopic_ = Row(this, QStringLiteral("&Pr\u00e9" "fixe des sujets :"), "edPublishTopic", 30);
  edTopic_->setPlaceholderText(FromCore(defaultTopic));
  edClientId_ = Row(this, QStringLiteral("&Identifiant client :"), "edPublishClientId", 54);
  edClientId_->setPlaceholderText(FromCore(defaultClientId));
  edUsername_ = Row(this, QStringLiteral("&Utilisateur :"), "edPublishUsername", 78);
  edPasswordFile_ = Row(this, QStringLiteral("&Fichier du mot de passe :"), "edPublishPasswordFile", 102);
  edPasswordFile_->setPlaceholderText(QStringLiteral("sa premi\u00e8re ligne ; lisible par vous seul"));
  edCaFile_ = Row(this, QStringLiteral("&Autorit\u00e9 (mqtts) :"), "edPublishCaFile", 126);
  edCaFile_->setPlaceholderText(QStringLiteral("vide : les autorit\u00e9s du syst\u00e8me"));

  edSampleEvery_ = Named(new QSpinBox(this), "edPublishSampleEvery");
  edSampleEvery_->setRange(1, 1000000);
  edSampleEvery_->setGeometry(320, 150, 81, 21);
  auto* every = new QLabel(QStringLiteral("Publier les mesures d'une acquisition sur &n :"), this);
  every->setGeometry(8, 153, 300, 14);
  every->setBuddy(edSampleEvery_);
  cbRecordFiles_ = Named(new QCheckBox(QStringLiteral("Joindre le &contenu des fichiers d'enregistrement"), this),
                         "cbPublishRecordFiles");
  cbRecordFiles_->setGeometry(8, 176, 393, 17);

  btnTest_ = Named(new QPushButton(QStringLiteral("&Tester la connexion"), this), "btnPublishTest");
  btnTest_->setGeometry(8, 197, 130, 23);
  // Qt makes push buttons in a dialog auto-default, so without this, Enter pressed with the focus
  // here would start a test instead of reaching the dialog's default button.
  btnTest_->setAutoDefault(false);
  lblTestResult_ = Named(new QLabel(this), "lblPublishTestResult");
  lblTestResult_->setGeometry(144, 197, 257, 23);
  lblTestResult_->setWordWrap(true);
  lblTestResult_->setAccessibleDescription(QStringLiteral("R\u00e9sultat du test de connexion"));
  connect(btnTest_, &QPushButton::clicked, this, &PublishOptionsPage::StartTest);
  // The signal is emitted from the worker thread; the queued connection makes ShowAnswer run in
  // the page's own thread, where widgets may be changed.
  connect(this, &PublishOptionsPage::testAnswered, this, &PublishOptionsPage::ShowAnswer, Qt::QueuedConnection);
}

PublishOptionsPage::~PublishOptionsPage() {
  // The worker uses this page, and destroying a joinable std::thread ends the program, so the wait
  // comes before any member is destroyed.
  if (tester_.joinable()) tester_.join();
}

void PublishOptionsPage::Load(const TAppSettings& s) {
  edBroker_->setText(FromCore(s.PublishBroker));
  edTopic_->setText(FromCore(s.PublishTopic));
  edClientId_->setText(FromCore(s.PublishClientId));
  edUsername_->setText(FromCore(s.PublishUsername));
  edPasswordFile_->setText(PathFromCore(s.PublishPasswordFile));
  edCaFile_->setText(PathFromCore(s.PublishCaFile));
  edSampleEvery_->setValue(s.PublishSampleEvery);
  cbRecordFiles_->setChecked(s.PublishRecordFiles);
}

// Settings outside publishing stay as they were in s. Text is trimmed, so a field holding just
// spaces counts as empty.
void PublishOptionsPage::Store(TAppSettings& s) const {
  s.PublishBroker = ToCore(edBroker_->text().trimmed());
  s.PublishTopic = ToCore(edTopic_->text().trimmed());
  s.PublishClientId = ToCore(edClientId_->text().trimmed());
  s.PublishUsername = ToCore(edUsername_->text().trimmed());
  s.PublishPasswordFile = PathToCore(edPasswordFile_->text().trimmed());
  s.PublishCaFile = PathToCore(edCaFile_->text().trimmed());
  s.PublishSampleEvery = edSampleEvery_->value();
  s.PublishRecordFiles = cbRecordFiles_->isChecked();
}

void PublishOptionsPage::StartTest() {
  if (running_) return;
  // A finished thread stays joinable until joined, and assigning over a joinable std::thread ends
  // the program. running_ is already false here, so the wait is short.
  if (tester_.joinable()) tester_.join();  // the last one has answered
  TAppSettings settings;
  Store(settings);
  running_ = true;
  btnTest_->setEnabled(false);
  lblTestResult_->setText(QStringLiteral("Connexion en cours..."));
  // settings is captured by copy, so edits made during the test do not reach the worker.
  tester_ = std::thread([this, settings] {
    const std::string answer = TestPublishConnection(settings, kTestDeadline);
    emit testAnswered(answer.empty() ? QStringLiteral("Connexion r\u00e9ussie.") : FromCore(answer));
  });
}

void PublishOptionsPage::ShowAnswer(const QString& answer) {
  running_ = false;
  btnTest_->setEnabled(true);
  lblTestResult_->setText(answer);
  // The label has a fixed size and may cut off a long answer; the tooltip carries the full text.
  lblTestResult_->setToolTip(answer);
}

}  // namespace velnoris
