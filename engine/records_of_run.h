#pragma once
// The record files the automatic recorder named in this run, and what became of each: a record
// that had to take another name, or one whose write failed and gave the data file's name back.
// Save asks for a name instead of writing over one of them, and a failed record gives back the
// name of a file that really holds data, never that of another record that failed or moved.
#include <map>
#include <string>
#include <unordered_map>

namespace velnoris {

class RecordsOfRun {
 public:
  // The recorder gave a record this name.
  void Named(const std::string& path);
  // The record reserved as `reserved` went to `path` (the name was taken meanwhile).
  void Moved(const std::string& reserved, const std::string& path);
  // The record reserved as `reserved` failed; the data file took back `givenBack`.
  void Failed(const std::string& reserved, const std::string& givenBack);

  // True when `path` names one of the records of this run: the same text, or the same file on
  // disk under another spelling (a link, "./", a second slash).
  bool Holds(const std::string& path) const;
  // The name a data-file name stands for now: a record that moved stands for its new name, a
  // failed one for the name it gave back; any other name for itself.
  std::string Resolve(const std::string& path) const;

 private:
  // File name part -> full path: a few thousand a day at most (9999 names a day).
  std::unordered_multimap<std::string, std::string> byFileName_;
  std::map<std::string, std::string> standsFor_;  // moved or failed -> its replacement
};

}  // namespace velnoris
