#include "ui/main/paced_panel_text.h"

#include <QLabel>

namespace velnoris {

PacedPanelText::PacedPanelText(QLabel& label, int frameMs)
    : QObject(&label), label_(label), frameMs_(frameMs) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &PacedPanelText::Show);
}

void PacedPanelText::SetText(const QString& text) {
  pending_ = text;
  if (timer_.isActive()) return;  // shown when the frame comes
  const qint64 since = sinceShown_.isValid() ? sinceShown_.elapsed() : frameMs_;
  if (since >= frameMs_) Show();
  else timer_.start(static_cast<int>(frameMs_ - since));
}

void PacedPanelText::Show() {
  sinceShown_.start();
  if (label_.text() != pending_) label_.setText(pending_);
}

}  // namespace velnoris
