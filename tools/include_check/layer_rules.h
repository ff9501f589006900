#pragma once
// The layer list (cmake/layers.txt): which folders of the source tree a folder's files may
// include. Each line is "folder: allowed ...", where an allowed entry is a folder (everything
// under it) or a single file, and "*" allows everything; "parent/*" as the folder makes each
// folder directly under parent a layer of its own. A file belongs to the longest folder listed
// that holds it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velnoris::tools {

struct LayerRule {
  std::string folder;                // as written: "engine", "plugins/*"
  std::vector<std::string> allowed;  // folders or files, relative to the source root
  bool eachChild = false;            // "parent/*"
  bool everything = false;           // "*" among the allowed
};

// The layer that holds one path: its rule and its own folder ("plugins/parlin" for
// "plugins/*").
struct Layer {
  const LayerRule* rule = nullptr;
  std::string folder;
};

class LayerRules {
 public:
  // Blank lines and "#" comments are skipped; a line without a colon, an empty or absolute
  // folder, ".." anywhere, or a folder listed twice is refused with the line's number.
  static std::optional<LayerRules> Parse(std::string_view text, std::string* error);

  // The layer of `path` (relative to the source root, "/" separated), or nullopt when no
  // line holds it.
  std::optional<Layer> LayerOf(std::string_view path) const;

  // Whether a file of `from` may include the file at `target` (relative to the source root).
  bool MayInclude(const Layer& from, std::string_view target) const;

  const std::vector<LayerRule>& Rules() const { return rules_; }

 private:
  std::vector<LayerRule> rules_;
};

// True when `path` is `folder` itself or lies under it.
bool PathWithin(std::string_view path, std::string_view folder);

}  // namespace velnoris::tools
