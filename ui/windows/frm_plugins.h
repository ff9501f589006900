#pragma once
// The plug-ins window: the plug-ins that the start-up scan found, one row each, in the order of
// the list (the options dialog addresses a plug-in by that position). It has no command of its
// own; it lives for the whole run and closing it only hides it.
#include <QDialog>

#include <string>
#include <vector>

#include "host/plugin_types.h"

class QLabel;
class QTreeWidget;

namespace velnoris {

class TfmPlugins : public QDialog {
  Q_OBJECT

 public:
  explicit TfmPlugins(QWidget* parent = nullptr);

  // Rebuilds the rows from the scan list (texts in cp1252).
  void ShowPluginList(const std::vector<TPluginEntry>& pluginList);
  // Under the list: the layout in use and where each file lives (cp1252 lines).
  void ShowFileLayout(const std::string& description);
  // Shows the window modally, brought back to normal size first when it was minimised.
  int ShowModal();

  QTreeWidget* lvPlugins() const { return lvPlugins_; }
  QLabel* lblFileLayout() const { return lblFileLayout_; }

 private:
  QTreeWidget* lvPlugins_;
  QLabel* lblFileLayout_;
};

}  // namespace velnoris
