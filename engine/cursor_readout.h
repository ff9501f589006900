#pragma once
// What the chart reads out under the mouse: for one time, the value of every shown input at that
// time (the last point at or before it), the input nearest the cursor first. The window shows
// the text in a panel beside the chart; nothing here is computed while the mouse is elsewhere.
#include <string>
#include <vector>

#include "series/chart_series.h"
#include "files/data_file.h"

namespace velnoris {

struct ReadoutEntry {
  int channel = 0;
  std::string caption;   // cp1252
  bool digital = false;  // channels 64 to 127
  bool hasValue = false; // false before the input's first point
  double value = 0.0;    // the lane taken off; a digital input's state, 0 or 1
  double stored = 0.0;   // the point as stored (lane + value), where the trace is drawn
};

struct CursorReadout {
  double time = 0.0;
  // One entry per shown input: the one whose trace at `time` is nearest the cursor's value
  // first (an input with a value before one without), then the others in channel order.
  std::vector<ReadoutEntry> entries;
  // The channel of the first entry when it has a value, -1 otherwise: the trace to highlight.
  int NearestChannel() const;
};

// The readout at `time` for a cursor at stored value `cursorValue` (lane + value). `inputs` are
// the shown inputs with their lanes, as the data file writer takes them.
CursorReadout ReadCursor(const series::ChartSeries& series, const std::vector<ShownInput>& inputs,
                         double time, double cursorValue);
// Index of the last point of `s` at or before `time`, or -1 when there is none.
long LastPointAtOrBefore(const series::Series& s, double time);

// "dd/mm/yy-hh:mm:ss.zzz": 12/03/24-14:05:09.250.
std::string FormatReadoutTime(double days);
// The value as the data file writes it (three decimals, the user's separator; a digital state
// as 0 or 1); an em dash before the first point.
std::string FormatReadoutValue(const ReadoutEntry& entry, char decimalSeparator);
// The panel's text, cp1252: the time on the first line, then one line per input,
// "<caption> : <value>".
std::string ReadoutText(const CursorReadout& readout, char decimalSeparator);

}  // namespace velnoris
