#pragma once
// The chart of a series store written to a picture file by its extension (bmp, wmf, svg, pdf,
// png), drawn as the window draws it at 100 %, without a display. For the command line's
// --export; Qt stays behind this function.
#include <string>

#include "series/chart_series.h"

namespace velnoris {

// True when the extension of `path` names one of the picture formats.
bool IsChartPictureFile(const std::string& path);
// Writes the picture atomically; throws Error with the program's text on failure.
void WriteChartPicture(int argc, char** argv, const series::ChartSeries& series, const std::string& path,
                       int width, int height);

}  // namespace velnoris
