#pragma once
// The fonts the windows are laid out for, with the metric-compatible Linux faces as fallbacks.
#include <QFont>

namespace velnoris {

// Arial, or Liberation Sans where Arial is not installed.
QFont ArialFont(int points);
// MS Sans Serif, or a sans-serif face of the same metrics.
QFont SansSerifFont(int points);

}  // namespace velnoris
