#pragma once
// The two clipboard copies of the chart. "Copier en bitmap" gives the picture as image/png and
// image/bmp; "Copier en metafichier" gives the vector picture as an enhanced metafile
// (image/emf, and image/x-emf as some programs name it) with image/svg+xml, and image/png for
// programs that take only pixels.
#include <memory>

#include <QMimeData>

#include "ui/chart_export/chart_export.h"

namespace velnoris {

std::unique_ptr<QMimeData> BitmapMimeData(QSize size, const ChartDrawFn& draw);
std::unique_ptr<QMimeData> MetafileMimeData(QSize size, const ChartDrawFn& draw);

// Puts the payload on the system clipboard (which takes it over).
void CopyChartAsBitmap(QSize size, const ChartDrawFn& draw);
void CopyChartAsMetafile(QSize size, const ChartDrawFn& draw);

}  // namespace velnoris
