/*
 * Merges and batches the runs of a trace before drawing them. Add holds back a single-row run
 * while it can still grow, and EmitRow releases it. With a raster, runs are filled directly;
 * otherwise Push gathers them until the colour changes, the buffer is full or Flush is called. The
 * destructor flushes too, so the painter or raster and the buffer must outlive the object.
 */
#include "ui/chart/column_runs.h"

#include <QColor>

namespace velnoris::chart {

namespace {
constexpr std::size_t kBufferLines = 2048;
}

ColumnRuns::ColumnRuns(QPainter* painter, RasterLines* raster, std::vector<QLineF>& buffer,
                       qreal penWidth)
    : painter_(painter), raster_(raster), buffer_(buffer) {
  // The buffer only grows, and count_ says how much of it is in use. Push writes before it checks
  // for a full buffer, so it must never be empty.
  if (buffer_.size() < kBufferLines) buffer_.resize(kBufferLines);
  pen_.setWidthF(penWidth);
  pen_.setCosmetic(penWidth <= 1.0 && (painter == nullptr || !RasterLines::ScalesUp(*painter)));
  pen_.setCapStyle(Qt::SquareCap);  // the end pixels of a run are lit too
}

void ColumnRuns::Add(int x, int top, int bottom, uint32_t colorBgr) {
  if (top == bottom) {
    // Columns 4 and 5, both on row 7 in one colour, become one row from 4 to 5.
    if (hasRow_ && rowY_ == top && rowX1_ + 1 == x && rowColor_ == colorBgr) {
      rowX1_ = x;
      return;
    }
    EmitRow();
    hasRow_ = true;
    rowY_ = top;
    rowX0_ = rowX1_ = x;
    rowColor_ = colorBgr;
    return;
  }
  // The held row goes out first, so runs keep the order they were added in.
  EmitRow();
  if (raster_ != nullptr) raster_->Fill(x, top, x, bottom, colorBgr);
  else Push(QLineF(x + 0.5, top + 0.5, x + 0.5, bottom + 0.5), colorBgr);
}

void ColumnRuns::EmitRow() {
  if (!hasRow_) return;
  hasRow_ = false;
  if (raster_ != nullptr) return raster_->Fill(rowX0_, rowY_, rowX1_, rowY_, rowColor_);
  // A lone pixel as a short line inside it: a line of no length is lit unreliably at the edge
  // of a clip.
  const double left = rowX0_ == rowX1_ ? rowX0_ + 0.25 : rowX0_ + 0.5;
  const double right = rowX0_ == rowX1_ ? rowX1_ + 0.75 : rowX1_ + 0.5;
  Push(QLineF(left, rowY_ + 0.5, right, rowY_ + 0.5), rowColor_);
}

void ColumnRuns::Push(const QLineF& line, uint32_t colorBgr) {
  // A batch has a single colour, so it is drawn before color_ changes.
  if (count_ > 0 && colorBgr != color_) DrawPending();
  color_ = colorBgr;
  buffer_[count_++] = line;
  if (count_ == buffer_.size()) DrawPending();
}

void ColumnRuns::DrawPending() {
  if (count_ > 0 && raster_ != nullptr) {
    for (std::size_t k = 0; k < count_; ++k) raster_->Line(buffer_[k].p1(), buffer_[k].p2(), color_);
  } else if (count_ > 0) {
    pen_.setColor(QColor(static_cast<int>(color_ & 0xFF), static_cast<int>(color_ >> 8 & 0xFF),
                         static_cast<int>(color_ >> 16 & 0xFF)));
    painter_->setPen(pen_);
    painter_->drawLines(buffer_.data(), static_cast<int>(count_));
  }
  count_ = 0;
}

void ColumnRuns::Flush() {
  // The row comes first because it may add a line to the batch.
  EmitRow();
  DrawPending();
}

}  // namespace velnoris::chart
