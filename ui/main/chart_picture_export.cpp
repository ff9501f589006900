/*
 * Checks whether a path's extension names a picture format, and draws a chart series into such a
 * file under a temporary Qt application, with default view state.
 */
#include "ui/main/chart_picture_export.h"

#include <QGuiApplication>

#include "ui/base/core_text.h"
#include "ui/chart/chart_renderer.h"
#include "ui/chart_export/chart_export.h"

namespace velnoris {

bool IsChartPictureFile(const std::string& path) {
  return ChartFileFormatOf(PathFromCore(path)).has_value();
}

void WriteChartPicture(int argc, char** argv, const series::ChartSeries& series, const std::string& path,
                       int width, int height) {
  // No display is needed: the chart is drawn into images and files only.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The platform variable must be set before this constructor, which reads it; a value already in
  // the environment is kept.
  QGuiApplication app(argc, argv);
  const QString file = PathFromCore(path);
  const auto format = ChartFileFormatOf(file);
  const chart::ChartViewState automaticRanges;
  ExportChart(file, *format, QSize(width, height), [&](QPainter& painter, const QRect& area) {
    chart::RenderChart(painter, area, series, automaticRanges);
  });
}

}  // namespace velnoris
