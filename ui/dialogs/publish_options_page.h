#pragma once
// The options dialog's "Publication" page: the MQTT broker the station publishes to, its topic
// prefix and login, and a "Tester la connexion" button whose one login attempt runs on a thread
// of its own, so the dialog stays responsive while the broker is slow to answer.
#include <QPointer>
#include <QWidget>

#include <string>
#include <thread>

#include "files/app_settings.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace velnoris {

class PublishOptionsPage : public QWidget {
  Q_OBJECT

 public:
  // defaultTopic, defaultClientId: what an empty field stands for (shown as its hint).
  PublishOptionsPage(const std::string& defaultTopic, const std::string& defaultClientId,
                     QWidget* parent = nullptr);
  ~PublishOptionsPage() override;  // waits for a test in progress (bounded by its deadline)

  void Load(const TAppSettings& settings);
  void Store(TAppSettings& settings) const;
  bool TestRunning() const { return tester_.joinable() && running_; }

 signals:
  void testAnswered(const QString& answer);

 private:
  void StartTest();
  void ShowAnswer(const QString& answer);

  QLineEdit* edBroker_ = nullptr;
  QLineEdit* edTopic_ = nullptr;
  QLineEdit* edClientId_ = nullptr;
  QLineEdit* edUsername_ = nullptr;
  QLineEdit* edPasswordFile_ = nullptr;
  QLineEdit* edCaFile_ = nullptr;
  QSpinBox* edSampleEvery_ = nullptr;
  QCheckBox* cbRecordFiles_ = nullptr;
  QPushButton* btnTest_ = nullptr;
  QLabel* lblTestResult_ = nullptr;
  std::thread tester_;
  bool running_ = false;
};

}  // namespace velnoris
