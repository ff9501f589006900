#pragma once
// What a running capture and the alarm step keep between ticks: the run and stop flags, the
// alarm counters, the time of the current tick and the automatic-record window.
#include <cstdint>
#include <string>

namespace velnoris {

struct TAutoRecordToDisk {
  std::string FileName;      // last record file written
  std::string Unused;        // read by no operation
  uint8_t Active = 0;        // a record window is open
  int32_t Count = 0;         // ticks counted since the window opened
  int32_t SecondCount = 0;   // cleared with Count, read by no operation
};

struct CaptureState {
  bool CaptureRunning = false;
  bool CaptureStopRequested = false;
  std::string CaptureFailure;  // why the running capture's read failed, told when it has ended
  int32_t AlarmTotal = 0;
  int32_t AlarmChanges = 0;
  double SampleTime = 0.0;
  TAutoRecordToDisk AutoRecordToDisk{};
};

}  // namespace velnoris
