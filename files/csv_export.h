#pragma once
// A table of the shown series for spreadsheets and scripts (RFC 4180): UTF-8 with a byte-order
// mark, "," between fields, "." as decimal point, CRLF line ends. The header is "Date et heure"
// then each shown input's caption; one row per distinct time, in ascending order, with the
// local time in ISO 8601 with milliseconds; each value as the data file writes it (the lane
// taken off, three decimals; a digital input's state as a whole number, 0 or 1); an empty cell
// where an input has no point at that time. An input with several points at one time gives
// that time as many rows, so no point is lost.
#include <string>
#include <vector>

#include "files/data_file.h"

namespace velnoris {

// One column of the table per shown input (files/data_file.h ShownInput): the series of
// `channel`, stored at lane + value; channels from 64 up are digital.

// Writes the table atomically, reading the series through a merge of their points by time
// (nothing copied). Throws Error("Impossible de créer le fichier <path>") on failure, leaving
// no new file and any earlier file of that name as it was.
void WriteCsvTable(const ChartSeries& series, const std::vector<ShownInput>& inputs, const std::string& path);

}  // namespace velnoris
