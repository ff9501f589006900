#pragma once
// The hardware commands of the main window: the plug-in's self-test and its hardware reset.
namespace velnoris {

struct Core;

// Without a plug-in: its message and a silent abort. Otherwise RunTest, and its result shown
// when ShowMsgPluginTestResult is set; a fault goes to ReportPluginFault.
void ActCaptureRunTest(Core& core);
// Also during a capture. Without a plug-in: its message and nothing else.
void ActCaptureDoResetHard(Core& core);

}  // namespace velnoris
