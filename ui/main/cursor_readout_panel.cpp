/*
 * Shows the chart values under the mouse in a scrollable label and keeps the view's highlight in
 * step with them. Each cursorChanged signal either puts the idle text back and clears the
 * highlight, or reads the shown inputs at the cursor, formats them for the panel and passes the
 * nearest channel and the lane back to the view.
 */
#include "ui/main/cursor_readout_panel.h"

#include <QAccessible>
#include <QLabel>
#include <cmath>

#include "engine/chart_follow.h"
#include "engine/core.h"
#include "engine/cursor_readout.h"
#include "engine/data_files.h"
#include "ui/base/core_text.h"
#include "ui/chart/chart_view.h"

namespace velnoris {
namespace {

constexpr int kVisibleLines = 4;
constexpr const char* kEntryGap = "    ";

}  // namespace

CursorReadoutPanel::CursorReadoutPanel(QWidget* parent) : QScrollArea(parent) {
  setObjectName(QStringLiteral("pnlReadout"));
  label_ = new QLabel(this);
  label_->setObjectName(QStringLiteral("lblReadout"));
  label_->setWordWrap(true);
  label_->setTextFormat(Qt::PlainText);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label_->setMargin(3);
  label_->setAccessibleDescription(QStringLiteral("Valeurs sous le curseur"));
  setWidget(label_);
  setWidgetResizable(true);
  setFrameShape(QFrame::StyledPanel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Room for four lines whatever the text, so the chart above keeps its height; longer text
  // scrolls. With a line spacing of 14, margin 3 and frame 1: 56 + 6 + 2 = 64 pixels.
  setFixedHeight(label_->fontMetrics().lineSpacing() * kVisibleLines + 2 * label_->margin() + 2 * frameWidth());
  ShowIdle();
}

void CursorReadoutPanel::SetText(const QString& text) {
  // An unchanged text causes no repaint and no repeated accessibility event while the mouse moves.
  if (text == label_->text()) return;
  label_->setText(text);
  label_->setAccessibleName(text);  // what a screen reader reads is what the panel shows
  QAccessibleEvent event(label_, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&event);
}

void CursorReadoutPanel::ShowReadout(const std::string& cp1252) {
  // The time alone on the first line, the inputs after it side by side.
  QString text = FromCore(cp1252);
  const qsizetype firstBreak = text.indexOf(QLatin1Char('\n'));
  // "T\nA\nB" becomes "T", a line break, then "A    B"; text without a break stays as it is.
  if (firstBreak >= 0) {
    QString inputs = text.mid(firstBreak + 1);
    inputs.replace(QLatin1Char('\n'), QLatin1String(kEntryGap));
    text = text.left(firstBreak) + QLatin1Char('\n') + inputs;
  }
  SetText(text);
}

void CursorReadoutPanel::ShowIdle() {
  SetText(QStringLiteral("Placez la souris sur le graphique pour lire les valeurs."));
}

QString CursorReadoutPanel::Text() const { return label_->text(); }

void BindChartCursor(chart::ChartView& view, CursorReadoutPanel& panel, const Core& core) {
  // The view keeps this reference, so the core must outlive it.
  view.SetFollowsCapture([&core] { return ChartFollowsCapture(core.capture); });
  QObject::connect(&view, &chart::ChartView::cursorChanged, &panel, [&view, &panel, &core] {
    const chart::ChartView::Cursor& cursor = view.CursorState();
    if (!cursor.inPlot) {
      panel.ShowIdle();
      view.SetCursorHighlight(-1, {});
      return;
    }
    const std::vector<ShownInput> inputs = ShownInputsOf(core.series, core.channels);
    const CursorReadout readout = ReadCursor(core.series, inputs, cursor.time, cursor.value);
    panel.ShowReadout(ReadoutText(readout, core.decimalSeparator));
    chart::LaneScale lane;
    // floor, not a bare cast: -0.3 belongs to lane -1, while a cast would give 0.
    const int under = static_cast<int>(std::floor(cursor.value));
    for (const ShownInput& input : inputs) {
      // With no input in that lane, the default LaneScale goes to the view.
      if (input.lane == under) lane = {under, input.channel >= 64};
    }
    view.SetCursorHighlight(readout.NearestChannel(), lane);
  });
}

}  // namespace velnoris
