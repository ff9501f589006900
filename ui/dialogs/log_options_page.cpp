/*
 * Lays out the settings of the continuous log and carries them between a LogChoice and the
 * controls. The constructor creates the controls at fixed positions, Load writes a choice into
 * them, and Choice builds a new one from what they show at that moment. The page keeps no
 * LogChoice of its own, so between the two calls the controls alone hold the user's edits.
 */
#include "ui/dialogs/log_options_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "ui/base/core_text.h"
#include "ui/base/form_controls.h"

namespace velnoris {
namespace {

// The ampersand in the text marks an Alt shortcut that moves the focus to buddy, so the control
// has to exist before its caption is made.
QLabel* Caption(QWidget* parent, const QString& text, const QRect& geometry, QWidget* buddy) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(geometry);
  label->setBuddy(buddy);
  return label;
}

}  // namespace

LogOptionsPage::LogOptionsPage(const std::string& defaultFolder, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tsLogging"));
  auto* group = new QGroupBox(QStringLiteral("Journal continu"), this);
  group->setGeometry(8, 6, 393, 180);
  cbLogContinuous_ = Named(new QCheckBox(QStringLiteral("&Enregistrer toutes les mesures en continu"), group),
                           "cbLogContinuous");
  cbLogContinuous_->setGeometry(12, 20, 369, 17);

  edLogFolder_ = Named(new QLineEdit(group), "edLogFolder");
  edLogFolder_->setGeometry(12, 62, 369, 21);
  edLogFolder_->setPlaceholderText(PathFromCore(defaultFolder));
  edLogFolder_->setToolTip(QStringLiteral("Vide : ") + PathFromCore(defaultFolder));
  Caption(group, QStringLiteral("&Dossier (vide : dossier Logs \u00e0 c\u00f4t\u00e9 de Records) :"),
          QRect(12, 44, 369, 14), edLogFolder_);

  cbLogRollEvery_ = Named(new QComboBox(group), "cbLogRollEvery");
  // The order matters: Load and Choice take index 0 for hourly files and index 1 for daily ones.
  cbLogRollEvery_->addItems({QStringLiteral("heure"), QStringLiteral("jour")});
  cbLogRollEvery_->setGeometry(250, 96, 131, 21);
  Caption(group, QStringLiteral("&Nouveau fichier chaque :"), QRect(12, 99, 230, 14), cbLogRollEvery_);

  edLogKeepDays_ = Named(new QSpinBox(group), "edLogKeepDays");
  // setValue clamps to this range, so a loaded 40000 shows as 36500 and Choice then returns 36500.
  edLogKeepDays_->setRange(0, 36500);
  edLogKeepDays_->setGeometry(250, 128, 131, 21);
  Caption(group, QStringLiteral("&Conserver les fichiers (jours, 0 = tous) :"), QRect(12, 131, 230, 14),
          edLogKeepDays_);

  auto* note = new QLabel(QStringLiteral("Pris en compte au prochain d\u00e9marrage de l'acquisition."), group);
  note->setGeometry(12, 158, 369, 14);
}

void LogOptionsPage::Load(const LogChoice& choice) {
  cbLogContinuous_->setChecked(choice.continuous);
  edLogFolder_->setText(PathFromCore(choice.folder));
  cbLogRollEvery_->setCurrentIndex(choice.hourly ? 0 : 1);
  edLogKeepDays_->setValue(choice.keepDays);
}

LogChoice LogOptionsPage::Choice() const {
  LogChoice choice;
  choice.continuous = cbLogContinuous_->isChecked();
  choice.folder = PathToCore(edLogFolder_->text());
  choice.hourly = cbLogRollEvery_->currentIndex() == 0;
  choice.keepDays = edLogKeepDays_->value();
  return choice;
}

}  // namespace velnoris
