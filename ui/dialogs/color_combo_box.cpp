/*
 * Keeps a colour value and the list entry that shows it in step. The list holds the named colours,
 * at times one custom entry after them, and the picker entry at the end. SetColor sets the value
 * from code and OnIndexChanged follows the user's choice; a colour from the picker goes back
 * through SetColor. color_ and shownIndex_ hold the last settled state, to which a cancelled
 * picker returns.
 */
#include "ui/dialogs/color_combo_box.h"
#include "series/system_colors.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>

#include <array>

namespace velnoris {
namespace {

struct NamedColor {
  const char16_t* name;
  uint32_t value;  // 0x00BBGGRR
};

constexpr std::array<NamedColor, 16> kNamedColors{{
    {u"Noir", 0x000000},       {u"Marron", 0x000080},      {u"Vert", 0x008000},
    {u"Olive", 0x008080},      {u"Bleu marine", 0x800000}, {u"Pourpre", 0x800080},
    {u"Sarcelle", 0x808000},   {u"Gris", 0x808080},        {u"Argent", 0xC0C0C0},
    {u"Rouge", 0x0000FF},      {u"Citron vert", 0x00FF00}, {u"Jaune", 0x00FFFF},
    {u"Bleu", 0xFF0000},       {u"Fuchsia", 0xFF00FF},     {u"Aqua", 0xFFFF00},
    {u"Blanc", 0xFFFFFF},
}};
constexpr int kNamedCount = static_cast<int>(kNamedColors.size());

// The whole top byte is compared: 0x8000000F is a system colour, and CustomText shows its number
// as 15.
bool IsSystemColor(uint32_t value) { return (value >> 24) == 0x80; }

QIcon SwatchIcon(const QColor& color) {
  QPixmap pixmap(16, 12);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  painter.setBrush(color);
  // The one-pixel outline adds to the size, so 15 by 11 fills the 16 by 12 pixmap.
  painter.drawRect(0, 0, 15, 11);
  return QIcon(pixmap);
}

QString CustomText(uint32_t value) {
  if (IsSystemColor(value))
    return QStringLiteral("Couleur syst\u00e8me %1").arg(value & 0xFFu);
  return QStringLiteral("Personnalis\u00e9e (%1)")
      .arg(TColorComboBox::SwatchOf(value).name(QColor::HexRgb).toUpper());
}

std::optional<QColor> AskColorDialog(const QColor& initial, QWidget* parent) {
  const QColor chosen = QColorDialog::getColor(initial, parent, QStringLiteral("Couleur"));
  if (!chosen.isValid()) return std::nullopt;
  return chosen;
}

}  // namespace

TColorComboBox::TColorComboBox(QWidget* parent) : QComboBox(parent), picker_(AskColorDialog) {
  setIconSize(QSize(16, 12));
  for (const NamedColor& named : kNamedColors)
    addItem(SwatchIcon(SwatchOf(named.value)), QString::fromUtf16(named.name), named.value);
  addItem(QStringLiteral("Autre couleur..."));
  setCurrentIndex(0);
  shownIndex_ = 0;
  color_ = kNamedColors[0].value;
  // Connected last, so that filling the list raises no ColorChanged.
  connect(this, &QComboBox::currentIndexChanged, this, &TColorComboBox::OnIndexChanged);
}

QColor TColorComboBox::SwatchOf(uint32_t value) {
  value = series::ResolveColorBgr(value);  // a system colour as the chart draws it
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

uint32_t TColorComboBox::ValueOf(const QColor& color) {
  return static_cast<uint32_t>(color.red()) | (static_cast<uint32_t>(color.green()) << 8) |
         (static_cast<uint32_t>(color.blue()) << 16);
}

int TColorComboBox::NamedIndexOf(uint32_t value) const {
  for (int i = 0; i < kNamedCount; ++i)
    if (kNamedColors[static_cast<std::size_t>(i)].value == value) return i;
  return -1;
}

// The entry is recognised by the count alone: 17 entries are the names and the picker, 18 mean a
// custom entry at index 16.
int TColorComboBox::CustomIndex() const { return count() == kNamedCount + 2 ? kNamedCount : -1; }

void TColorComboBox::ShowCustom(uint32_t value) {
  // Inserted in front of the picker entry, which moves from 16 to 17; a later custom colour reuses
  // the same entry.
  if (CustomIndex() < 0) insertItem(kNamedCount, QString());
  setItemIcon(kNamedCount, SwatchIcon(SwatchOf(value)));
  setItemText(kNamedCount, CustomText(value));
  setItemData(kNamedCount, value);
  setCurrentIndex(kNamedCount);
}

void TColorComboBox::SetColor(uint32_t value) {
  const bool changed = value != color_;
  {
    // Changing the list moves the current index, which must not pass for a choice of the user's.
    // The blocker silences the whole widget, so ColorChanged has to wait until this scope has
    // ended.
    const QSignalBlocker blocker(this);
    updating_ = true;
    const int named = NamedIndexOf(value);
    if (named >= 0) {
      if (CustomIndex() >= 0) removeItem(CustomIndex());
      setCurrentIndex(named);
    } else {
      ShowCustom(value);
    }
    updating_ = false;
  }
  color_ = value;
  shownIndex_ = currentIndex();
  if (changed) emit ColorChanged(value);
}

void TColorComboBox::OnIndexChanged(int index) {
  if (updating_ || index < 0) return;
  if (index == PickerIndex()) {
    // An empty picker counts as a cancel. A system colour is offered as the RGB it resolves to, so
    // accepting it unchanged stores that RGB value in its place.
    const std::optional<QColor> chosen = picker_ ? picker_(SwatchOf(color_), this) : std::nullopt;
    if (chosen) {
      SetColor(ValueOf(*chosen));
    } else {
      const QSignalBlocker blocker(this);
      setCurrentIndex(shownIndex_);  // cancelled: the colour of before stays shown
    }
    return;
  }
  // A custom entry stays in the list after a named one is picked here, so the user can return to
  // it; SetColor with a named value removes it.
  shownIndex_ = index;
  const uint32_t value = itemData(index).toUInt();
  if (value == color_) return;
  color_ = value;
  emit ColorChanged(value);
}

}  // namespace velnoris
