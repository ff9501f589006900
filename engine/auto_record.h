#pragma once
#include <string>

namespace velnoris {

struct CaptureState;
class Clock;
struct Core;
struct ProgramPaths;
class RecordWriter;
class StatusPanels;

// The record window's step of every tick, right after the alarm step: an open window counts the
// tick, so the tick that opens one does not count itself; then any alarm change of the tick
// opens a window when none is open (an open one keeps its count); panel 4 follows.
void StepRecordWindow(StatusPanels& panels, CaptureState& capture);
// Last step of every tick: the outcomes of the records written since the last tick, then the
// record file once the window holds its points.
void CheckAutoRecord(Core& core);
// Hands the open record window to the record writer under the next free record name and closes
// the window; the name becomes the data file's at once.
void WriteAutoRecord(Core& core);
// The outcomes of the records written meanwhile: a record that had to take another name gives
// it to the data file; a failed one gives the earlier data file back and raises its error.
void CollectRecordOutcomes(Core& core);
// Waits until every record handed over is on disk, then collects the outcomes: Stop, the end of
// a capture and the closing step call it, so nothing is lost.
void FinishRecordWrites(Core& core);
// RecordsDir + "dd_mm_yyyy_" + "%.4d" + ".dat" with the first free number of today (the records
// being written count as taken); empty when all 9999 names of the day are taken.
std::string NextRecordFileName(const Clock& clock, const ProgramPaths& paths,
                               const RecordWriter& writer);
// Status panel 4: "Enr. - %d" while a record window is open, empty otherwise.
void UpdateRecordPanel(StatusPanels& panels, const CaptureState& capture);

}  // namespace velnoris
