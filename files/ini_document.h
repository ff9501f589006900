#pragma once
// The lines of an INI text held in memory: section lines "[Name]", key lines "Key=Value" and
// every other line (comments, blanks, anything unrecognised). Each line keeps its own bytes and
// its own line ending, so a text that is parsed and written back unchanged comes out byte for
// byte. Section and key names compare ignoring ASCII letter case; blanks (spaces, tabs) around
// names and values do not count.
//
// A section runs from its header line to the next header line. Lines before the first header
// belong to no section. When a name appears twice, the first occurrence is the one read and
// written (the later one stays in the text, untouched).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velnoris {

class IniDocument {
 public:
  IniDocument() = default;
  // Splits text at CR LF, LF or a lone CR. A UTF-8 byte-order mark at the start, as some
  // editors write it, is no part of the first line (it is kept and written back).
  explicit IniDocument(std::string_view text);

  // The whole text: every line with its ending, in order.
  std::string Serialize() const;

  bool SectionExists(std::string_view section) const;
  // Key names of the section in text order, as spelt in the text (first occurrence of each).
  std::vector<std::string> SectionKeys(std::string_view section) const;
  // The value of the key, blanks around it removed; nullopt when the section or key is missing.
  std::optional<std::string_view> Value(std::string_view section, std::string_view key) const;

  // Sets the key's value: an existing key line keeps everything up to its old value (name,
  // "=" and the blanks after it) and gets the new value there; a new key goes just after the
  // last key line of its section (or after the header when the section has none); a new
  // section goes at the end.
  // CR and LF in names or value become spaces so that no write can split a line.
  // Returns true when the text changed.
  bool SetValue(std::string_view section, std::string_view key, std::string_view value);

 private:
  enum class Kind : uint8_t { Other, Section, Key };
  enum class Ending : uint8_t { None, CrLf, Lf, Cr };
  // One allocation per line at most: the name and the ending are kept as positions and a code,
  // so reading a file and adding keys costs no string per name or ending.
  struct Line {
    std::string text;  // without its ending
    Ending ending = Ending::None;
    Kind kind = Kind::Other;
    uint32_t nameStart = 0;  // section or key name, blanks trimmed, within text
    uint32_t nameSize = 0;
    std::size_t valueStart = 0;  // key lines: index of the value (after "=" and blanks)
    std::string_view Name() const { return std::string_view(text.data() + nameStart, nameSize); }
  };
  // Section names by their first header line, compared ignoring ASCII letter case without
  // folding a copy of the name at each look-up.
  struct FoldedHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const;
  };
  struct FoldedEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };

  std::vector<Line> lines_;
  std::string byteOrderMark_;  // empty, or the three bytes of the UTF-8 mark
  // The ending given to added lines: the most frequent one of the text, CR LF when the text
  // has none (or on a tie with CR LF).
  Ending newLine_ = Ending::CrLf;
  // Header line of each section's first occurrence: a file of many sections is read key by
  // key, and a scan of every line for each key made that quadratic.
  std::unordered_map<std::string, std::size_t, FoldedHash, FoldedEqual> firstHeader_;
  // The last section looked up, as it was asked for, and its header: a file is read and
  // written key by key, each key of a section right after the one before.
  mutable std::string lastAsked_;
  mutable std::size_t lastHeader_ = std::string::npos;

  static Line MakeLine(std::string text, Ending ending);
  static std::string_view EndingText(Ending ending);
  // Index of the section's header line, or npos.
  std::size_t FindSection(std::string_view section) const;
  // End of the section that starts at header: index of the next header or lines_.size().
  std::size_t SectionEnd(std::size_t header) const;
  // Gives the last line an ending before a line is added after it.
  void TerminateLine(std::size_t index);
  void InsertLine(std::size_t index, std::string text);
  void InsertKeyLine(std::size_t index, std::string text, std::size_t nameSize);
  void PlaceLine(std::size_t index, Line line);
};

}  // namespace velnoris
