#pragma once
// Readers of the metafile structure, written from the formats' descriptions, to check what the
// writers produce: record boundaries, object handles, polylines and texts.
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include <QByteArray>
#include <QString>

namespace velnoris::test {

inline uint16_t U16At(const QByteArray& b, qsizetype at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
inline int16_t I16At(const QByteArray& b, qsizetype at) { return static_cast<int16_t>(U16At(b, at)); }
inline uint32_t U32At(const QByteArray& b, qsizetype at) {
  return static_cast<uint32_t>(U16At(b, at)) | static_cast<uint32_t>(U16At(b, at + 2)) << 16;
}
inline int32_t I32At(const QByteArray& b, qsizetype at) { return static_cast<int32_t>(U32At(b, at)); }

struct Point16 {
  int x = 0, y = 0;
  bool operator==(const Point16&) const = default;
};

struct Record {
  uint32_t type = 0;   // WMF: the record function; EMF: the record type
  QByteArray params;  // what follows the size and type fields
};

// What a reader of either format sees.
struct Picture {
  QString error;  // empty when the structure is sound
  std::vector<Record> records;
  std::vector<std::vector<Point16>> polylines;
  std::vector<QString> texts;
  int objectsUsed = 0;      // most objects alive at once (WMF) / highest handle + 1 (EMF)
  int objectsDeclared = 0;  // what the header announces
};

Picture ReadWmf(const QByteArray& file);
Picture ReadEmf(const QByteArray& file);

}  // namespace velnoris::test
