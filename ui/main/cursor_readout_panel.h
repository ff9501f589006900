#pragma once
// The panel below the chart that reads out the values under the mouse: the time on its first
// line, then every shown input's caption and value, the one nearest the cursor first. It is a
// plain label, so a screen reader reads exactly its text; it changes only while the mouse is
// over the plot.
#include <QScrollArea>
#include <string>

class QLabel;

namespace velnoris {

struct Core;
namespace chart { class ChartView; }

class CursorReadoutPanel final : public QScrollArea {
  Q_OBJECT

 public:
  explicit CursorReadoutPanel(QWidget* parent = nullptr);
  // The core's readout text (cp1252, one line per input) as the panel shows it.
  void ShowReadout(const std::string& cp1252);
  // What the panel says while the mouse is not over the plot.
  void ShowIdle();
  QString Text() const;
  QLabel* Label() const { return label_; }

 private:
  void SetText(const QString& text);
  QLabel* label_ = nullptr;
};

// Binds the view's cursor to the panel and to the engine: the readout of the shown inputs at
// the time under the mouse, the nearest trace highlighted, the lane's scale on the value axis;
// and a zoomed view follows a running capture.
void BindChartCursor(chart::ChartView& view, CursorReadoutPanel& panel, const Core& core);

}  // namespace velnoris
