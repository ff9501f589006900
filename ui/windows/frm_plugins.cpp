/*
 * Shows the scanned plug-ins as a flat, read-only table with an optional text below it. The
 * constructor sets up the columns and leaves the table empty; ShowPluginList replaces the rows and
 * ShowFileLayout fills or hides the text. Both can be called again at any time, as neither depends
 * on the window being visible.
 */
#include "ui/windows/frm_plugins.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QLabel>
#include <QVBoxLayout>

#include <array>

#include "ui/base/core_text.h"
#include "ui/base/form_font.h"
#include "ui/base/screen_centre.h"

namespace velnoris {
namespace {

// A column's caption and starting width in pixels. Its index in kColumns must match the cell order
// in ShowPluginList, since nothing else ties them together.
struct Column {
  const char* caption;
  int width;
};

// The short description is in every row but one pixel wide: the options dialog reads it, the
// user hardly sees it.
constexpr std::array<Column, 7> kColumns{{
    {"Fichier", 90},
    {"ShortDesc", 1},
    {"Description", 290},
    {"Ent. Anal.", 65},
    {"Ent. Num.", 65},
    {"Res. CAN", 65},
    {"FS CAN", 65},
}};

}  // namespace

TfmPlugins::TfmPlugins(QWidget* parent)
    : QDialog(parent), lvPlugins_(new QTreeWidget(this)), lblFileLayout_(new QLabel(this)) {
  setObjectName(QStringLiteral("fmPlugins"));
  setWindowTitle(QStringLiteral("Plugins"));
  setFont(ArialFont(8));
  resize(610, 198);
  setSizeGripEnabled(true);

  lvPlugins_->setObjectName(QStringLiteral("lvPlugins"));
  lvPlugins_->setAccessibleName(QStringLiteral("Plugins"));
  lvPlugins_->setRootIsDecorated(false);
  lvPlugins_->setItemsExpandable(false);
  lvPlugins_->setUniformRowHeights(true);
  lvPlugins_->setAllColumnsShowFocus(true);
  lvPlugins_->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvPlugins_->setSelectionMode(QAbstractItemView::SingleSelection);
  lvPlugins_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Sorting stays off, and the header ignores clicks, so that a row's position remains its index
  // in the list.
  lvPlugins_->setSortingEnabled(false);

  QHeaderView* header = lvPlugins_->header();
  header->setSectionsClickable(false);
  header->setSortIndicatorShown(false);
  header->setStretchLastSection(false);
  // Lowered so that the minimum allows the narrowest column, ShortDesc at 1 pixel.
  header->setMinimumSectionSize(1);
  header->setSectionResizeMode(QHeaderView::Interactive);
  QStringList captions;
  for (const Column& column : kColumns) captions << QString::fromLatin1(column.caption);
  // Creates the seven columns, so it must come before the widths are set.
  lvPlugins_->setHeaderLabels(captions);
  for (int i = 0; i < static_cast<int>(kColumns.size()); ++i)
    lvPlugins_->setColumnWidth(i, kColumns[static_cast<std::size_t>(i)].width);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(lvPlugins_, 1);
  lblFileLayout_->setObjectName(QStringLiteral("lblFileLayout"));
  lblFileLayout_->setAccessibleName(QStringLiteral("Emplacement des fichiers"));
  lblFileLayout_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  lblFileLayout_->setContentsMargins(6, 4, 6, 6);
  layout->addWidget(lblFileLayout_);
  lblFileLayout_->hide();  // until the start-up has chosen the layout

  CentreOnScreen(*this);
}

void TfmPlugins::ShowPluginList(const std::vector<TPluginEntry>& pluginList) {
  // Deletes the old items, so pointers to rows do not survive a rebuild.
  lvPlugins_->clear();
  QList<QTreeWidgetItem*> rows;
  for (const TPluginEntry& entry : pluginList) {
    rows << new QTreeWidgetItem(QStringList{
                FromCp1252(entry.FileName), FromCp1252(entry.ShortDesc),
                FromCp1252(entry.LongDesc), FromCp1252(entry.AnalogCapacity),
                FromCp1252(entry.DigitalCapacity), FromCp1252(entry.Resolution),
                FromCp1252(entry.FullScale)});
  }
  // The tree takes ownership of the items here; until then they have no parent.
  lvPlugins_->addTopLevelItems(rows);
}

void TfmPlugins::ShowFileLayout(const std::string& description) {
  lblFileLayout_->setText(FromCp1252(description).trimmed());
  // When hidden, the label gives its height back to the list.
  lblFileLayout_->setVisible(!description.empty());
}

int TfmPlugins::ShowModal() {
  // Clears the minimised flag alone, so a maximised state is kept.
  if (windowState() & Qt::WindowMinimized)
    setWindowState(windowState() & ~Qt::WindowMinimized);
  return exec();
}

}  // namespace velnoris
