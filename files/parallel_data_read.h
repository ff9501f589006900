#pragma once
// The data lines of a large data file read on several threads. The file is mapped and cut into
// chunks at line starts; a first pass counts the good data lines of every channel in every
// chunk (and notes the colour and title lines and the order in which channels first appear);
// the series then grow by exactly those counts, and a second pass parses every chunk again and
// writes each point straight into its place in its series. The result is the one the
// line-by-line reader gives: the same points in the same order, lanes, colours and titles.
//
// The first pass changes nothing, so a cancel or a failure there leaves everything as it was.
// The file is mapped: a file cut short by another program while it is read ends the program
// (SIGBUS), as with any mapped file; one that grows (a log being written) reads as it was.
#include <cstdint>
#include <functional>

#include "series/chart_series.h"
#include "files/data_file.h"

namespace velnoris {

enum class ParallelReadResult {
  Done,
  Cancelled,    // during the first pass: nothing changed, beforeChange did not run
  Unavailable,  // the file could not be mapped: nothing changed, beforeChange did not run
  // beforeChange ran, but no point was added: the series could not grow, or the file changed
  // between the passes. The lines are to be read one by one.
  LineByLine,
};

// Reads the lines of file `fd` from byte `from` on. beforeChange runs between the passes; once
// it has run, every series is hidden, as the line-by-line reader does before its lines.
ParallelReadResult ReadDataLinesInParallel(int fd, uint64_t from, char decimalSeparator,
                                           series::ChartSeries& series, DataFileInputs& inputs,
                                           const std::function<void()>& beforeChange,
                                           const DataFileProgress& progress,
                                           const DataFileReadControl& control);

}  // namespace velnoris
