/*
 * Checks how an INI file is read, changed and saved through IniProfileFile, down to the bytes on
 * disk. A test puts exact bytes into a file of the temporary folder or copies a fixture, opens it,
 * and compares typed reads or the saved bytes with what is expected. Writes are held in the object
 * and reach the disk only at Save, so tests that look at the file save first. The tests of failing
 * saves look at two things: the error text, and that what stood at the path before is still there.
 */
#include "files/ini_profile_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "common/errors.h"
#include "ini_test_support.h"
#include "tests/support/odd_files.h"
#include "tests/support/unprivileged.h"

namespace velnoris {
namespace {

using testing_support::Fixture;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

// The literal is split because "c" is a hex digit: written in one piece, the escape would run on
// as \xE9c instead of ending after the one byte E9.
const std::string kWriteError = "Impossible d'\xE9" "crire dans ";

class IniProfileFileTest : public testing_support::TempFolderTest {
 protected:
  // Writes text to a file of the temporary folder and opens it.
  IniProfileFile Open(const std::string& text, char separator = '.') {
    // The name is the same for each call, so a test that opens texts in a loop overwrites the file
    // of the round before.
    const std::string path = PathOf("test.ini");
    WriteBytes(path, text);
    return IniProfileFile(path, separator);
  }
  // The text a file holds after one write and a save.
  std::string AfterWrite(const std::string& text, const char* section, const char* key,
                         const char* value) {
    // The result is read from the disk after Save, not asked of the object, so line endings and
    // blanks that typed reads would hide are compared too.
    IniProfileFile ini = Open(text);
    ini.WriteString(section, key, value);
    ini.Save();
    return ReadBytes(ini.Path());
  }
};

// --- Reading ---------------------------------------------------------------------------------

TEST_F(IniProfileFileTest, NamesIgnoreCaseAndBlanksAroundNamesAndValuesDoNotCount) {
  // The text puts blanks and tabs around a header, a key and a value. The blanks inside "Dossier
  // avec espaces" must stay while the one after f.hwl goes, and "Empty=" must give an empty
  // string, not the default.
  const IniProfileFile ini = Open(
      "[Chart]\n"
      "ChartMaxPoints=250\n"
      "  [ User Messages ]  \n"
      "\t ShowMsgNTDriver \t=\t  0  \n"
      "Path = C:\\Dossier avec espaces\\f.hwl \n"
      "Empty=\n");
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"Chart", "ChartMaxPoints", "250"},
      {"CHART", "chartmaxpoints", "250"},
      {"chart", "CHARTMAXPOINTS", "250"},
      {"user messages", "showmsgntdriver", "0"},
      {"User Messages", "PATH", "C:\\Dossier avec espaces\\f.hwl"},
      {"User Messages", "Empty", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ini.ReadString(c.section, c.key, "default"), c.expected)
        << c.section << "/" << c.key;
  }
}

TEST_F(IniProfileFileTest, MissingFileSectionOrKeyGivesTheDefault) {
  // Opening a path with no file is no error: the object acts as an empty document, and FileExisted
  // tells the two apart.
  const IniProfileFile missing(PathOf("absent.ini"), '.');
  EXPECT_FALSE(missing.FileExisted());
  EXPECT_EQ(missing.ReadString("Values", "MaxAnalogValues", "dflt"), "dflt");
  EXPECT_EQ(missing.ReadInteger("Values", "MaxAnalogValues", 64), 64);

  // Three of these lines look like keys but must not count: one stands before the first header,
  // one is a comment, one has no equals sign.
  const IniProfileFile ini = Open(
      "Orphan=1\n"
      "[Values]\n"
      "; Commented=1\n"
      "NoEqualsSign\n"
      "Present=yes\n");
  EXPECT_TRUE(ini.FileExisted());
  EXPECT_EQ(ini.ReadString("Other", "Present", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadString("Values", "Absent", "dflt"), "dflt");
  // The key is asked for with its semicolon, the name that a parser splitting the comment line at
  // "=" would have stored.
  EXPECT_EQ(ini.ReadString("Values", "; Commented", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadString("Values", "NoEqualsSign", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadString("", "Orphan", "dflt"), "dflt");  // before any section: no section
  EXPECT_EQ(ini.ReadString("Values", "Present", "dflt"), "yes");
}

TEST_F(IniProfileFileTest, StringReadIsCutAt2047Characters) {
  std::string longValue;
  // The letters run in a cycle, so the comparison also shows that the kept part is the start of
  // the value and not some other stretch of it.
  for (int i = 0; i < 3000; ++i) longValue += static_cast<char>('a' + i % 26);
  const std::string exact = longValue.substr(0, 2047);
  const IniProfileFile ini = Open("[S]\nLong=" + longValue + "\nExact=" + exact + "\n");
  // The two reads fix the limit from both sides: a higher one would return too much of Long, a
  // lower one would shorten Exact.
  EXPECT_EQ(ini.ReadString("S", "Long", ""), exact);
  EXPECT_EQ(ini.ReadString("S", "Exact", ""), exact);
}

TEST_F(IniProfileFileTest, DuplicateSectionOrKeyReadsTheFirst) {
  // [a] is the same name as [A] when case is ignored, but only the first of the two is searched.
  // So k gives 1, and j, which stands only in the second, gives the default 0.
  const IniProfileFile ini = Open("[A]\nk=1\nk=2\n[B]\n[a]\nk=3\nj=4\n");
  EXPECT_EQ(ini.ReadInteger("A", "k", 0), 1);
  EXPECT_EQ(ini.ReadInteger("A", "j", 0), 0);
}

// Decimal text must fit a signed 32-bit integer, while hex text may fill all 32 bits and is taken
// as a bit pattern. So $FFFFFFFF gives -1 though 2147483648 is refused, and 0x100000000, which
// needs a 33rd bit, is refused too. For plain hex, 0x278 is 2*256 + 7*16 + 8 = 632.
TEST_F(IniProfileFileTest, IntegersAreDecimalOrHexAndOtherwiseTheDefault) {
  struct Case {
    const char* text;
    int32_t expected;
  };
  const std::vector<Case> cases = {
      {"42", 42},
      {"-5", -5},
      {"+7", 7},
      {"0x278", 632},
      {"0X3f8", 1016},
      {"$201", 513},
      {"$FFFFFFFF", -1},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", -99},
      {"-2147483649", -99},
      {"0x100000000", -99},
      {"99999999999", -99},
      {"abc", -99},
      {"12abc", -99},
      {"1.5", -99},
      {"0x", -99},
      {"", -99},
  };
  // The default -99 is the value of no valid text in the table, so a refused text can't be
  // mistaken for a parsed one.
  for (const Case& c : cases) {
    const IniProfileFile ini = Open(std::string("[S]\nK=") + c.text + "\n");
    EXPECT_EQ(ini.ReadInteger("S", "K", -99), c.expected) << "'" << c.text << "'";
  }
}

TEST_F(IniProfileFileTest, BooleansAreIntegersNonZeroTrueUnparsableDefault) {
  struct Case {
    const char* text;
    bool defaultValue;
    bool expected;
  };
  // "yes" is tried with both defaults to show that the answer comes from the default and not from
  // the word. "true" is no number either, so with the default false it reads as false.
  const std::vector<Case> cases = {
      {"1", false, true},  {"0", true, false},   {"2", false, true},   {"-1", false, true},
      {"0x0", true, false}, {"yes", true, true}, {"yes", false, false}, {"true", false, false},
      {"", true, true},    {"", false, false},
  };
  for (const Case& c : cases) {
    const IniProfileFile ini = Open(std::string("[S]\nB=") + c.text + "\n");
    EXPECT_EQ(ini.ReadBool("S", "B", c.defaultValue), c.expected)
        << "'" << c.text << "' default " << c.defaultValue;
  }
  const IniProfileFile ini = Open("[S]\n");
  EXPECT_TRUE(ini.ReadBool("S", "Missing", true));
  EXPECT_FALSE(ini.ReadBool("S", "Missing", false));
}

TEST_F(IniProfileFileTest, FloatsReadUnderEitherSeparator) {
  struct Case {
    const char* text;
    double expected;
  };
  const std::vector<Case> cases = {
      {"0,5", 0.5}, {"0.5", 0.5}, {"-4,25", -4.25}, {"5", 5.0},
      {"1E3", 1000.0}, {"1,5E-5", 1.5e-5}, {"abc", -1.0}, {"", -1.0},
  };
  // The separator given to the constructor must not matter for reading: "0,5" and "0.5" both give
  // 0.5 under a point and under a comma.
  for (char separator : {'.', ','}) {
    for (const Case& c : cases) {
      const IniProfileFile ini = Open(std::string("[S]\nF=") + c.text + "\n", separator);
      EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "F", -1.0), c.expected)
          << "'" << c.text << "' under '" << separator << "'";
    }
  }
}

// --- Writing ---------------------------------------------------------------------------------

TEST_F(IniProfileFileTest, TypedValuesAreWrittenInTheirFileForm) {
  for (char separator : {'.', ','}) {
    // The separator is part of the file name, so each round starts without a file and the expected
    // text holds only its own lines.
    IniProfileFile ini(PathOf(std::string("typed") + separator + ".ini"), separator);
    // The smallest 32-bit integer is built by subtraction because 2147483648 does not fit an int,
    // so the plain negative literal would have a wider type.
    ini.WriteInteger("S", "Neg", -2147483647 - 1);
    ini.WriteInteger("S", "Port", 888);
    ini.WriteBool("S", "On", true);
    ini.WriteBool("S", "Off", false);
    ini.WriteFloat("S", "Quarter", 0.25);
    ini.WriteFloat("S", "Five", 5.0);
    ini.Save();
    const std::string q = separator == ',' ? "0,25" : "0.25";
    EXPECT_EQ(ReadBytes(ini.Path()),
              "[S]\r\nNeg=-2147483648\r\nPort=888\r\nOn=1\r\nOff=0\r\nQuarter=" + q +
                  "\r\nFive=5\r\n");
    // The file is opened with the opposite separator on purpose: a file written as "0,25" must
    // still read as 0.25 where the point is set, and the other way round.
    const IniProfileFile back(ini.Path(), separator == ',' ? '.' : ',');
    EXPECT_DOUBLE_EQ(back.ReadFloat("S", "Quarter", 0.0), 0.25);
  }
}

TEST_F(IniProfileFileTest, WritingAKeyReplacesItsLineInPlace) {
  struct Case {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* expected;
  };
  // Only the value part of a line changes. In "  x = 1   " the indent, the key's spelling and the
  // blank after "=" stay, while the blanks after the old value go, giving "  x = 9". A last line
  // without an ending is not given one here, unlike when a line is added after it.
  const std::vector<Case> cases = {
      {"plain", "[A]\nx=1\ny=2\n[B]\nx=3\n", "A", "x", "[A]\nx=9\ny=2\n[B]\nx=3\n"},
      {"other case keeps the file's spelling", "[A]\nMaxPoints=1\n", "a", "MAXPOINTS",
       "[A]\nMaxPoints=9\n"},
      {"blanks before the value stay", "[A]\n  x = 1   \n", "A", "x", "[A]\n  x = 9\n"},
      {"second section of that name untouched", "[A]\nx=1\n[a]\nx=2\n", "A", "x",
       "[A]\nx=9\n[a]\nx=2\n"},
      {"last line without ending keeps none", "[A]\nx=1", "A", "x", "[A]\nx=9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AfterWrite(c.before, c.section, c.key, "9"), c.expected) << c.name;
  }
}

TEST_F(IniProfileFileTest, NewKeyGoesAfterTheLastKeyOfItsSectionAndNewSectionAtTheEnd) {
  struct Case {
    const char* name;
    const char* before;
    const char* section;
    const char* expected;
  };
  // The first case shows why the place is after the last key and not before the next header: k=v
  // lands below y=2, so the blank line and "; about B" stay with [B]. Where the last line has no
  // ending, it gets one before the new line follows; otherwise x=1 and k=v would run together.
  const std::vector<Case> cases = {
      {"after the last key, before trailing blank and comment lines",
       "[A]\nx=1\n; about x\ny=2\n\n; about B\n[B]\nz=3\n", "A",
       "[A]\nx=1\n; about x\ny=2\nk=v\n\n; about B\n[B]\nz=3\n"},
      {"section without keys: right after its header", "[A]\n; empty\n[B]\nz=3\n", "A",
       "[A]\nk=v\n; empty\n[B]\nz=3\n"},
      {"last section of the file", "[A]\nx=1\n[B]\nz=3\n", "b", "[A]\nx=1\n[B]\nz=3\nk=v\n"},
      {"new section at the end of the file", "[A]\nx=1\n\n", "C", "[A]\nx=1\n\n[C]\nk=v\n"},
      {"file without a final line ending", "[A]\nx=1", "A", "[A]\nx=1\nk=v\n"},
      {"new section after a last line without ending", "[A]\nx=1", "C",
       "[A]\nx=1\n[C]\nk=v\n"},
      {"empty file", "", "C", "[C]\r\nk=v\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AfterWrite(c.before, c.section, "k", "v"), c.expected) << c.name;
  }
}

TEST_F(IniProfileFileTest, AddedLinesUseTheDominantEndingOfTheFile) {
  struct Case {
    const char* before;
    const char* expected;
  };
  // The endings are counted over the whole text, and the first one does not decide: with one CR LF
  // and three LF, the added lines end in LF. Lines already there keep their own endings, even in a
  // mixed file.
  const std::vector<Case> cases = {
      {"[A]\r\nx=1\r\n", "[A]\r\nx=1\r\n[N]\r\nk=v\r\n"},
      {"[A]\nx=1\n", "[A]\nx=1\n[N]\nk=v\n"},
      {"[A]\rx=1\r", "[A]\rx=1\r[N]\rk=v\r"},
      {"[A]\r\nx=1\ny=2\nz=3\n", "[A]\r\nx=1\ny=2\nz=3\n[N]\nk=v\n"},
      {"[A]\nx=1\r\n", "[A]\nx=1\r\n[N]\r\nk=v\r\n"},  // a tie goes to CR LF
      {"[A]", "[A]\r\n[N]\r\nk=v\r\n"},               // no ending at all: CR LF
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AfterWrite(c.before, "N", "k", "v"), c.expected);
  }
}

TEST_F(IniProfileFileTest, CrLfFileStaysCrLfAndKeepsItsBytes) {
  const std::string path = CopyFixture("crlf_endings.ini");
  const std::string before = ReadBytes(path);
  // A tool that converts line endings could change the fixture unnoticed; this stops the test with
  // a clear message instead of a confusing byte difference.
  ASSERT_NE(before.find("PortLPTToUse=632\r\n"), std::string::npos) << "fixture lost its CR LF";
  IniProfileFile ini(path, '.');
  ini.WriteInteger("HWInterface", "PortCOMToUse", 760);
  ini.WriteInteger("FormsSizeAndPos", "fmMain_Top", 198);
  ini.WriteInteger("Capture", "CaptureInterval", 100);
  ini.Save();
  EXPECT_EQ(ReadBytes(path),
            "[HWInterface]\r\n"
            "PluginFileName=C:\\Acquisition\\Parlin.hwl\r\n"
            "PortLPTToUse=632\r\n"
            "PortCOMToUse=760\r\n"
            "\r\n"
            "; window section below\r\n"
            "[FormsSizeAndPos]\r\n"
            "fmMain_Left=263\r\n"
            "fmMain_Top=198\r\n"
            "[Capture]\r\n"
            "CaptureInterval=100\r\n");
}

TEST_F(IniProfileFileTest, HandEditedFileKeepsEverythingNotWritten) {
  const std::string path = CopyFixture("hand_edited.ini");
  IniProfileFile ini(path, '.');
  // The section is asked for in capitals and later written as both "Values" and "VALUES"; all of
  // these must reach the same section and not add a second one.
  EXPECT_EQ(ini.ReadInteger("VALUES", "MaxDigitalValues", 0), 16);
  ini.WriteInteger("Values", "MaxAnalogValues", 48);
  ini.WriteString("VALUES", "Added", "new value");
  ini.WriteInteger("Chart", "ChartMaxPoints", 500);  // same value: the line stays as it is
  ini.WriteInteger("Capture", "CaptureInterval", 250);
  ini.Save();
  // The expected bytes are a second fixture, so a change to hand_edited.ini has to be made in
  // hand_edited_after_writes.ini as well.
  EXPECT_EQ(ReadBytes(path), ReadBytes(Fixture("hand_edited_after_writes.ini")));
}

TEST_F(IniProfileFileTest, LineBreaksInWrittenValuesBecomeSpaces) {
  IniProfileFile ini(PathOf("inject.ini"), '.');
  // CR and LF each become one space, so the CR LF after line1 leaves two. Written as they are,
  // these breaks would turn the rest of the value into a header [Evil] and a key x of its own.
  ini.WriteString("A", "Caption", "line1\r\n[Evil]\nx=1\rend");
  // Section and key names get the same treatment: "A\n[B]" becomes the single header [A [B]], and
  // the CR LF inside the key becomes two spaces.
  ini.WriteString("A\n[B]", "Key\r\nZ", "v");
  ini.Save();
  EXPECT_EQ(ReadBytes(ini.Path()),
            "[A]\r\nCaption=line1  [Evil] x=1 end\r\n[A [B]]\r\nKey  Z=v\r\n");
  const IniProfileFile back(ini.Path(), '.');
  EXPECT_FALSE(back.SectionExists("Evil"));
  EXPECT_EQ(back.ReadString("A", "x", "none"), "none");
}

TEST_F(IniProfileFileTest, WrittenValuesReadBackBeforeAndAfterSave) {
  IniProfileFile ini(PathOf("round.ini"), ',');
  ini.WriteString("Grp", "Caption", "Pression cuve \xE9" "tage 2");
  ini.WriteInteger("Grp", "LineColor", INT32_MIN);
  ini.WriteFloat("Grp", "MaxLimit", 4.5);
  // Before Save the value can come only from memory, and the names in lower case must already find
  // it.
  EXPECT_EQ(ini.ReadString("grp", "caption", ""), "Pression cuve \xE9" "tage 2");
  ini.Save();
  // The second object has the other separator, so MaxLimit, written under the comma, must read as
  // 4.5 under the point.
  const IniProfileFile back(ini.Path(), '.');
  EXPECT_EQ(back.ReadString("Grp", "Caption", ""), "Pression cuve \xE9" "tage 2");
  EXPECT_EQ(back.ReadInteger("Grp", "LineColor", 0), INT32_MIN);
  EXPECT_DOUBLE_EQ(back.ReadFloat("Grp", "MaxLimit", 0.0), 4.5);
}

TEST_F(IniProfileFileTest, SectionQueries) {
  const IniProfileFile ini = Open("[FormsSizeAndPos]\nfmMain_Left=1\n; c\nFMMAIN_LEFT=2\n"
                                  "fmMain_Top=3\n[Empty]\n");
  EXPECT_TRUE(ini.SectionExists("formssizeandpos"));
  EXPECT_TRUE(ini.SectionExists("Empty"));
  EXPECT_FALSE(ini.SectionExists("Values"));
  // A key that occurs twice is listed once, in its first spelling, and the comment between the two
  // is left out.
  EXPECT_EQ(ini.ReadSectionKeys("FORMSSIZEANDPOS"),
            (std::vector<std::string>{"fmMain_Left", "fmMain_Top"}));
  // An empty section and a missing one both give an empty list; only SectionExists tells them
  // apart.
  EXPECT_TRUE(ini.ReadSectionKeys("Empty").empty());
  EXPECT_TRUE(ini.ReadSectionKeys("Values").empty());
}

// --- Saving ----------------------------------------------------------------------------------

TEST_F(IniProfileFileTest, MissingFileIsCreatedOnSave) {
  const std::string path = PathOf("new.ini");
  IniProfileFile ini(path, '.');
  ini.Save();  // nothing written: nothing created
  EXPECT_FALSE(std::filesystem::exists(path));
  ini.WriteString("S", "K", "V");
  EXPECT_TRUE(ini.Modified());
  ini.Save();
  EXPECT_FALSE(ini.Modified());
  EXPECT_EQ(ReadBytes(path), "[S]\r\nK=V\r\n");
  // The same object goes on after a save: the new key joins the lines already saved, and Save
  // writes the whole text again.
  ini.WriteString("S", "K2", "W");
  ini.Save();
  EXPECT_EQ(ReadBytes(path), "[S]\r\nK=V\r\nK2=W\r\n");
}

TEST_F(IniProfileFileTest, SaveWithoutChangesLeavesTheFileAlone) {
  const std::string path = CopyFixture("hand_edited.ini");
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  IniProfileFile ini(path, '.');
  ini.WriteInteger("Values", "MaxAnalogValues", 32);  // reads as 32 already
  // The value must match the fixture's text exactly; a difference of one character would count as
  // a change and make Save replace the file.
  ini.WriteString("operator notes", "Note", "written by hand; the program never reads it");
  EXPECT_FALSE(ini.Modified());
  ini.Save();
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);  // a save would have renamed a new file over it
  EXPECT_EQ(ReadBytes(path), ReadBytes(Fixture("hand_edited.ini")));
}

TEST_F(IniProfileFileTest, SaveIntoAMissingFolderOrUnderAFileRaisesTheWriteError) {
  WriteBytes(PathOf("plain_file"), "x");
  // The two paths fail for different reasons, a folder that is not there and a plain file used as
  // a folder, and each must have its own wording after the path.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {PathOf("no_such_folder/settings.ini"), " : le dossier n'existe pas."},
      {PathOf("plain_file/settings.ini"), " : un \xE9l\xE9ment du chemin n'est pas un dossier."}};
  for (const auto& [path, reason] : cases) {
    IniProfileFile ini(path, '.');
    // Opening such a path raises nothing; the object starts empty, and the trouble is reported
    // only when Save has something to write.
    EXPECT_FALSE(ini.FileExisted());
    ini.WriteString("S", "K", "V");
    try {
      ini.Save();
      ADD_FAILURE() << "no error for " << path;
    } catch (const Error& e) {
      EXPECT_EQ(e.Text(), kWriteError + path + reason);
    }
  }
  // Save must not create missing folders on its own.
  EXPECT_FALSE(std::filesystem::exists(PathOf("no_such_folder")));
  EXPECT_EQ(ReadBytes(PathOf("plain_file")), "x");
}

// Holds the file-size limit of the process low for the duration of a test; writes beyond it
// fail with EFBIG, also for root.
class FileSizeLimit {
 public:
  // The limit counts for the whole process, so other files written while the object lives are held
  // to it too; keep its scope short.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // The default action of SIGXFSZ ends the process, so it has to be ignored before the limit
    // drops. Only then does a write that is too long come back as an error.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit low = saved_;
    // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the soft
    // one again without special rights.
    low.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &low);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    // The handler goes back last, once the limit is restored, so the low limit is never in force
    // together with the default action.
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit saved_{};
  void (*previousHandler_)(int) = nullptr;
};

TEST_F(IniProfileFileTest, FailedWriteRaisesTheErrorAndLeavesTheOldFileWhole) {
  const std::string path = CopyFixture("hand_edited.ini");
  const std::string before = ReadBytes(path);
  IniProfileFile ini(path, '.');
  ini.WriteInteger("Values", "MaxAnalogValues", 48);
  {
    // The block ends the limit before the checks that follow, and before the second Save, which
    // has to succeed.
    const FileSizeLimit limit(64);  // far below the size of the file
    try {
      ini.Save();
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.Text(), kWriteError + path + " : le fichier d\xE9passe la taille permise.");
    }
  }
  EXPECT_EQ(ReadBytes(path), before);
  std::vector<std::string> names;
  // Listing the whole folder finds a leftover temporary file whatever its name, which a check for
  // one known name could not.
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"hand_edited.ini"}) << "temporary file left behind";
  // The changes are still held: a later save can succeed.
  ini.Save();
  // A new object reads the value from the disk; the one that saved would answer 48 from memory in
  // either case.
  EXPECT_EQ(IniProfileFile(path, '.').ReadInteger("Values", "MaxAnalogValues", 0), 48);
}

TEST_F(IniProfileFileTest, PathThatIsAFolderReadsEmptyAndIsNeverReplaced) {
  const std::string path = PathOf("settings.ini");
  std::filesystem::create_directory(path);
  // The file inside makes the folder non-empty, so the last check can tell that its content was
  // left alone too.
  WriteBytes(path + "/inside", "keep");
  IniProfileFile ini(path, '.');
  // FileExisted means that something is at the path, not that it could be read: a folder counts,
  // though reads give their defaults.
  EXPECT_TRUE(ini.FileExisted());
  EXPECT_EQ(ini.ReadInteger("Values", "MaxAnalogValues", 64), 64);
  ini.WriteInteger("Values", "MaxAnalogValues", 1);
  try {
    ini.Save();
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    // Here the message ends with the path, with no reason after it, unlike the other failed saves.
    EXPECT_EQ(e.Text(), kWriteError + path);
  }
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_EQ(ReadBytes(path + "/inside"), "keep");
}

// A settings file made read-only (0444) stays as it is, even for the superuser, and says why.
TEST_F(IniProfileFileTest, ReadOnlyFileIsNeverReplaced) {
  const std::string path = PathOf("settings.ini");
  WriteBytes(path, "[Values]\r\nMaxAnalogValues=8\r\n");
  // The replace option sets the mode to exactly 0444, whatever the umask left when the file was
  // made.
  std::filesystem::permissions(path, std::filesystem::perms(0444), std::filesystem::perm_options::replace);
  IniProfileFile ini(path, '.');
  ini.WriteInteger("Values", "MaxAnalogValues", 1);
  try {
    // Renaming a new file over this one needs write permission on the folder only, so the file's
    // own mode would not stop it. Save has to look at that mode itself and refuse.
    ini.Save();
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    // The path stands twice in the message: after the general prefix and again inside the reason.
    EXPECT_EQ(e.Text(), kWriteError + path + " : le fichier " + path + " est en lecture seule.");
  }
  EXPECT_EQ(ReadBytes(path), "[Values]\r\nMaxAnalogValues=8\r\n");
}

TEST_F(IniProfileFileTest, ByteOrderMarkIsNoPartOfTheFirstLineAndIsKept) {
  const std::string path = CopyFixture("byte_order_mark.ini");
  IniProfileFile ini(path, '.');
  // The value is 12 in the file, so getting it and not the default 64 shows that the sections
  // after the mark are still found.
  EXPECT_EQ(ini.ReadInteger("Values", "MaxAnalogValues", 64), 12);
  ini.WriteInteger("Values", "MaxAnalogValues", 13);
  ini.WriteInteger("Values", "MaxDigitalValues", 5);
  ini.Save();
  EXPECT_EQ(ReadBytes(path),
            "\xEF\xBB\xBF; saved by an editor that marks UTF-8\n[Values]\nMaxAnalogValues=13\n"
            "MaxDigitalValues=5\n");
  // A mark anywhere else is text like any other.
  EXPECT_EQ(Open("[A]\n\xEF\xBB\xBF[B]\nk=1\n").ReadInteger("B", "k", 0), 0);
}

// Refused files read as empty and are never replaced; what they are is kept.
TEST_F(IniProfileFileTest, FilesThatAreNoRegularFileOrTooLargeAreRefusedAndNeverReplaced) {
  // Opening a FIFO for reading normally waits until a writer comes, which is why the cases below
  // run against a time limit.
  const std::string fifo = PathOf("fifo.ini");
  ASSERT_TRUE(test_support::MakeFifo(fifo));
  const std::string large = PathOf("large.ini");
  // 16 << 20 is 16777216 bytes, or 16 MiB; the extra byte makes the file just larger than the size
  // the message names.
  ASSERT_TRUE(test_support::MakeSparseFile(large, (16 << 20) + 1));
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {fifo, "Le fichier " + fifo + " n'est pas un fichier ordinaire."},
      {"/dev/zero", "Le fichier /dev/zero n'est pas un fichier ordinaire."},
      {large, "Le fichier " + large + " fait plus de 16 Mio."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string refusal;
    int32_t value = 0;
    bool existed = false;
    // The results are copied to variables outside the lambda and compared afterwards, so the timed
    // part covers the opening, the read and the refused save.
    EXPECT_TRUE(test_support::ReturnsWithinASecond(
        [&] {
          IniProfileFile ini(c.path, '.');
          refusal = ini.Refusal();
          value = ini.ReadInteger("Values", "MaxAnalogValues", 64);
          existed = ini.FileExisted();
          // The write is needed for the check after it: Save without a change does nothing, so it
          // would not raise an error.
          ini.WriteInteger("Values", "MaxAnalogValues", 1);
          EXPECT_THROW(ini.Save(), Error);
        },
        fifo));
    EXPECT_EQ(refusal, c.message);
    EXPECT_EQ(value, 64);
    EXPECT_TRUE(existed);
  }
  // The type and the size are looked at again, since a file renamed over the path would show up
  // here as a regular file or a much smaller one.
  struct stat info {};
  ASSERT_EQ(::stat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  ASSERT_EQ(::stat(large.c_str(), &info), 0);
  EXPECT_EQ(info.st_size, (16 << 20) + 1);
  // As a counter-check, an ordinary file must give an empty refusal.
  EXPECT_EQ(IniProfileFile(CopyFixture("hand_edited.ini"), '.').Refusal(), "");
}

TEST_F(IniProfileFileTest, UnreadableFileIsNotReplacedByTheFewKeysWritten) {
  const std::string path = CopyFixture("hand_edited.ini");
  const std::string before = ReadBytes(path);
  // Mode 0 does not keep the superuser from reading, so the part that needs a refusal runs without
  // privileges below.
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  // The folder stays writable for the child, so only the unreadable file can stop the save.
  ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
  // The returned number tells which step went wrong: 1 means that the file could be read after
  // all, 2 that Save went through, 0 that both were refused as they should be.
  const int failed = test_support::RunWithoutPrivileges([&] {
    IniProfileFile ini(path, '.');
    if (ini.ReadInteger("Values", "MaxAnalogValues", -1) != -1) return 1;
    ini.WriteInteger("Values", "MaxAnalogValues", 1);
    try {
      ini.Save();
      return 2;
    } catch (const Error&) {
    }
    return 0;
  });
  // The mode is restored before the result is checked, so the file can be read again for the
  // comparison of its bytes.
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(ReadBytes(path), before);
}

}  // namespace
}  // namespace velnoris
