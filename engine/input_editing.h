#pragma once
// What the input configuration dialog does to the channel table, apart from the widgets: the
// texts it shows for one input, storing what its controls hold, copy and paste of one input's
// settings, and the rule that choosing an input never marks the configuration modified.
// Texts are cp1252.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/channel_model.h"
#include "engine/documents.h"

namespace velnoris {

struct PluginHost;
struct TPlugin;

constexpr int kMatrixColumns = 16;  // inputs per group line of the dialog's matrix

inline int ChannelOf(int line, int column) { return line * kMatrixColumns + column; }
inline bool IsAnalogLine(int line) { return line < kGroupCount / 2; }
// "A1" ... "A4" for lines 0-3, "D1" ... "D4" for lines 4-7.
std::string GroupLineName(int line);

// What the dialog's editable controls hold for the selected input.
struct InputEdit {
  std::string groupCaption;
  bool inputEnabled = false;
  std::string caption;
  bool startAlarmEnabled = false;
  bool endAlarmEnabled = false;
  uint32_t lineColor = 0;
  // Analog inputs: the texts of the three number edits, as typed.
  std::string canFullScaleText;
  std::string minLimitText;
  std::string maxLimitText;
  // Digital inputs.
  bool nominalStateIsOn = false;
};

// The controls' contents when the input on `line` and `channel` is shown: numbers with three
// decimals and a point; empty limit texts for a digital input.
InputEdit InputEditOf(const ChannelTable& table, int line, int channel);

// A number as typed in the dialog: an empty text counts as "0.0", either separator is taken.
// Throws Error("'<text>' n'est pas une valeur en virgule flottante correcte") otherwise, with
// the text as it was converted.
double ParseTypedFloat(std::string_view text, char decimalSeparator);

// Whether a number text converts as ParseTypedFloat reads it.
bool IsTypedFloat(std::string_view text, char decimalSeparator);

// The three number fields of an analog input, in the order they are stored.
enum class NumberField { CANFullScale, MinLimit, MaxLimit };

// The store of an edit made while the dialog is open, as StoreInputEdit, except that a number
// text that does not convert (yet: "-" on the way to "-5") keeps its field's stored value and
// says nothing; the dialog checks the numbers when their field is left and on OK or Appliquer.
// `typed` names the number field whose text has just changed, when the edit is one: while that
// text does not convert, nothing is stored and ConfigModified stays as it was.
void StoreInputEditAsTyped(ChannelTable& table, Documents& documents, int line, int channel,
                           const InputEdit& edit, char decimalSeparator,
                           std::optional<NumberField> typed);

// Stores the controls into the group caption and the input, in the dialog's order, then marks
// the configuration modified. Analog channels take CANFullScale, MinLimit, MaxLimit in that
// order from their texts: a text that is not a number throws at that field, leaving the fields
// after it and ConfigModified as they were.
void StoreInputEdit(ChannelTable& table, Documents& documents, int line, int channel,
                    const InputEdit& edit, char decimalSeparator);

// The clipboard takes every field of the input; pasting gives the input every field of the
// clipboard under its own caption. Neither marks the configuration modified.
void CopyInput(ChannelTable& table, int channel);
void PasteInput(ChannelTable& table, int channel);

// Runs `work` (a choice of input, the opening of the dialog) and puts ConfigModified back to
// false when it was false before: the stores such work makes are not edits of the user.
template <typename Work>
void KeepConfigUnmodified(Documents& documents, Work&& work) {
  const bool wasModified = documents.ConfigModified;
  struct Restore {
    Documents& m;
    bool was;
    ~Restore() {
      if (!was) m.ConfigModified = false;
    }
  } restore{documents, wasModified};
  work();
}

// The channel is one the active (or last probed) plug-in has.
bool IsInputAvailable(const TPlugin& plugin, int channel);

// The input's value read now from the loaded plug-in, as the dialog shows it: three decimals
// with a point, or "ON" / "OFF". Nothing when no plug-in is loaded, the plug-in does not have
// the input, or the read failed. The channel table is left as it is.
std::optional<std::string> ReadActualText(PluginHost& host, int channel);

// Texts of the dialog.
std::string OnOffText(bool on);  // "ON" / "OFF"
// The alarm state of a digital input: the opposite of its nominal state.
inline std::string AlarmStateText(bool nominalStateIsOn) { return OnOffText(!nominalStateIsOn); }
struct TriggerCaptions {
  const char* start;
  const char* end;
};
TriggerCaptions TriggerCaptionsOf(bool analog);
struct AvailabilityTexts {
  const char* title;
  const char* detail;
};
AvailabilityTexts AvailabilityTextsOf(bool available);

}  // namespace velnoris
