#pragma once
// The options dialog's "Journal" page: the continuous log's switch, folder, roll and how many
// days of files are kept.
#include <QWidget>

#include <string>

#include "engine/log_options.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace velnoris {

class LogOptionsPage : public QWidget {
  Q_OBJECT

 public:
  // defaultFolder: where the log goes when the folder field is left empty (shown as its hint).
  LogOptionsPage(const std::string& defaultFolder, QWidget* parent = nullptr);
  void Load(const LogChoice& choice);
  LogChoice Choice() const;

 private:
  QCheckBox* cbLogContinuous_ = nullptr;
  QLineEdit* edLogFolder_ = nullptr;
  QComboBox* cbLogRollEvery_ = nullptr;
  QSpinBox* edLogKeepDays_ = nullptr;
};

}  // namespace velnoris
