#include "files/ini_document.h"

#include <algorithm>
#include <array>

#include "common/paths.h"

namespace velnoris {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// CR and LF would end the line early and turn the rest of the value into a line of its own.
std::string OneLine(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '\r', ' ');
  std::replace(out.begin(), out.end(), '\n', ' ');
  return out;
}

// Only ASCII letters fold: cp1252 letters above 127 compare exactly.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

// A section line starts (after blanks) with "[" and has a "]" after it; a key line is any other
// line, not a ";" comment, with an "=" after a non-empty name.
IniDocument::Line IniDocument::MakeLine(std::string text, std::string ending) {
  Line line;
  line.text = std::move(text);
  line.ending = std::move(ending);
  const std::string_view body = TrimBlanks(line.text);
  if (body.empty() || body.front() == ';') return line;
  if (body.front() == '[') {
    const std::size_t close = body.find(']');
    if (close != std::string_view::npos) {
      line.kind = Kind::Section;
      line.name = std::string(TrimBlanks(body.substr(1, close - 1)));
    }
    return line;
  }
  const std::size_t eq = line.text.find('=');
  if (eq == std::string::npos) return line;
  const std::string_view name = TrimBlanks(std::string_view(line.text).substr(0, eq));
  if (name.empty()) return line;
  line.kind = Kind::Key;
  line.name = std::string(name);
  // Blanks after the "=" belong to the line's layout, kept when the value is replaced.
  std::size_t start = eq + 1;
  while (start < line.text.size() && IsBlank(line.text[start])) ++start;
  line.valueStart = start;
  return line;
}

IniDocument::IniDocument(std::string_view text) {
  constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
  if (text.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
    byteOrderMark_ = kUtf8Mark;
    text.remove_prefix(kUtf8Mark.size());
  }
  std::array<int, 3> counts{};  // CR LF, LF, CR
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t stop = text.find_first_of("\r\n", pos);
    if (stop == std::string_view::npos) {
      lines_.push_back(MakeLine(std::string(text.substr(pos)), ""));
      break;
    }
    std::size_t len = 1;
    if (text[stop] == '\r' && stop + 1 < text.size() && text[stop + 1] == '\n') len = 2;
    const std::string ending(text.substr(stop, len));
    ++counts[ending == "\r\n" ? 0 : (ending == "\n" ? 1 : 2)];
    lines_.push_back(MakeLine(std::string(text.substr(pos, stop - pos)), ending));
    pos = stop + len;
  }
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == Kind::Section) firstHeader_.emplace(FoldedName(lines_[i].name), i);
  }
  if (counts[1] > counts[0] && counts[1] >= counts[2]) {
    newLineEnding_ = "\n";
  } else if (counts[2] > counts[0] && counts[2] > counts[1]) {
    newLineEnding_ = "\r";
  }
}

std::string IniDocument::Serialize() const {
  std::string out = byteOrderMark_;
  for (const Line& line : lines_) {
    out += line.text;
    out += line.ending;
  }
  return out;
}

std::string IniDocument::FoldedName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = AsciiLower(c);
  return folded;
}

std::size_t IniDocument::FindSection(std::string_view section) const {
  if (firstHeader_.empty()) return std::string::npos;
  const auto found = firstHeader_.find(FoldedName(TrimBlanks(section)));
  return found == firstHeader_.end() ? std::string::npos : found->second;
}

std::size_t IniDocument::SectionEnd(std::size_t header) const {
  std::size_t i = header + 1;
  while (i < lines_.size() && lines_[i].kind != Kind::Section) ++i;
  return i;
}

bool IniDocument::SectionExists(std::string_view section) const {
  return FindSection(section) != std::string::npos;
}

std::vector<std::string> IniDocument::SectionKeys(std::string_view section) const {
  std::vector<std::string> keys;
  const std::size_t header = FindSection(section);
  if (header == std::string::npos) return keys;
  const std::size_t end = SectionEnd(header);
  for (std::size_t i = header + 1; i < end; ++i) {
    if (lines_[i].kind != Kind::Key) continue;
    const bool seen = std::any_of(keys.begin(), keys.end(), [&](const std::string& k) {
      return EqualsIgnoringAsciiCase(k, lines_[i].name);
    });
    if (!seen) keys.push_back(lines_[i].name);
  }
  return keys;
}

std::optional<std::string_view> IniDocument::Value(std::string_view section,
                                                   std::string_view key) const {
  const std::size_t header = FindSection(section);
  if (header == std::string::npos) return std::nullopt;
  const std::string_view wanted = TrimBlanks(key);
  const std::size_t end = SectionEnd(header);
  for (std::size_t i = header + 1; i < end; ++i) {
    const Line& line = lines_[i];
    if (line.kind == Kind::Key && EqualsIgnoringAsciiCase(line.name, wanted)) {
      return TrimBlanks(std::string_view(line.text).substr(line.valueStart));
    }
  }
  return std::nullopt;
}

void IniDocument::TerminateLine(std::size_t index) {
  if (lines_[index].ending.empty()) lines_[index].ending = newLineEnding_;
}

// Every added line is complete, the last one of the text included.
void IniDocument::InsertLine(std::size_t index, std::string text) {
  if (index > 0) TerminateLine(index - 1);
  // A line added at the end (every key of a new file) moves no header.
  if (index < lines_.size()) {
    for (auto& entry : firstHeader_) {
      if (entry.second >= index) ++entry.second;
    }
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index),
                MakeLine(std::move(text), newLineEnding_));
  if (lines_[index].kind == Kind::Section) {
    firstHeader_.emplace(FoldedName(lines_[index].name), index);
  }
}

bool IniDocument::SetValue(std::string_view section, std::string_view key,
                           std::string_view value) {
  const std::string sectionName = OneLine(TrimBlanks(section));
  const std::string keyName = OneLine(TrimBlanks(key));
  const std::string newValue = OneLine(value);

  std::size_t header = FindSection(sectionName);
  if (header == std::string::npos) {
    InsertLine(lines_.size(), "[" + sectionName + "]");
    InsertLine(lines_.size(), keyName + "=" + newValue);
    return true;
  }
  const std::size_t end = SectionEnd(header);
  std::size_t lastKey = header;
  for (std::size_t i = header + 1; i < end; ++i) {
    Line& line = lines_[i];
    if (line.kind != Kind::Key) continue;
    if (EqualsIgnoringAsciiCase(line.name, keyName)) {
      // A value that already reads as the new one is left as it is, blanks and all.
      const std::string_view current = std::string_view(line.text).substr(line.valueStart);
      if (TrimBlanks(current) == TrimBlanks(newValue)) return false;
      line.text = line.text.substr(0, line.valueStart) + newValue;
      return true;
    }
    lastKey = i;
  }
  InsertLine(lastKey + 1, keyName + "=" + newValue);
  return true;
}

}  // namespace velnoris
