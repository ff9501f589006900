// The include check: how the layer list reads, which lines are includes, and what it finds in
// small fixture trees (a wrong include among them), and that the tree's own list keeps the walls.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tools/include_check/include_check.h"
#include "tools/include_check/include_lines.h"
#include "tools/include_check/layer_rules.h"

namespace velnoris::tools {
namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;

// The list of the fixture trees: a small copy of the tree's layers.
constexpr const char* kFixtureList = R"(# fixture layers
common:
store: common
files: common store
host: common plugins/common/abi
engine: common store files host
ui/view: common store engine/follow.h   # one header of the engine, no more
plugins/common/abi:
plugins/*: plugins/common/abi
tests: *
)";

// The list is parsed anew on each call. A list that does not parse is reported with ADD_FAILURE,
// because gtest's ASSERT macros cannot be used in a function that returns a value; the caller then
// goes on with empty rules and fails its own checks too.
LayerRules FixtureRules() {
  std::string error;
  std::optional<LayerRules> rules = LayerRules::Parse(kFixtureList, &error);
  if (!rules) ADD_FAILURE() << error;
  return rules ? *rules : LayerRules{};
}

// ---------------------------------------------------------------------------------------------
// The list

TEST(LayerList, RefusesMalformedLines) {
  struct Case {
    const char* text;
    const char* error;  // part of the message
  } const cases[] = {
      {"common\n", "line 1: no colon"},
      {"common:\n\n# note\nchart common\n", "line 4: no colon"},
      {"common:\ncommon: chart\n", "line 2: \"common\" is listed twice"},
      {"/etc: common\n", "is no folder"},
      {"../up: common\n", "is no folder"},
      {"a//b: common\n", "is no folder"},
      {"files: ../host\n", "\"../host\" is no path"},
      {"files: common/\n", "\"common/\" is no path"},
  };
  // EXPECT, not ASSERT, so that one text wrongly accepted does not hide the results of the texts
  // after it.
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(LayerRules::Parse(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
  }
}

TEST(LayerList, ReadsRulesCommentsAndWildcards) {
  const LayerRules rules = FixtureRules();
  // Nine lines of the fixture list hold a rule; the comment at its top makes none. The rules keep
  // the list's order, so the fixed indexes below depend on it, and adding a line to the list in
  // the middle shifts them. ASSERT stops the test before an index could run past the end.
  ASSERT_EQ(rules.Rules().size(), 9u);
  const LayerRule& uiView = rules.Rules()[5];
  EXPECT_EQ(uiView.folder, "ui/view");
  // The remark after "#" on the ui/view line must not end up among the allowed entries, though it
  // follows the last one on the same line. An entry may name a single header as well as a folder.
  EXPECT_EQ(uiView.allowed, (std::vector<std::string>{"common", "store", "engine/follow.h"}));
  EXPECT_TRUE(rules.Rules()[7].eachChild);
  EXPECT_TRUE(rules.Rules()[8].everything);
  EXPECT_FALSE(rules.Rules()[0].everything);
}

TEST(LayerList, FindsTheLayerOfAPath) {
  const LayerRules rules = FixtureRules();
  struct Case {
    const char* path;
    const char* layer;  // nullptr: none
  } const cases[] = {
      {"common/paths.h", "common"},
      {"store/series.cpp", "store"},
      {"stores/series.cpp", nullptr},  // a prefix of the name is no folder
      {"ui/view/view.cpp", "ui/view"},
      {"ui/main/frm_main.cpp", nullptr},
      {"plugins/common/abi/hwl_abi.h", "plugins/common/abi"},  // the longer line wins
      {"plugins/parlin/parlin_entries.cpp", "plugins/parlin"},
      {"plugins/parlin/sub/deep.h", "plugins/parlin"},
      {"plugins/loose.h", nullptr},
      {"tests/engine/tst_x.cpp", "tests"},
  };
  for (const Case& c : cases) {
    const std::optional<Layer> layer = rules.LayerOf(c.path);
    if (c.layer == nullptr) {
      EXPECT_FALSE(layer) << c.path;
    } else {
      // ASSERT because the next line dereferences the optional; a path without a layer ends the
      // whole test here, not just this case.
      ASSERT_TRUE(layer) << c.path;
      EXPECT_EQ(layer->folder, c.layer) << c.path;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The include lines

TEST(IncludeLines, TakesQuotedIncludesOnly) {
  // Eight lines, of which 1, 3 and 8 count. Blanks or tabs around "#" and after "include" are
  // accepted, and so is a last line without a line end. Refused are angle brackets, a
  // commented-out include, a quoted name in another directive, a missing closing quote and a
  // longer word that merely begins with "include".
  const std::string text =
      "#include \"common/paths.h\"\n"
      "#include <vector>\n"
      "  #  include \"store/series.h\"  // spaced\n"
      "// #include \"host/ports.h\"\n"
      "#define NAME \"host/ports.h\"\n"
      "#include \"unterminated\n"
      "#includes \"nothing.h\"\n"
      "\t#include\t\"files/ini.h\"";
  const std::vector<QuotedInclude> found = QuotedIncludes(text);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].line, 1);
  EXPECT_EQ(found[0].name, "common/paths.h");
  EXPECT_EQ(found[1].line, 3);
  EXPECT_EQ(found[1].name, "store/series.h");
  EXPECT_EQ(found[2].line, 8);
  EXPECT_EQ(found[2].name, "files/ini.h");
}

// ---------------------------------------------------------------------------------------------
// Fixture trees

struct FixtureFile {
  // The path is relative to the fixture's root. Both members are bare pointers, so the text must
  // outlive the list; string literals do.
  const char* path;
  const char* text;
};

void WriteTree(const fs::path& root, const std::vector<FixtureFile>& files) {
  for (const FixtureFile& f : files) {
    // An ofstream creates a file but not its folders, so these come first. The stream in the next
    // line is a temporary: it is closed at the end of its statement, and the file is complete
    // before a check reads it.
    fs::create_directories((root / f.path).parent_path());
    std::ofstream(root / f.path) << f.text;
  }
}

// "file:line:include" of each violation, in the check's order.
std::vector<std::string> Found(const fs::path& root) {
  std::vector<std::string> found;
  for (const Violation& v : CheckTree(root, FixtureRules()))
    found.push_back(v.file + ":" + std::to_string(v.line) + ":" + v.include);
  return found;
}

// Headers every fixture tree holds.
const std::vector<FixtureFile> kBaseTree = {
    {"common/paths.h", "#pragma once\n"},
    {"store/series.h", "#pragma once\n#include \"common/paths.h\"\n"},
    {"files/ini.h", "#pragma once\n"},
    {"host/ports.h", "#pragma once\n"},
    {"engine/core.h", "#pragma once\n"},
    {"engine/follow.h", "#pragma once\n#include \"store/series.h\"\n"},
    {"plugins/common/abi/hwl_abi.h", "#pragma once\n"},
    {"plugins/serlin/serial.h", "#pragma once\n"},
};

TEST(IncludeCheck, FindsEveryIncludeAcrossAWall) {
  struct Case {
    const char* name;
    // Added to kBaseTree, which must itself stay free of violations: the expected lists name only
    // what the case's own files cause.
    std::vector<FixtureFile> files;
    std::vector<std::string> expected;
  } const cases[] = {
      {"allowed includes: lower layers, its own folder, a header beside it",
       {{"files/reader.cpp",
         "#include \"files/ini.h\"\n#include \"ini.h\"\n#include \"common/paths.h\"\n"
         "#include \"store/series.h\"\n#include <string>\n"}},
       {}},
      {"the file layer including the host",
       {{"files/reader.cpp", "#include \"files/ini.h\"\n#include \"host/ports.h\"\n"}},
       {"files/reader.cpp:2:host/ports.h"}},
      {"a relative path around the wall",
       {{"files/reader.cpp", "#include \"../host/ports.h\"\n"}},
       {"files/reader.cpp:1:../host/ports.h"}},
      {"the lowest layer including the highest",
       {{"common/paths.cpp", "#include \"common/paths.h\"\n#include \"engine/core.h\"\n"}},
       {"common/paths.cpp:2:engine/core.h"}},
      {"one header of a layer allowed, not its neighbours",
       {{"ui/view/view.cpp", "#include \"engine/follow.h\"\n#include \"engine/core.h\"\n"}},
       {"ui/view/view.cpp:2:engine/core.h"}},
      {"a plug-in including another plug-in or the host",
       {{"plugins/parlin/entries.cpp",
         "#include \"plugins/common/abi/hwl_abi.h\"\n#include \"plugins/parlin/entries.h\"\n"
         "#include \"plugins/serlin/serial.h\"\n#include \"host/ports.h\"\n"},
        {"plugins/parlin/entries.h", "#pragma once\n"}},
       {"plugins/parlin/entries.cpp:3:plugins/serlin/serial.h",
        "plugins/parlin/entries.cpp:4:host/ports.h"}},
      {"a folder the list does not name",
       {{"newlayer/thing.cpp", "#include \"common/paths.h\"\n"}},
       {"newlayer/thing.cpp:0:"}},
      {"a header that is not there, and a path out of the tree",
       {{"common/a.cpp", "#include \"common/gone.h\"\n#include \"../../etc/passwd\"\n"}},
       {"common/a.cpp:1:common/gone.h", "common/a.cpp:2:../../etc/passwd"}},
      {"tests may include anything, generated files too",
       {{"tests/engine/tst_core.cpp",
         "#include \"engine/core.h\"\n#include \"host/ports.h\"\n#include \"tst_core.moc\"\n"}},
       {}},
      {"build and hidden folders are not the tree's sources",
       {{"build/CMakeCache.txt", ""},
        {"build/files/generated.cpp", "#include \"host/ports.h\"\n"},
        {".git/stray.cpp", "#include \"host/ports.h\"\n"}},
       {}},
  };
  for (const Case& c : cases) {
    // A new folder for each case, removed at the end of the round, so no file of one case is seen
    // by the next.
    TempFolder folder("include_check");
    std::vector<FixtureFile> files = kBaseTree;
    files.insert(files.end(), c.files.begin(), c.files.end());
    WriteTree(folder.Path(), files);
    EXPECT_EQ(Found(folder.Path()), c.expected) << c.name;
  }
}

TEST(IncludeCheck, ReasonNamesTheTargetAndWhatTheLayerMayInclude) {
  TempFolder folder("include_check");
  std::vector<FixtureFile> files = kBaseTree;
  // The include is written relative to files/, but the reason must name the resolved target,
  // host/ports.h. The list in brackets repeats the fixture's line "files: common store".
  files.push_back({"files/reader.cpp", "#include \"../host/ports.h\"\n"});
  WriteTree(folder.Path(), files);
  const std::vector<Violation> found = CheckTree(folder.Path(), FixtureRules());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].reason, "files may not include host/ports.h (it may include common store)");
}

// The command on a tree with one wrong include fails and names it; once the include is gone it
// passes; an unreadable list is its own failure.
TEST(IncludeCheck, CommandFailsOnAWrongInclude) {
  TempFolder folder("include_check");
  std::vector<FixtureFile> files = kBaseTree;
  // The runs with two arguments name no list, so it has to lie at cmake/layers.txt under the root.
  // The fixture list has no cmake layer, yet the list file itself must not be reported, or the
  // second run could not pass.
  files.push_back({"cmake/layers.txt", kFixtureList});
  files.push_back({"files/reader.cpp", "#include \"files/ini.h\"\n#include \"host/ports.h\"\n"});
  WriteTree(folder.Path(), files);
  const std::string root = folder.Path();
  // The array points into root's own buffer, so root must stay alive and unchanged for all three
  // runs. As in main, the count includes the program name.
  const char* const args[] = {"include_check", root.c_str()};

  std::ostringstream out, err;
  EXPECT_EQ(RunIncludeCheck(2, args, out, err), 1);
  EXPECT_NE(out.str().find("files/reader.cpp:2: \"host/ports.h\": files may not include host/ports.h"),
            std::string::npos)
      << out.str();

  // Opening the file again truncates it, so only the allowed include is left.
  std::ofstream(folder.PathOf("files/reader.cpp")) << "#include \"files/ini.h\"\n";
  std::ostringstream outAfter, errAfter;
  EXPECT_EQ(RunIncludeCheck(2, args, outAfter, errAfter), 0) << outAfter.str();
  EXPECT_EQ(outAfter.str(), "");

  const std::string missingList = folder.PathOf("no-such-list.txt");
  const char* const badArgs[] = {"include_check", root.c_str(), missingList.c_str()};
  std::ostringstream outBad, errBad;
  // Status 2 sets a list that cannot be read apart from status 1, a tree with violations; its
  // message goes to the error stream, while violations go to the output stream.
  EXPECT_EQ(RunIncludeCheck(3, badArgs, outBad, errBad), 2);
  EXPECT_NE(errBad.str().find("cannot be read"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// The tree's own list

TEST(TreeLayerList, KeepsTheWalls) {
  // Two folders up from VELNORIS_TEST_DIR must be the root of the source tree; if this test moves
  // to another depth, the path must change with it.
  const fs::path listPath = fs::path(VELNORIS_TEST_DIR) / ".." / ".." / "cmake" / "layers.txt";
  std::ifstream in(listPath);
  ASSERT_TRUE(in) << listPath;
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  const std::optional<LayerRules> rules = LayerRules::Parse(text.str(), &error);
  ASSERT_TRUE(rules) << error;
  // Only names are judged: no tree root is passed, so the paths serve as samples of their layers.
  // Allowed and refused pairs are mixed, so a list grown too loose fails as well as one grown too
  // tight. For example, ui/chart may take engine/chart_follow.h but not engine/channel_model.h,
  // which would slip through if the list named the whole engine folder.
  struct Case {
    const char* from;
    const char* target;
    bool allowed;
  } const cases[] = {
      {"series/series.cpp", "common/paths.h", true},
      {"common/paths.cpp", "series/chart_series.h", false},
      {"files/data_file.cpp", "series/chart_series.h", true},
      {"files/data_file.cpp", "host/ports.h", false},
      {"host/ports.cpp", "files/app_settings.h", false},
      {"host/ports.cpp", "plugins/common/abi/hwl_abi.h", true},
      {"host/ports.cpp", "plugins/common/port_access/port_access.h", false},
      {"publish/outbox.cpp", "series/chart_series.h", false},
      {"engine/capture_loop.cpp", "host/ports.h", true},
      {"engine/capture_loop.cpp", "ui/main/frm_main.h", false},
      {"ui/chart/chart_view.cpp", "engine/chart_follow.h", true},
      {"ui/chart/chart_view.cpp", "engine/channel_model.h", false},
      {"ui/widgets/kv_base.cpp", "common/cp1252.h", false},
      {"plugins/parlin/parlin_entries.cpp", "plugins/common/lines/parallel_status_lines.h", true},
      {"plugins/parlin/parlin_entries.cpp", "host/plugin_registry.h", false},
      {"plugins/parlin/parlin_entries.cpp", "common/cp1252.h", false},
      {"plugins/parlin/parlin_entries.cpp", "plugins/serlin/serlin_entries.h", false},
      {"plugins/common/abi/plugin_support.h", "plugins/common/port_access/port_access.h", false},
      {"tests/engine/tst_capture_loop.cpp", "ui/main/frm_main.h", true},
  };
  for (const Case& c : cases) {
    const std::optional<Layer> layer = rules->LayerOf(c.from);
    // A sample whose folder the list no longer names ends the test here, before the layer is
    // dereferenced.
    ASSERT_TRUE(layer) << c.from;
    EXPECT_EQ(rules->MayInclude(*layer, c.target), c.allowed) << c.from << " -> " << c.target;
  }
}

}  // namespace
}  // namespace velnoris::tools
