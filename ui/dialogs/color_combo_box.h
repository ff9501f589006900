#pragma once
// The colour choice of a trace: a drop-down of the sixteen named colours with their swatches,
// the colour in use when it is none of them, and a last entry that opens the colour dialog for
// any other colour. Colours are the program's 32-bit values (0x00BBGGRR, or a system colour
// with the top byte 0x80), kept unchanged.
#include <QColor>
#include <QComboBox>

#include <cstdint>
#include <functional>
#include <optional>

namespace velnoris {

class TColorComboBox : public QComboBox {
  Q_OBJECT

 public:
  // Asks the user for a colour; nullopt when the user cancels. The default opens QColorDialog.
  using ColorPicker = std::function<std::optional<QColor>(const QColor& initial, QWidget* parent)>;

  explicit TColorComboBox(QWidget* parent = nullptr);

  uint32_t Color() const { return color_; }
  // Selects the named entry of the value, or shows it as the custom entry. Raises ColorChanged
  // when the value differs from the one shown.
  void SetColor(uint32_t value);
  void SetColorPicker(ColorPicker picker) { picker_ = std::move(picker); }

  // How a value is drawn: an RGB value as it is, a system colour from the classic defaults.
  static QColor SwatchOf(uint32_t value);
  static uint32_t ValueOf(const QColor& color);
  // Index of the entry that opens the colour dialog.
  int PickerIndex() const { return count() - 1; }

 signals:
  void ColorChanged(uint32_t value);

 private:
  void OnIndexChanged(int index);
  void ShowCustom(uint32_t value);
  int NamedIndexOf(uint32_t value) const;
  int CustomIndex() const;

  uint32_t color_ = 0;
  int shownIndex_ = -1;
  bool updating_ = false;
  ColorPicker picker_;
};

}  // namespace velnoris
