/*
 * Limits how often a label changes: SetText keeps the latest text, and ShowPending, called
 * directly or by the timer, puts it up.
 */
#include "ui/main/paced_panel_text.h"

#include <QLabel>

namespace velnoris {

namespace {
constexpr int kQuietMs = 100;  // a text this long after the last one shows at once
}

PacedPanelText::PacedPanelText(QLabel& label) : QObject(&label), label_(label) {
  fallback_.setSingleShot(true);
  connect(&fallback_, &QTimer::timeout, this, &PacedPanelText::ShowPending);
}

void PacedPanelText::SetText(const QString& text) {
  pending_ = text;
  hasPending_ = true;
  // Texts at 0, 10 and 20 ms: the first shows at once, the third at about 110, as a running timer
  // is not restarted.
  if (!sinceShown_.isValid() || sinceShown_.elapsed() >= kQuietMs) ShowPending();
  else if (!fallback_.isActive()) fallback_.start(kQuietMs);
}

void PacedPanelText::ShowPending() {
  if (!hasPending_) return;
  hasPending_ = false;
  fallback_.stop();
  sinceShown_.start();
  if (label_.text() != pending_) label_.setText(pending_);
}

}  // namespace velnoris
