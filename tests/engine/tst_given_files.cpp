// Files handed to the program from its command line, a second start, a drop or the recent
// files: what each kind opens, in which order, and what the dialogs remember of them.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/config_commands.h"
#include "engine/core.h"
#include "engine/data_commands.h"
#include "engine/given_files.h"
#include "tests/engine/support/engine_rig.h"
#include "tests/support/temp_folder.h"

namespace velnoris {
namespace {

using test_support::EngineRig;
using test_support::ReadBytes;
using test_support::TempFolder;
using test_support::WriteBytes;

class GivenFiles : public ::testing::Test {
 protected:
  GivenFiles() {
    const std::string sample = ReadBytes(VELNORIS_TEST_DIR "/../files/data_fixtures/lf_endings.dat");
    for (const char* name : {"a.dat", "b.dat", "c.dat"}) WriteBytes(files.PathOf(name), sample);
    WriteBytes(files.PathOf("banc.hwc"), "[DGrp_01]\r\nCaption=Portes\r\n[AIn_000]\r\nCaption=Pression\r\n");
  }
  std::string Path(const char* name) const { return files.PathOf(name); }
  EngineRig rig;
  TempFolder files{"velnoris_given"};
};

TEST(GivenFileKinds, ByTheExtensionInAnyCase) {
  const std::vector<std::pair<std::string, GivenFileKind>> cases = {
      {"banc.hwc", GivenFileKind::Config},  {"/x/BANC.HWC", GivenFileKind::Config},
      {"essai.dat", GivenFileKind::Data},   {"/x.hwc/essai.dat", GivenFileKind::Data},
      {"releve", GivenFileKind::Data},      {".hwc", GivenFileKind::Data},
  };
  for (const auto& [path, kind] : cases) EXPECT_EQ(KindOfGivenFile(path), kind) << path;
}

TEST_F(GivenFiles, OneDataFileIsOpenedAndRemembered) {
  OpenGivenFiles(rig.core, {Path("a.dat")});
  EXPECT_TRUE(rig.platform.errorBoxes.empty());
  EXPECT_EQ(rig.core.documents.DataFileName, Path("a.dat"));
  EXPECT_FALSE(rig.core.documents.DataModified);
  EXPECT_FALSE(rig.core.series[0].Count() == 0);
  EXPECT_EQ(rig.core.recentFiles.files, std::vector<std::string>{Path("a.dat")});
  EXPECT_EQ(rig.core.recentFiles.dataFolder, files.Path());
  EXPECT_EQ(rig.core.recentFiles.configFolder, "");
}

// The first data file opened, the others inserted: a new, modified file as after Insert. The
// configuration is loaded before any data, whatever its place on the line.
TEST_F(GivenFiles, TheFirstDataFileIsOpenedTheOthersInsertedTheConfigurationFirst) {
  rig.core.documents.DataFileName = "ancien.dat";
  OpenGivenFiles(rig.core, {Path("a.dat"), Path("b.dat"), Path("banc.hwc")});
  EXPECT_TRUE(rig.platform.errorBoxes.empty()) << rig.platform.errorBoxes[0];
  EXPECT_EQ(rig.core.documents.ConfigFileName, Path("banc.hwc"));
  EXPECT_EQ(rig.core.channels.Groups[5].Caption, "Portes");
  EXPECT_EQ(rig.core.documents.DataFileName, kNewDataFileName);
  EXPECT_TRUE(rig.core.documents.DataModified);
  EXPECT_NE(rig.platform.windowCaption.find(kNewDataFileName), std::string::npos);
  // Both files' points: twice the first file's.
  EXPECT_EQ(rig.core.series[0].Count(), 4u);
  EXPECT_EQ(rig.core.recentFiles.files,
            (std::vector<std::string>{Path("b.dat"), Path("a.dat"), Path("banc.hwc")}));
  EXPECT_EQ(rig.core.recentFiles.configFolder, files.Path());
}

TEST_F(GivenFiles, ModifiedDataAreAskedAboutAndCancelOpensNothing) {
  OpenGivenFiles(rig.core, {Path("a.dat"), Path("b.dat")});
  ASSERT_TRUE(rig.core.documents.DataModified);
  rig.platform.answers = {Answer::Cancel};
  OpenGivenFiles(rig.core, {Path("c.dat")});
  EXPECT_EQ(rig.platform.questions.size(), 1u);
  EXPECT_EQ(rig.core.documents.DataFileName, kNewDataFileName);
  EXPECT_EQ(rig.core.recentFiles.files.front(), Path("b.dat"));

  rig.platform.answers = {Answer::No};
  OpenGivenFiles(rig.core, {Path("c.dat")});
  EXPECT_EQ(rig.core.documents.DataFileName, Path("c.dat"));
}

TEST_F(GivenFiles, AFailingFileIsShownAndTheOthersStillOpen) {
  WriteBytes(Path("notes.txt"), "pas un fichier de mesures\n");
  OpenGivenFiles(rig.core, {Path("a.dat"), Path("absent.dat"), Path("notes.txt"), Path("c.dat")});
  ASSERT_EQ(rig.platform.errorBoxes.size(), 2u);
  EXPECT_NE(rig.platform.errorBoxes[0].find("absent.dat"), std::string::npos) << rig.platform.errorBoxes[0];
  EXPECT_EQ(rig.platform.errorBoxes[1], "Le fichier " + Path("notes.txt") + " n'est pas un fichier de donn\xE9" "es.");
  EXPECT_EQ(rig.core.recentFiles.files, (std::vector<std::string>{Path("c.dat"), Path("a.dat")}));
  EXPECT_EQ(rig.core.series[0].Count(), 4u);

  // A recent file that has gone since: told, and dropped from the list.
  rig.platform.answers = {Answer::No};  // the merged data need not be kept
  std::filesystem::remove(Path("a.dat"));
  OpenGivenFiles(rig.core, {Path("a.dat")});
  EXPECT_EQ(rig.platform.errorBoxes.size(), 3u);
  EXPECT_EQ(rig.core.recentFiles.files, std::vector<std::string>{Path("c.dat")});
}

// The first file that opens replaces the chart, whatever failed before it; the data count as a
// new, merged file only when two files or more were read.
TEST_F(GivenFiles, TheFirstFileThatOpensReplacesTheChart) {
  WriteBytes(Path("notes.txt"), "pas un fichier de mesures\n");
  struct Case {
    std::vector<std::string> files;
    std::string name;
    bool modified;
    std::size_t points;
  };
  const std::vector<Case> cases = {
      {{Path("notes.txt"), Path("b.dat")}, Path("b.dat"), false, 2},
      {{Path("absent.dat"), Path("b.dat"), Path("c.dat")}, kNewDataFileName, true, 4},
      {{Path("b.dat"), Path("absent.dat")}, Path("b.dat"), false, 2},
      {{Path("b.dat"), Path("notes.txt"), Path("c.dat")}, kNewDataFileName, true, 4},
  };
  for (const Case& c : cases) {
    OpenGivenFiles(rig.core, {Path("a.dat")});
    ASSERT_EQ(rig.core.series[0].Count(), 2u);
    OpenGivenFiles(rig.core, c.files);
    EXPECT_EQ(rig.core.series[0].Count(), c.points) << c.files[0] << " " << c.files[1];
    EXPECT_EQ(rig.core.documents.DataFileName, c.name) << c.files[0] << " " << c.files[1];
    EXPECT_EQ(rig.core.documents.DataModified, c.modified) << c.files[0] << " " << c.files[1];
    rig.core.documents.DataModified = false;  // nothing to ask before the next case
  }
}

TEST_F(GivenFiles, NothingOpensDuringACapture) {
  rig.core.capture.CaptureRunning = true;
  OpenGivenFiles(rig.core, {Path("a.dat"), Path("banc.hwc")});
  EXPECT_EQ(rig.platform.messages, std::vector<std::string>{kNoFilesDuringCapture});
  EXPECT_EQ(rig.core.documents.DataFileName, "");
  EXPECT_EQ(rig.core.documents.ConfigFileName, "");
  EXPECT_TRUE(rig.core.recentFiles.files.empty());
}

// The dialogs of each kind start in the folder last used for it: the records folder (data) or
// the dialog's own choice (configurations) until then.
TEST_F(GivenFiles, TheDialogsStartInTheFolderLastUsedForTheirKind) {
  ActDataOpen(rig.core);
  ActConfigOpen(rig.core);
  ASSERT_EQ(rig.platform.openRequests.size(), 2u);
  EXPECT_EQ(rig.platform.openRequests[0].initialDir, rig.core.paths.RecordsDir);
  EXPECT_EQ(rig.platform.openRequests[1].initialDir, "");

  TempFolder other{"velnoris_other"};
  WriteBytes(other.PathOf("x.hwc"), "[AIn_000]\r\nCaption=X\r\n");
  rig.platform.openChoices = {{Path("a.dat")}, {other.PathOf("x.hwc")}};
  ActDataOpen(rig.core);
  ActConfigOpen(rig.core);
  ActDataInsert(rig.core);
  ActConfigOpen(rig.core);
  ASSERT_EQ(rig.platform.openRequests.size(), 6u);
  EXPECT_EQ(rig.platform.openRequests[4].initialDir, files.Path());
  EXPECT_EQ(rig.platform.openRequests[5].initialDir, other.Path());
  EXPECT_EQ(rig.core.recentFiles.files, (std::vector<std::string>{other.PathOf("x.hwc"), Path("a.dat")}));
}

}  // namespace
}  // namespace velnoris
