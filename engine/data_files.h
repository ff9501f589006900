#pragma once
// The data-file operations of the commands: the file formats of files/ applied to the shown
// series, with what the program does around them (the current file name, the modified flag,
// the window's caption, the alarm reset before a read and the styles after it).
#include <string>
#include <vector>

#include "files/data_file.h"

namespace velnoris {

struct ChannelTable;
struct Core;

// The shown series as the writers, the table and the readout take them: ascending channels,
// the input's colour and caption, and the lane its series' points were stored at, which the
// value of each point is read off: a file read gave its channels the lanes of its own order,
// whatever lanes the other shown inputs take after it. A series without points has the lane
// counted among the shown series from channel 127 down.
std::vector<ShownInput> ShownInputsOf(const series::ChartSeries& series, const ChannelTable& channels);
// Writes every shown series to `path`; on success it becomes DataFileName, the caption follows
// and DataModified is cleared. On failure nothing of this changes.
void WriteDataFile(Core& core, const std::string& path);
// Reads `path` into the chart, clearing it first (Open) or merging (Insert). A file that is not
// a data file (its first line is not the header) changes nothing and throws
// Error(NotADataFileText(path)).
void ReadDataFile(Core& core, const std::string& path, bool clearFirst);
// "Le fichier <path> n'est pas un fichier de données."
std::string NotADataFileText(const std::string& path);

}  // namespace velnoris
