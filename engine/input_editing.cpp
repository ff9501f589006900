/*
 * Carries one input's settings between the channel table and the form that edits them. InputEditOf
 * turns table values into texts and flags, and both store functions send the edited form back
 * through StoreFields, which fixes the order of the writes. The stores differ in how a number text
 * becomes a value: one throws on a bad text, the other keeps the value held. `line` picks the
 * group and `channel` the input, so a caller must pass a pair that belongs together.
 */
#include "engine/input_editing.h"

#include <optional>

#include "common/errors.h"
#include "common/number_format.h"
#include "engine/core.h"
#include "host/plugin_registry.h"

namespace velnoris {

std::string GroupLineName(int line) {
  return IsAnalogLine(line) ? StrPrintf("A%d", line + 1) : StrPrintf("D%d", line - 3);
}

InputEdit InputEditOf(const ChannelTable& table, int line, int channel) {
  const TInput& input = table.Inputs[static_cast<std::size_t>(channel)];
  InputEdit edit;
  edit.groupCaption = table.Groups[static_cast<std::size_t>(line)].Caption;
  edit.inputEnabled = input.InputEnabled != 0;
  edit.caption = input.Caption;
  edit.startAlarmEnabled = input.StartAlarmEnabled != 0;
  edit.endAlarmEnabled = input.EndAlarmEnabled != 0;
  edit.lineColor = input.LineColor;
  edit.nominalStateIsOn = input.NominalStateIsOn != 0;
  if (IsAnalogLine(line)) {
    // A store reads these texts back, so after an edit the three fields keep no more than the
    // three decimals shown.
    edit.canFullScaleText = FormatFixedDecimals(input.CANFullScale, 3);
    edit.minLimitText = FormatFixedDecimals(input.MinLimit, 3);
    edit.maxLimitText = FormatFixedDecimals(input.MaxLimit, 3);
  }
  return edit;
}

double ParseTypedFloat(std::string_view text, char decimalSeparator) {
  // The "0.0" standing for an empty text is normalized too, because ParseFloat is given the user's
  // separator: with a comma it becomes "0,0". An error therefore quotes "1.x" as '1,x'.
  const std::string normalized =
      NormalizeDecimalSeparator(text.empty() ? std::string_view("0.0") : text, decimalSeparator);
  const std::optional<double> value = ParseFloat(normalized, decimalSeparator);
  if (!value) throw Error("'" + normalized + "' n'est pas une valeur en virgule flottante correcte");
  return *value;
}

// Must convert exactly as ParseTypedFloat does, since StoreInputEditAsTyped relies on a true here
// to parse without a throw.
bool IsTypedFloat(std::string_view text, char decimalSeparator) {
  const std::string normalized =
      NormalizeDecimalSeparator(text.empty() ? std::string_view("0.0") : text, decimalSeparator);
  return ParseFloat(normalized, decimalSeparator).has_value();
}

namespace {

// The dialog's store, in its order. `readNumber` gives a number field its value from its text
// and the value it holds; it may throw, which ends the store there.
template <typename ReadNumber>
void StoreFields(ChannelTable& table, Documents& documents, int line, int channel,
                 const InputEdit& edit, ReadNumber&& readNumber) {
  // Captions, flags and colour are written before any number is read, so they stay stored when
  // readNumber throws: with a bad MinLimit text, the new CANFullScale is kept too.
  table.Groups[static_cast<std::size_t>(line)].Caption = edit.groupCaption;
  TInput& input = table.Inputs[static_cast<std::size_t>(channel)];
  input.InputEnabled = edit.inputEnabled ? 1 : 0;
  input.Caption = edit.caption;
  input.StartAlarmEnabled = edit.startAlarmEnabled ? 1 : 0;
  input.EndAlarmEnabled = edit.endAlarmEnabled ? 1 : 0;
  input.LineColor = edit.lineColor;
  if (channel < kFirstDigitalChannel) {
    input.CANFullScale = readNumber(edit.canFullScaleText, input.CANFullScale);
    input.MinLimit = readNumber(edit.minLimitText, input.MinLimit);
    input.MaxLimit = readNumber(edit.maxLimitText, input.MaxLimit);
  } else {
    input.NominalStateIsOn = edit.nominalStateIsOn ? 1 : 0;
  }
  // Comes last so that a throw from a number field skips it.
  documents.ConfigModified = true;
}

const std::string& NumberText(const InputEdit& edit, NumberField field) {
  switch (field) {
    case NumberField::CANFullScale: return edit.canFullScaleText;
    case NumberField::MinLimit: return edit.minLimitText;
    case NumberField::MaxLimit: break;
  }
  return edit.maxLimitText;
}

}  // namespace

void StoreInputEditAsTyped(ChannelTable& table, Documents& documents, int line, int channel,
                           const InputEdit& edit, char decimalSeparator,
                           std::optional<NumberField> typed) {
  // Tested before StoreFields, which would write the captions and set ConfigModified first. With
  // "-" in MinLimit nothing is stored; once it reads "-5", the whole form is.
  if (channel < kFirstDigitalChannel && typed &&
      !IsTypedFloat(NumberText(edit, *typed), decimalSeparator))
    return;
  // An empty text counts as a number, so clearing a field stores 0 and not the held value.
  const auto readTyped = [decimalSeparator](const std::string& text, double held) {
    return IsTypedFloat(text, decimalSeparator) ? ParseTypedFloat(text, decimalSeparator) : held;
  };
  StoreFields(table, documents, line, channel, edit, readTyped);
}

void StoreInputEdit(ChannelTable& table, Documents& documents, int line, int channel,
                    const InputEdit& edit, char decimalSeparator) {
  // The held value is ignored; the parse error passes through StoreFields to the caller.
  const auto read = [decimalSeparator](const std::string& text, double) {
    return ParseTypedFloat(text, decimalSeparator);
  };
  StoreFields(table, documents, line, channel, edit, read);
}

void CopyInput(ChannelTable& table, int channel) {
  table.InputClipboard = table.Inputs[static_cast<std::size_t>(channel)];
}

void PasteInput(ChannelTable& table, int channel) {
  TInput& input = table.Inputs[static_cast<std::size_t>(channel)];
  // The caption is taken out first because the assignment below overwrites the whole input.
  std::string caption = std::move(input.Caption);
  input = table.InputClipboard;
  input.Caption = std::move(caption);
}

bool IsInputAvailable(const TPlugin& plugin, int channel) {
  return IsInputActive(channel, GetActiveRanges(plugin));
}

std::optional<std::string> ReadActualText(PluginHost& host, int channel) {
  if (!host.ActivePlugin.Loaded || !host.Bound.ReadValues) return std::nullopt;
  if (!IsInputAvailable(host.ActivePlugin, channel)) return std::nullopt;
  // Zeroed before the read, which covers all channels at once even though one is wanted.
  AnalogValues analog{};
  DigitalValues digital{};
  if (!PluginReadValues(host, analog, digital)) return std::nullopt;
  if (channel < kFirstDigitalChannel)
    return FormatFixedDecimals(analog[static_cast<std::size_t>(channel)], 3);
  // Digital values are indexed from 0: channel 70 is entry 6.
  return OnOffText(digital[static_cast<std::size_t>(channel - kFirstDigitalChannel)] != 0);
}

std::string OnOffText(bool on) { return on ? "ON" : "OFF"; }

TriggerCaptions TriggerCaptionsOf(bool analog) {
  // The literals are split after an escape when the next letter is a hex digit, as the "c" of
  // "clencher", which would otherwise be read as part of the escape.
  if (analog)
    return {"D\xE9" "clencher l'enregistrement si d\xE9passement de la limite basse ou de la "
            "limite haute",
            "D\xE9" "clencher l'enregistrement lors du retour \xE0 une valeur nominale"};
  return {"D\xE9" "clencher l'enregistrement lors du passage de l'\xE9tat nominal \xE0 l'\xE9tat "
          "d'alarme",
          "D\xE9" "clencher l'enregistrement lors du passage de l'\xE9tat d'alarme \xE0 l'\xE9tat "
          "nominal"};
}

AvailabilityTexts AvailabilityTextsOf(bool available) {
  // The detail says the input is switched off, so this pair fits an available input that is not
  // enabled.
  if (available)
    return {"Entr\xE9" "e disponible",
            "Cette entr\xE9" "e est prise en charge par l'interface actuellement s\xE9lectionn\xE9"
            "e, et est actuellement d\xE9sactiv\xE9" "e"};
  return {"Entr\xE9" "e non disponible",
          "Cette entr\xE9" "e n'est pas prise en charge par l'interface actuellement "
          "s\xE9lectionn\xE9" "e"};
}

}  // namespace velnoris
