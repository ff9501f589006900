#pragma once
// A table of the shown series for spreadsheets and scripts (RFC 4180): UTF-8 with a byte-order
// mark, CRLF line ends, "," between fields and "." as decimal point, or ";" and "," as
// spreadsheets of a locale with a decimal comma open directly. The header is "Date et heure"
// then each shown input's caption; one row per distinct time, in ascending order, with the
// local time in ISO 8601 with milliseconds; each value as the data file writes it (the lane
// taken off, three decimals; a digital input's state as a whole number, 0 or 1); an empty cell
// where an input has no point at that time. An input with several points at one time gives
// that time as many rows, so no point is lost.
#include <cmath>
#include <string>
#include <vector>

#include "files/data_file.h"

namespace velnoris {

// One column of the table per shown input (files/data_file.h ShownInput): the series of
// `channel`, stored at lane + value; channels from 64 up are digital.

// The field separator and the decimal separator of the table.
struct CsvFormat {
  char fieldSeparator = ',';
  char decimalSeparator = '.';
};
// The pair that spreadsheets of the user's locale read: ";" and "," where the decimal separator
// is ",", otherwise "," and ".".
CsvFormat CsvFormatForDecimalSeparator(char userDecimalSeparator);
// The pair of a forced field separator (";" or ",").
CsvFormat CsvFormatForFieldSeparator(char fieldSeparator);

// The times the table covers, both ends included (the shown part of the chart); every time by
// default.
struct CsvTimeRange {
  double from = -HUGE_VAL;
  double to = HUGE_VAL;
};

// Writes the table atomically, reading the series through a merge of their points by time
// (nothing copied). Throws Error("Impossible de créer le fichier <path>") on failure, leaving
// no new file and any earlier file of that name as it was.
void WriteCsvTable(const series::ChartSeries& series, const std::vector<ShownInput>& inputs, const std::string& path,
                   const CsvFormat& format = {}, const CsvTimeRange& range = {});

}  // namespace velnoris
