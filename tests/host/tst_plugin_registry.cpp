// The plug-in host against small test plug-ins: scan, load, bind, activate, calls, faults.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/number_format.h"
#include "engine/core.h"
#include "engine/plugin_activation.h"
#include "host/plugin_library.h"
#include "host/plugin_registry.h"
#include "host/ports.h"
#include "tests/host/host_test_folder.h"
#include "tests/host/host_texts.h"

namespace velnoris::host_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Channels 0 to 63 are analog and 64 to 127 digital, each group numbered from 1 with three digits:
// channel 3 gives "#004", channel 69 gives 69 - 63 = "#006". The accented letter is the single
// byte E9, and the literal is split after it because the "e" that follows would otherwise be read
// as another digit of the hex escape.
std::string DefaultCaption(int channel) {
  return channel < 64 ? StrPrintf("Entr\xE9" "e anal. #%.3d", channel + 1)
                      : StrPrintf("Entr\xE9" "e num. #%.3d", channel - 63);
}

// Puts a known text in each caption before an activation, so that a test can tell a caption that
// was rewritten from one that was left alone.
void SetAllCaptions(Core& core, const std::string& caption) {
  for (auto& input : core.channels.Inputs) input.Caption = caption;
}

// ---------------------------------------------------------------- scan

class ScanTest : public HostTest {};

// The extension counts in either case, but it must be the last one: "nodesc.HWL" gets a row and
// "wide.hwl.txt" does not. The same library under two names gives two rows, since a row stands for
// a file.
TEST_F(ScanTest, ListsEveryLoadableHwlFileSortedByNameAndIgnoresTheRest) {
  folder.AddTestPlugin("Wide");
  folder.AddTestPlugin("NoDesc", "nodesc.HWL");
  folder.AddTestPlugin("Digital5");
  folder.AddTestPlugin("Wide", "_First.hwl");
  folder.AddTestPlugin("CrashShortDesc");  // crashes while binding: no row
  folder.AddTestPlugin("Wide", "wide.hwl.txt");
  // The right extension is not enough: this text file cannot be opened as a library, and the
  // folder made next is not a file at all. Both must be passed over without a message.
  folder.WriteFile("x.hwl", "not a library\n");
  std::filesystem::create_directory(folder.Path() + "Folder.hwl");

  ScanPlugins(core.host, core);

  struct Row {
    const char* fileName;
    const char* shortDesc;
    const char* longDesc;
    const char* analog;
    const char* digital;
    const char* resolution;
    const char* fullScale;
  };
  // File names are listed in upper case, yet "_FIRST.HWL" comes before "DIGITAL5.HWL". A plain
  // byte comparison of the upper-case names would put the underscore (5F) after "D" (44), so the
  // order must come from a comparison that places it before the letters. A capacity of zero is
  // printed as "0", whereas the resolution and the full scale can show a dash.
  const std::vector<Row> expected{
      {"_FIRST.HWL", "Test plug-in", "Test plug-in, long description", "64", "64", "-", "-"},
      {"DIGITAL5.HWL", "Cinq entr\xE9" "es num\xE9riques",
       "Cinq entr\xE9" "es num\xE9riques sur le port parall\xE8le", "0", "5", "-", "-"},
      {"NODESC.HWL", "???", "???", "3", "0", "12 bits", "2,50 V"},
      {"WIDE.HWL", "Test plug-in", "Test plug-in, long description", "64", "64", "-", "-"},
  };
  const auto& list = core.host.PluginList;
  // Stops the test on a wrong count, because the loop below uses the same index in both lists.
  ASSERT_EQ(list.size(), expected.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(expected[i].fileName);
    EXPECT_EQ(list[i].FileName, expected[i].fileName);
    EXPECT_EQ(list[i].ShortDesc, expected[i].shortDesc);
    EXPECT_EQ(list[i].LongDesc, expected[i].longDesc);
    EXPECT_EQ(list[i].AnalogCapacity, expected[i].analog);
    EXPECT_EQ(list[i].DigitalCapacity, expected[i].digital);
    EXPECT_EQ(list[i].Resolution, expected[i].resolution);
    EXPECT_EQ(list[i].FullScale, expected[i].fullScale);
  }
  EXPECT_TRUE(platform.messages.empty());

  // A scan has to leave the active record and the status bar as if nothing had been loaded: the
  // descriptions of the last file probed must not pass for those of a plug-in in use.
  const TPlugin& plugin = core.host.ActivePlugin;
  EXPECT_FALSE(plugin.Loaded);
  EXPECT_EQ(plugin.PluginFileName, "");
  EXPECT_EQ(plugin.ShortDesc, "???");
  EXPECT_EQ(plugin.AnalogCapacity, 0);
  EXPECT_EQ(core.statusPanels[1], "");
}

TEST_F(ScanTest, FullScaleUsesTheUsersDecimalSeparator) {
  folder.AddTestPlugin("NoDesc");
  // The value 2.5 is written with two decimals, and the separator is read from the core when the
  // scan runs: "2,50 V" in the test above, "2.50 V" here.
  core.decimalSeparator = '.';
  ScanPlugins(core.host, core);
  ASSERT_EQ(core.host.PluginList.size(), 1u);
  EXPECT_EQ(core.host.PluginList[0].FullScale, "2.50 V");
}

TEST_F(ScanTest, CallsOnlyTheDescriptiveEntriesAndReleasesEachLibrary) {
  folder.AddTestPlugin("Recorder");
  // The log is set up before the scan so that it also catches the "load" line, which the library
  // writes while it is being opened.
  CallLog log(folder);
  ScanPlugins(core.host, core);
  // Neither the port addresses, InitHard nor GetInputsLabel may appear, so listing a plug-in does
  // not start its hardware. The closing "unload" shows that the library was let go.
  EXPECT_THAT(log.Lines(), ElementsAre("load", "GetPortsAvail", "GetShortDesc", "GetLongDesc",
                                       "GetCANResolution", "GetCANFullScale", "GetAnalogInputsCapacity",
                                       "GetDigitalInputsCapacity", "unload"));
}

TEST_F(ScanTest, NoPluginFileLeavesTheProgramWithoutPlugin) {
  folder.WriteFile("velnoris.ini", "[Settings]\n");
  ScanPlugins(core.host, core);
  EXPECT_TRUE(core.host.PluginList.empty());

  // An empty name gives the general failure alone. A name whose file is missing, as in the next
  // activation, first gets a message with the full path that was looked for, then the general
  // failure.
  ActivatePlugin(core, "");  // nothing saved yet
  EXPECT_THAT(platform.messages, ElementsAre(kLoadFailed));

  platform.messages.clear();
  ActivatePlugin(core, "_SIMULATION.HWL");
  EXPECT_THAT(platform.messages, ElementsAre(kNotFound + folder.Path() + "_SIMULATION.HWL", kLoadFailed));
  EXPECT_FALSE(core.host.ActivePlugin.Loaded);

  platform.messages.clear();
  // SilentAbort is thrown after the user has been told, so the message is expected once, from the
  // platform, and the exception carries the caller out of its work.
  EXPECT_THROW(RequirePluginLoaded(core.host, core.platform), SilentAbort);
  EXPECT_THAT(platform.messages, ElementsAre(kNoPlugin));
}

// ---------------------------------------------------------------- loading and binding

class LoadTest : public HostTest {};

TEST_F(LoadTest, TakesTheFileOfTheProgramFolderWhateverFolderTheNameGives) {
  folder.AddTestPlugin("Digital5");
  // What follows the last slash, backslash or drive colon is the file name, whichever of them the
  // path mixes, and its case does not matter. Each pass also loads over the plug-in left by the
  // one before.
  for (const char* name : {"Digital5.hwl", "C:\\Programmes\\Velnoris\\DIGITAL5.HWL", "/opt/elsewhere/digital5.hwl",
                           "D:digital5.Hwl", "..\\autre/Digital5.hwl"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(LoadPlugin(core.host, core, name));
    EXPECT_TRUE(core.host.ActivePlugin.Loaded);
    // The recorded path is built from the program folder and the name as it is on disk, not from
    // the spelling asked for; the status bar shows that name without its extension.
    EXPECT_EQ(core.host.ActivePlugin.PluginFileName, folder.Path() + "Digital5.hwl");
    EXPECT_EQ(core.statusPanels[1], "Digital5");
  }
  EXPECT_TRUE(platform.messages.empty());
}

// A path that ends in a separator has no file part and counts as an empty name. LoadPlugin stays
// quiet about it; the failure message seen in the scan tests comes from ActivatePlugin.
TEST_F(LoadTest, EmptyFileNamePartGivesFalseWithoutMessage) {
  folder.AddTestPlugin("Digital5");
  EXPECT_FALSE(LoadPlugin(core.host, core, ""));
  EXPECT_FALSE(LoadPlugin(core.host, core, "C:\\Velnoris\\"));
  EXPECT_FALSE(LoadPlugin(core.host, core, "/opt/velnoris/"));
  EXPECT_TRUE(platform.messages.empty());
}

// The file is looked for before the current plug-in is released, so a wrong name costs the user
// nothing but two messages. Contrast the next test, where the file exists but cannot be opened.
TEST_F(LoadTest, MissingFileKeepsTheLoadedPlugin) {
  folder.AddTestPlugin("Digital5");
  ActivatePlugin(core, "Digital5.hwl");
  ASSERT_TRUE(core.host.ActivePlugin.Loaded);
  platform.messages.clear();

  ActivatePlugin(core, "C:\\Ailleurs\\Absent.hwl");
  EXPECT_THAT(platform.messages, ElementsAre(kNotFound + folder.Path() + "Absent.hwl", kLoadFailed));
  EXPECT_TRUE(core.host.ActivePlugin.Loaded);
  EXPECT_EQ(core.host.ActivePlugin.PluginFileName, folder.Path() + "Digital5.hwl");
  EXPECT_EQ(core.statusPanels[1], "Digital5");
  AnalogValues analog{};
  DigitalValues digital{};
  // A successful read shows that the library itself is still open and callable, which the record's
  // fields alone would not prove.
  EXPECT_TRUE(PluginReadValues(core.host, analog, digital));
}

// Once the file has been found, the plug-in in use is released before the new library is opened. A
// failed opening therefore leaves no plug-in at all, and both status panels must be emptied.
TEST_F(LoadTest, FileThatIsNotALibraryReleasesThePluginInUse) {
  folder.AddTestPlugin("Digital5");
  folder.WriteFile("x.hwl", "MZ but not really\n");
  ActivatePlugin(core, "Digital5.hwl");
  platform.messages.clear();

  ActivatePlugin(core, "x.hwl");
  // The first line, then the loader's reason.
  ASSERT_EQ(platform.messages.size(), 1u);
  // rfind with position 0 can match at the very start only, so this is a "begins with" test: the
  // general failure and a carriage return come first, with the loader's text after them.
  EXPECT_EQ(platform.messages[0].rfind(kLoadFailed + std::string("\r"), 0), 0u) << platform.messages[0];
  EXPECT_NE(platform.messages[0].find("x.hwl"), std::string::npos) << platform.messages[0];
  EXPECT_FALSE(core.host.ActivePlugin.Loaded);
  EXPECT_EQ(core.statusPanels[1], "");
  EXPECT_EQ(core.statusPanels[2], "");
}

using LoadDeathTest = LoadTest;

// In a child process: after the crash the loader's lock stays with this thread, which would
// block any other thread of the test program that loads a library.
TEST_F(LoadDeathTest, CrashingModuleInitialisationIsALoadFailure) {
  folder.AddTestPlugin("CrashInit");
  folder.AddTestPlugin("Digital5");
  // The exit code tells which step went wrong in the child: 1 when the scan did not list Digital5
  // alone, 2 when the crash was not told as one load failure, 3 when the load after it failed.
  // Code 0 needs all three steps to pass. Nothing the child changes in core or platform reaches
  // the parent.
  EXPECT_EXIT(
      {
        ScanPlugins(core.host, core);
        if (core.host.PluginList.size() != 1 || core.host.PluginList[0].FileName != "DIGITAL5.HWL")
          std::_Exit(1);
        ActivatePlugin(core, "CrashInit.hwl");
        if (platform.messages.size() != 1 || platform.messages[0].rfind(kLoadFailed, 0) != 0 ||
            core.host.ActivePlugin.Loaded)
          std::_Exit(2);
        ActivatePlugin(core, "Digital5.hwl");  // the same thread goes on loading libraries
        std::_Exit(core.host.ActivePlugin.Loaded ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(LoadTest, ProbeWithoutResetKeepsDescriptionsAnAbsentEntryDoesNotGive) {
  folder.AddTestPlugin("Digital5");
  folder.AddTestPlugin("NoDesc");
  ASSERT_TRUE(LoadPlugin(core.host, core, "Digital5.hwl"));
  BindEntryPoints(core.host);
  // The last argument chooses whether the descriptive fields are reset. With false the library is
  // released and the status panel emptied, but the capacities and texts stay in the record.
  UnloadPlugin(core.host, core, false);
  EXPECT_FALSE(core.host.ActivePlugin.Loaded);
  EXPECT_EQ(core.host.ActivePlugin.DigitalCapacity, 5);  // released after a probe: still described
  EXPECT_EQ(core.statusPanels[1], "");

  ASSERT_TRUE(LoadPlugin(core.host, core, "NoDesc.hwl"));
  BindEntryPoints(core.host);
  // A reference, not a copy: the checks after the second unload below read the record as that call
  // left it.
  const TPlugin& plugin = core.host.ActivePlugin;
  // NoDesc has no description entry, so binding it leaves the text of Digital5 in place. Its
  // capacity is handled otherwise: an absent entry writes 0 over the earlier 5.
  EXPECT_EQ(plugin.ShortDesc, "Cinq entr\xE9" "es num\xE9riques");
  EXPECT_EQ(plugin.AnalogCapacity, 3);
  EXPECT_EQ(plugin.DigitalCapacity, 0);  // no GetDigitalInputsCapacity
  EXPECT_EQ(plugin.CANResolution, 12);
  EXPECT_DOUBLE_EQ(plugin.CANFullScale, 2.5);
  EXPECT_FALSE(plugin.LPTAvail);

  // With true the record goes back to its empty state, including the texts that binding had left
  // alone.
  UnloadPlugin(core.host, core, true);
  EXPECT_EQ(plugin.ShortDesc, "???");
  EXPECT_EQ(plugin.LongDesc, "???");
  EXPECT_EQ(plugin.PluginFileName, "");
  EXPECT_EQ(plugin.AnalogCapacity, 0);
}

TEST_F(LoadTest, AbsentEntriesKeepPortFlagsAndDescriptionsAndZeroTheRest) {
  folder.AddTestPlugin("Bare");
  ASSERT_TRUE(LoadPlugin(core.host, core, "Bare.hwl"));
  // What the record holds from the plug-in bound before (a probe leaves it so).
  TPlugin& plugin = core.host.ActivePlugin;
  // The port flags are mixed on purpose: a binding that set them all to true or all to false would
  // fail one of the checks below.
  plugin.LPTAvail = true;
  plugin.COMAvail = false;
  plugin.JOYAvail = true;
  plugin.ShortDesc = "Court";
  plugin.LongDesc = "Long";
  plugin.CANResolution = 10;
  plugin.CANFullScale = 5.0;
  plugin.AnalogCapacity = 14;
  plugin.DigitalCapacity = 5;
  // Flags left over from an earlier library. Binding must clear them when the new library lacks
  // the entry, or later steps would take an absent function for a callable one.
  core.host.Bound.SetActivePortBaseAddr = true;
  core.host.Bound.InitHard = true;

  BindEntryPoints(core.host);

  EXPECT_TRUE(plugin.Loaded);
  EXPECT_TRUE(plugin.LPTAvail);  // no GetPortsAvail: the flags stay
  EXPECT_FALSE(plugin.COMAvail);
  EXPECT_TRUE(plugin.JOYAvail);
  EXPECT_EQ(plugin.ShortDesc, "Court");  // no descriptions: they stay
  EXPECT_EQ(plugin.LongDesc, "Long");
  EXPECT_EQ(plugin.CANResolution, 0);  // no converter or capacity entries: 0
  EXPECT_EQ(plugin.CANFullScale, 0.0);
  EXPECT_EQ(plugin.AnalogCapacity, 0);
  EXPECT_EQ(plugin.DigitalCapacity, 0);
  EXPECT_FALSE(core.host.Bound.SetActivePortBaseAddr);
  EXPECT_FALSE(core.host.Bound.InitHard);
  EXPECT_TRUE(core.host.Bound.GetInputsLabel);
  EXPECT_TRUE(core.host.Bound.ReadValues);
}

// Each group has 64 channels, so a larger capacity would run from the analog channels into the
// digital ones, or past the last digital one. Channels 63 and 127 are the last of each group and
// must still get their labels.
TEST_F(LoadTest, CapacitiesAbove64AreClampedTo64) {
  folder.AddTestPlugin("Wide");
  ActivatePlugin(core, "Wide.hwl");
  EXPECT_EQ(core.host.ActivePlugin.AnalogCapacity, 64);
  EXPECT_EQ(core.host.ActivePlugin.DigitalCapacity, 64);
  EXPECT_EQ(core.channels.Inputs[63].Caption, "Lbl #63");
  EXPECT_EQ(core.channels.Inputs[127].Caption, "Lbl #127");
}

// The plug-in list holds upper-case names, so a name taken from it has to be matched without
// regard to case where the file system tells cases apart.
TEST_F(LoadTest, UpperCaseStoredNameFindsTheMixedCaseFile) {
  folder.AddTestPlugin("Digital5");
  ActivatePlugin(core, "DIGITAL5.HWL");
  EXPECT_TRUE(core.host.ActivePlugin.Loaded);
  EXPECT_EQ(core.host.ActivePlugin.PluginFileName, folder.Path() + "Digital5.hwl");
}

// ---------------------------------------------------------------- activation

class ActivationTest : public HostTest {};

TEST_F(ActivationTest, InterfaceEntryNamesTheFileBeforeItsDescription) {
  folder.AddTestPlugin("Digital5");
  for (auto& input : core.channels.Inputs) {
    // Values that the channel defaults do not produce, so that the loop below can tell the
    // channels they reached from the others.
    input.InputEnabled = 0;
    input.LineColor = 0x123456;
  }
  SetAllCaptions(core, "old");

  // The user interface hands over the file name and the description in one text. What follows the
  // " - " has to be dropped before the file is looked for.
  ActivatePlugin(core, "DIGITAL5.HWL - Cinq entr\xE9" "es num\xE9riques");

  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(core.host.ActivePlugin.PluginFileName, folder.Path() + "Digital5.hwl");
  EXPECT_EQ(core.statusPanels[1], "Digital5");
  EXPECT_EQ(core.statusPanels[2], "LPT1");
  const auto& inputs = core.channels.Inputs;
  for (int c = 0; c < kChannelCount; ++c) {
    SCOPED_TRACE(c);
    // Five digital inputs starting at channel 64 take 64 to 68. No analog channel is active, since
    // the plug-in's analog capacity is 0.
    const bool fromLabel = c >= 64 && c <= 68;
    EXPECT_EQ(inputs[c].Caption, fromLabel ? StrPrintf("Lbl #%d", c) : DefaultCaption(c));
    // Channel defaults reach the five active channels only.
    EXPECT_EQ(inputs[c].InputEnabled, fromLabel ? 1 : 0);
    EXPECT_EQ(inputs[c].LineColor, fromLabel ? DefaultLineColor(c) : 0x123456u);
  }
  EXPECT_EQ(inputs[69].Caption, "Entr\xE9" "e num. #006");
  // A literal value, because the loop takes its expected colours from DefaultLineColor and would
  // not notice if that function itself changed.
  EXPECT_EQ(inputs[64].LineColor, 0x00FF00u);
}

// Three analog inputs take channels 0 to 2, so channel 3 is the first to get its default name.
// Digital channels begin at 64 however few analog ones there are.
TEST_F(ActivationTest, AnalogOnlyPluginNamesItsAnalogChannels) {
  folder.AddTestPlugin("NoDesc");
  core.channels.Inputs[0].InputEnabled = 1;
  ActivatePlugin(core, "NoDesc.hwl");
  EXPECT_EQ(core.series[0].Title, "Lbl #0");  // the series were re-initialised with the labels
  const auto& inputs = core.channels.Inputs;
  EXPECT_EQ(inputs[0].Caption, "Lbl #0");
  EXPECT_EQ(inputs[2].Caption, "Lbl #2");
  EXPECT_EQ(inputs[3].Caption, "Entr\xE9" "e anal. #004");
  EXPECT_EQ(inputs[64].Caption, "Entr\xE9" "e num. #001");
}

TEST_F(ActivationTest, CallsEntriesInOrderAndPassesThePortAddresses) {
  folder.AddTestPlugin("Recorder");
  CallLog log(folder);
  // Three different addresses, so that an exchange of two of them on the way to the plug-in would
  // show in the log.
  SetLPTPort(core.settings, 632);
  SetCOMPort(core.settings, 760);
  SetJOYPort(core.settings, 513);

  ActivatePlugin(core, "Recorder.hwl");

  // The addresses arrive in the order LPT, COM, JOY, before InitHard, so that the plug-in knows
  // its ports when it starts the hardware. The labels are asked for last.
  EXPECT_THAT(log.Lines(),
              ElementsAre("load", "GetPortsAvail", "GetShortDesc", "GetLongDesc", "GetCANResolution",
                          "GetCANFullScale", "GetAnalogInputsCapacity", "GetDigitalInputsCapacity",
                          "SetActivePortBaseAddr 632 760 513", "InitHard", "GetInputsLabel"));
  EXPECT_EQ(core.statusPanels[1], "Recorder");
  // The panel leaves LPT out although its address was passed above: the plug-in receives all three
  // addresses, while the user sees the ports that concern it.
  EXPECT_EQ(core.statusPanels[2], "COM2,JOY1");
}

TEST_F(ActivationTest, ActivatingTheActivePluginAgainReloadsItAndInitialisesAgain) {
  folder.AddTestPlugin("Recorder");
  CallLog log(folder);
  ActivatePlugin(core, "Recorder.hwl");
  // The full path names the file already in use. Two loads and one unload in the log mean that the
  // first library was released and the second is still open; a request for the active plug-in is
  // not skipped.
  ActivatePlugin(core, folder.Path() + "Recorder.hwl");
  EXPECT_EQ(log.Count("InitHard"), 2);
  EXPECT_EQ(log.Count("load"), 2);
  EXPECT_EQ(log.Count("unload"), 1);
  EXPECT_TRUE(core.host.ActivePlugin.Loaded);
}

TEST_F(ActivationTest, PluginMessagesReachThePlatform) {
  folder.AddTestPlugin("Recorder");
  ActivatePlugin(core, "Recorder.hwl");
  EXPECT_THAT(platform.messages, ElementsAre("Message du plugin \xE0 l'initialisation"));
}

// The fault's own reason is told, with the way to load the plug-in again, instead of "no
// plug-in loaded" from the step after the binding.
TEST_F(ActivationTest, FaultWhileBindingStopsActivationWithNoPluginLoaded) {
  folder.AddTestPlugin("CrashShortDesc");
  // The reason has already been shown as a message, so the exception is the silent kind and nobody
  // shows it a second time.
  EXPECT_THROW(ActivatePlugin(core, "CrashShortDesc.hwl"), SilentAbort);
  ASSERT_EQ(platform.messages.size(), 1u);
  const std::string& told = platform.messages[0];
  EXPECT_EQ(told.rfind(kLoadFailed + std::string("\r"), 0), 0u) << told;
  EXPECT_NE(told.find("GetShortDesc"), std::string::npos) << told;
  EXPECT_NE(told.find(kPluginReloadHint), std::string::npos) << told;
  EXPECT_EQ(told.find(kNoPlugin), std::string::npos) << told;
  // A fault during binding leaves the record empty, unlike a fault in InitHard or in the labels
  // step, after which the plug-in still counts as loaded.
  EXPECT_FALSE(core.host.ActivePlugin.Loaded);
  EXPECT_EQ(core.host.ActivePlugin.PluginFileName, "");
  EXPECT_EQ(core.statusPanels[1], "");
}

TEST_F(ActivationTest, AbsentPortAndInitEntriesAreSkippedAndActivationGoesOn) {
  folder.AddTestPlugin("Bare");
  CallLog log(folder);
  SetAllCaptions(core, "old");
  ActivatePlugin(core, "Bare.hwl");
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_TRUE(core.host.ActivePlugin.Loaded);
  EXPECT_EQ(core.host.ActivePlugin.ShortDesc, "???");
  // GetInputsLabel is called even though the plug-in declares no channels; the capacities decide
  // afterwards which labels are used.
  EXPECT_THAT(log.Lines(), ElementsAre("load", "GetInputsLabel"));
  // False without a message or an exception is how these two steps say that the entry is absent,
  // which lets the activation go on to the labels.
  EXPECT_FALSE(ApplyPortAddresses(core.host, core.platform, core.PortsToUse()));
  EXPECT_FALSE(InitHardware(core.host, core.platform));
  EXPECT_TRUE(platform.messages.empty());
  // No capacity: every channel keeps its default name, whatever labels the plug-in wrote.
  for (int c = 0; c < kChannelCount; ++c) EXPECT_EQ(core.channels.Inputs[c].Caption, DefaultCaption(c)) << c;
}

// A crash inside InitHard ends the activation with the guard's own reason and the way to load
// the plug-in again; the library is not run again, so no labels step hides the reason behind
// "GetInputsLabel n'est pas appelée".
TEST_F(ActivationTest, CrashInInitHardIsReportedWithItsReasonAndEndsTheActivation) {
  folder.AddTestPlugin("CrashInitHard");
  CallLog log(folder);
  // If the labels step ran, or the default names were restored, this text would be gone; its
  // presence at the end shows that neither happened.
  SetAllCaptions(core, "before");
  try {
    ActivatePlugin(core, "CrashInitHard.hwl");
    FAIL() << "the fault must be reported";
  } catch (const Error& error) {
    // The error has to name the entry, the signal and the way to load the plug-in again, since no
    // message is shown before it and this text is all the user gets.
    EXPECT_THAT(error.Text(), HasSubstr("InitHard"));
    EXPECT_THAT(error.Text(), HasSubstr("SIGSEGV"));
    EXPECT_THAT(error.Text(), HasSubstr(kPluginReloadHint));
    EXPECT_THAT(error.Text(), Not(HasSubstr("GetInputsLabel")));
  }
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(log.Count("InitHard"), 1);
  EXPECT_EQ(log.Count("GetInputsLabel"), 0);
  // The plug-in still counts as loaded, but its library is marked as faulted, so another
  // InitHardware call gives false instead of running it again.
  EXPECT_TRUE(core.host.ActivePlugin.Loaded);
  EXPECT_EQ(core.channels.Inputs[0].Caption, "before");
  std::string fault;
  EXPECT_FALSE(InitHardware(core.host, core.platform, &fault));  // faulted: false, without a message
  EXPECT_TRUE(platform.messages.empty());
}

// A library whose binding failed is not released at the failure; loading the file again must
// still start it afresh (its module initialisation runs again), as for any other load.
TEST_F(ActivationTest, LibraryWhoseBindingFailedIsLoadedAnewNextTime) {
  folder.AddTestPlugin("ThrowDesc");
  CallLog log(folder);
  // The second round starts while the library of the first is still open, which is the case under
  // test: opening the same file again without closing it would not run its initialisation a second
  // time.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    platform.messages.clear();
    EXPECT_THROW(ActivatePlugin(core, "ThrowDesc.hwl"), SilentAbort);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_THAT(platform.messages[0], HasSubstr("short description unavailable"));
    EXPECT_FALSE(core.host.ActivePlugin.Loaded);
  }
  // The single "unload" stands just before the second "load": the first library is let go when the
  // next load begins, not when its binding fails. The second one is still open at the end, so no
  // other "unload" follows.
  EXPECT_THAT(log.Lines(), ElementsAre("load", "GetPortsAvail", "GetShortDesc", "unload", "load",
                                       "GetPortsAvail", "GetShortDesc"));
}

// One way for the labels step to fail: the test plug-in to load and a part of the error text that
// tells this cause from the other.
struct LabelFault {
  const char* plugin;
  const char* textPart;
};

class LabelFaultTest : public HostTest, public ::testing::WithParamInterface<LabelFault> {};

// Here the user gets a message and the caller gets an error as well: the message says that the
// labels failed, the error says why. The plug-in stays loaded, with its name in the status bar.
TEST_P(LabelFaultTest, IsReportedAndLeavesCaptionsAndEnablingAlone) {
  folder.AddTestPlugin(GetParam().plugin);
  SetAllCaptions(core, "before");
  try {
    ActivatePlugin(core, std::string(GetParam().plugin) + ".hwl");
    FAIL() << "the fault must reach the general error handler";
  } catch (const Error& error) {
    EXPECT_THAT(error.Text(), HasSubstr("GetInputsLabel"));
    EXPECT_THAT(error.Text(), HasSubstr(GetParam().textPart));
  }
  EXPECT_THAT(platform.messages, ElementsAre(kLabelsFault));
  EXPECT_EQ(core.channels.Inputs[0].Caption, "before");
  // Channels start disabled, and the defaults would have set this to 1.
  EXPECT_EQ(core.channels.Inputs[0].InputEnabled, 0);  // ApplyPluginChannelDefaults did not run
  EXPECT_TRUE(core.host.ActivePlugin.Loaded);
  EXPECT_EQ(core.statusPanels[1], GetParam().plugin);
}

// The same outcome is required for a crash inside the entry and for a library that does not have
// the entry.
INSTANTIATE_TEST_SUITE_P(Plugins, LabelFaultTest,
                         ::testing::Values(LabelFault{"CrashLabels", "SIGILL"},
                                           LabelFault{"NoLabels", "n'existe pas"}));

// ---------------------------------------------------------------- calls and the guard

class CallTest : public HostTest {};

TEST_F(CallTest, ReadValuesFillsOnlyThePluginsEntries) {
  folder.AddTestPlugin("Digital5");
  ActivatePlugin(core, "Digital5.hwl");
  AnalogValues analog;
  // Values the plug-in does not write, so that an untouched element can be recognised after the
  // read.
  analog.fill(-7.0);
  DigitalValues digital;
  digital.fill(9);
  ASSERT_TRUE(PluginReadValues(core.host, analog, digital));
  // Digital values are indexed from 0, not from channel 64. The five inputs fill elements 0 to 4,
  // and element 5 still holds 9. With no analog input the analog array keeps its -7.
  EXPECT_THAT(std::vector<int>(digital.begin(), digital.begin() + 6), ElementsAre(0, 1, 0, 1, 0, 9));
  EXPECT_EQ(analog[0], -7.0);
}

TEST_F(CallTest, TestAndResetReturnTheirFlags) {
  folder.AddTestPlugin("Digital5");
  ActivatePlugin(core, "Digital5.hwl");
  EXPECT_TRUE(PluginRunTest(core.host));
  EXPECT_FALSE(PluginResetHard(core.host));  // the test plug-in answers 0
}

// The two kinds of call report a fault differently: a read returns false, so that repeated reads
// raise no error each time, while RunTest throws.
TEST_F(CallTest, CrashInReadValuesFailsTheReadAndTheLibraryIsNotCalledAgainUntilReloaded) {
  folder.AddTestPlugin("CrashRead");
  CallLog log(folder);
  ActivatePlugin(core, "CrashRead.hwl");
  AnalogValues analog{};
  DigitalValues digital{};

  // The first read runs the library and crashes. The second returns false without entering it,
  // hence the single "ReadValues" in the log.
  EXPECT_FALSE(PluginReadValues(core.host, analog, digital));
  EXPECT_FALSE(PluginReadValues(core.host, analog, digital));
  EXPECT_EQ(log.Count("ReadValues"), 1);
  EXPECT_TRUE(core.host.ActivePlugin.Handle->Faulted());
  EXPECT_THROW(PluginRunTest(core.host), Error);
  EXPECT_EQ(log.Count("RunTest"), 0);
  EXPECT_TRUE(platform.messages.empty());

  // The mark belongs to the opened library, so a new load starts without it. The plug-in crashes
  // again, and the log, which goes on across loads, reaches 2.
  ActivatePlugin(core, "CrashRead.hwl");  // loaded anew: called again
  EXPECT_FALSE(PluginReadValues(core.host, analog, digital));
  EXPECT_EQ(log.Count("ReadValues"), 2);
}

// One crash: the plug-in, the call that sets it off, and the entry and signal names that the error
// text must hold.
struct CrashCase {
  const char* plugin;
  bool runTest;  // RunTest, else ResetHard
  const char* entry;
  const char* signal;
};

class CrashCaseTest : public HostTest, public ::testing::WithParamInterface<CrashCase> {};

TEST_P(CrashCaseTest, BecomesAnErrorNamingTheEntryAndTheSignal) {
  const CrashCase& c = GetParam();
  folder.AddTestPlugin(c.plugin);
  ActivatePlugin(core, std::string(c.plugin) + ".hwl");
  try {
    // The error has to come back out of the small stack to the catch below. For the stack overflow
    // this also needs a signal handler with a stack of its own, as the exhausted one has no room
    // left for it.
    RunWithSmallStack([&] { c.runTest ? PluginRunTest(core.host) : PluginResetHard(core.host); });
    FAIL() << "expected an error";
  } catch (const Error& error) {
    EXPECT_THAT(error.Text(), HasSubstr(c.entry));
    EXPECT_THAT(error.Text(), HasSubstr(c.signal));
    EXPECT_THAT(error.Text(), HasSubstr(std::string(c.plugin) + ".hwl"));
  }
  // The program goes on; the library is not run again.
  EXPECT_THROW(PluginRunTest(core.host), Error);
  // The refusal covers the whole library, not the entry that crashed: after a crash in RunTest,
  // ResetHard is refused too, and the other way round.
  EXPECT_THROW(PluginResetHard(core.host), Error);
  AnalogValues analog{};
  DigitalValues digital{};
  EXPECT_FALSE(PluginReadValues(core.host, analog, digital));
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashCaseTest,
                         ::testing::Values(CrashCase{"CrashTest", true, "RunTest", "SIGSEGV"},  // stack overflow
                                           CrashCase{"CrashTest", false, "ResetHard", "SIGFPE"},
                                           CrashCase{"CrashBus", false, "ResetHard", "SIGBUS"}));

// The check looks at the Loaded flag, so setting it is enough and no library has to be opened. The
// platform and the clock are declared before the core so that they outlive it.
TEST(RequirePluginLoadedTest, ReturnsQuietlyWhenLoaded) {
  test_support::FakePlatform platform;
  test_support::FakeClock clock;
  Core core(platform, clock, ',');
  core.host.ActivePlugin.Loaded = true;
  EXPECT_NO_THROW(RequirePluginLoaded(core.host, core.platform));
  EXPECT_TRUE(platform.messages.empty());
}

}  // namespace
}  // namespace velnoris::host_test
