/*
 * Walks a WMF or EMF file in memory from record to record and gathers its records, polylines and
 * texts in a Picture. Both readers first check the header, then step by each record's own size
 * until the end record, while an ObjectTable follows which objects are alive. Only a missing
 * header or an impossible record size stops the reading early; other faults are noted and reading
 * goes on. A later fault replaces the text of an earlier one, so the error names the last one
 * found.
 */
#include "metafile_reading.h"

#include <algorithm>

namespace velnoris::test {
namespace {

// The object table a reader keeps: WMF objects take the lowest free slot, EMF objects the
// handle the record names. Selecting or deleting a dead object is a fault of the writer.
class ObjectTable {
 public:
  // With slots 0, 1 and 2 alive and 1 deleted, the next object takes slot 1 again. Because the
  // lowest slot is always used, the highest slot plus one is also the most objects alive at once.
  int CreateLowest() {
    int slot = 0;
    while (live_.count(slot) != 0) ++slot;
    live_.insert(slot);
    most_ = std::max(most_, slot + 1);
    return slot;
  }
  bool CreateAt(int handle) {
    most_ = std::max(most_, handle + 1);
    // insert() reports false when the handle is already alive, which the EMF reader takes as a
    // fault.
    return live_.insert(handle).second;
  }
  bool Use(int handle) const { return live_.count(handle) != 0; }
  bool Delete(int handle) { return live_.erase(handle) == 1; }
  int Most() const { return most_; }

 private:
  std::set<int> live_;
  int most_ = 0;
};

QString Cp1252Text(const QByteArray& bytes) {
  // The legends use only characters that cp1252 and Latin-1 share.
  return QString::fromLatin1(bytes);
}

}  // namespace

Picture ReadWmf(const QByteArray& file) {
  Picture picture;
  // The size is tested first because the At helpers read without a check of their own. 22 bytes of
  // placeable header and 18 of the standard header must be there.
  if (file.size() < 22 + 18 || U32At(file, 0) != 0x9AC6CDD7) {
    picture.error = "no placeable header";
    return picture;
  }
  // The checksum is the XOR of the first ten 16-bit words and is stored in the eleventh, at byte
  // 20.
  uint16_t checksum = 0;
  for (int i = 0; i < 20; i += 2) checksum ^= U16At(file, i);
  if (checksum != U16At(file, 20)) picture.error = "placeable header checksum";
  const qsizetype header = 22;
  if (U16At(file, header + 2) != 9) picture.error = "header size";
  // WMF sizes count 16-bit words, hence the doubling, and the total leaves out the placeable
  // header.
  if (static_cast<qsizetype>(U32At(file, header + 6)) * 2 != file.size() - header) picture.error = "total size";
  picture.objectsDeclared = U16At(file, header + 10);
  const uint32_t largest = U32At(file, header + 12);

  ObjectTable objects;
  qsizetype at = header + 18;
  bool ended = false;
  while (!ended && at + 6 <= file.size()) {
    const uint32_t words = U32At(file, at);
    // A record has at least 3 words, its size and function. A size of 0 would otherwise keep the
    // loop in place for ever.
    if (words < 3 || at + words * 2 > file.size() || words > largest) {
      picture.error = "record size";
      return picture;
    }
    Record r{U16At(file, at + 4), file.mid(at + 6, words * 2 - 6)};
    const QByteArray& p = r.params;
    switch (r.type) {
      case 0x0000: ended = true; break;
      // Objects of every kind share one table, so each creating record takes the next free slot.
      case 0x02FA: case 0x02FB: case 0x02FC: objects.CreateLowest(); break;
      case 0x012D: if (!objects.Use(U16At(p, 0))) picture.error = "selected a dead object"; break;
      case 0x01F0: if (!objects.Delete(U16At(p, 0))) picture.error = "deleted a dead object"; break;
      case 0x0325: {
        std::vector<Point16> line(U16At(p, 0));
        // The count comes first, then 4 bytes per point: 3 points need 2 + 12 = 14 bytes. If the
        // parameters are too short, the points stay at (0, 0) but the line is still added, so
        // check error before the polylines.
        if (p.size() < 2 + 4 * static_cast<qsizetype>(line.size())) picture.error = "polyline size";
        else for (std::size_t i = 0; i < line.size(); ++i) line[i] = {I16At(p, 2 + 4 * i), I16At(p, 4 + 4 * i)};
        picture.polylines.push_back(line);
        break;
      }
      case 0x0A32: picture.texts.push_back(Cp1252Text(p.mid(8, U16At(p, 4)))); break;
      case 0x0521: picture.texts.push_back(Cp1252Text(p.mid(2, U16At(p, 0)))); break;
      default: break;
    }
    picture.records.push_back(r);
    at += words * 2;
  }
  // The end record must also be the last thing in the file: bytes after it count as a fault.
  if (!ended || at != file.size()) picture.error = "no end record at the end";
  picture.objectsUsed = objects.Most();
  return picture;
}

Picture ReadEmf(const QByteArray& file) {
  Picture picture;
  if (file.size() < 108 || U32At(file, 0) != 1 || U32At(file, 40) != 0x464D4520) {
    picture.error = "no header";
    return picture;
  }
  if (U32At(file, 48) != static_cast<uint32_t>(file.size())) picture.error = "header byte count";
  picture.objectsDeclared = U16At(file, 56);
  ObjectTable objects;
  // Handle 0 is taken from the start, so a record that creates an object there is reported.
  objects.CreateAt(0);  // the metafile itself
  qsizetype at = 0;
  uint32_t count = 0;
  bool ended = false;
  while (!ended && at + 8 <= file.size()) {
    const uint32_t size = U32At(file, at + 4);
    // EMF sizes count bytes, including the 8 of type and size, and must be multiples of 4.
    if (size < 8 || size % 4 != 0 || at + size > file.size()) {
      picture.error = "record size";
      return picture;
    }
    Record r{U32At(file, at), file.mid(at + 8, size - 8)};
    const QByteArray& p = r.params;
    switch (r.type) {
      case 14: ended = true; break;
      case 38: case 39: case 82:
        if (!objects.CreateAt(static_cast<int>(U32At(p, 0)))) picture.error = "created over a live object";
        break;
      case 37: if (!objects.Use(static_cast<int>(U32At(p, 0)))) picture.error = "selected a dead object"; break;
      case 40: if (!objects.Delete(static_cast<int>(U32At(p, 0)))) picture.error = "deleted a dead object"; break;
      case 87: {
        std::vector<Point16> line(U32At(p, 16));
        // 8 bytes of type and size, 16 before the count and 4 for the count make 28, so 3 points
        // need exactly 40 bytes.
        if (size != 28 + 4 * line.size()) picture.error = "polyline size";
        else for (std::size_t i = 0; i < line.size(); ++i) line[i] = {I16At(p, 20 + 4 * i), I16At(p, 22 + 4 * i)};
        picture.polylines.push_back(line);
        break;
      }
      case 84: {
        const uint32_t chars = U32At(p, 36);
        const uint32_t offString = U32At(p, 40);
        QString text;
        // The string's offset counts from the start of the record, not of its parameters, so the
        // text is read from the file at `at`. Each character is a 2-byte UTF-16 unit.
        for (uint32_t i = 0; i < chars; ++i) text.append(QChar(U16At(file, at + offString + 2 * i)));
        picture.texts.push_back(text);
        break;
      }
      default: break;
    }
    picture.records.push_back(r);
    at += size;
    ++count;
  }
  if (!ended || at != file.size()) picture.error = "no end record at the end";
  // The header and the end record are themselves records and are included in the count.
  if (U32At(file, 52) != count) picture.error = "header record count";
  picture.objectsUsed = objects.Most();
  return picture;
}

}  // namespace velnoris::test
