#pragma once
#include <string>

namespace velnoris {

struct Core;

// Last step of every tick: writes the record file once the window holds its points.
void CheckAutoRecord(Core& core);
// Writes the open record window to the next free record file and closes the window.
void WriteAutoRecord(Core& core);
// RecordsDir + "dd_mm_yyyy_" + "%.4d" + ".dat" with the first free number of today; empty
// when all 9999 names of the day exist.
std::string NextRecordFileName(const Core& core);
// Status panel 4: "Enr. - %d" while a record window is open, empty otherwise.
void UpdateRecordPanel(Core& core);

}  // namespace velnoris
