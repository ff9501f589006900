/*
 * Lays out a small fixed-size dialog by explicit coordinates, then keeps one label moving with a
 * timer. The constructor fills a panel with the icon, the name and three captioned rows, and puts
 * the thanks box and the OK button below it. ScrollThanks runs on each tick and moves the thanks
 * label inside its box, so both must exist before the timer starts. Accented texts are written as
 * cp1252 bytes and go through FromCp1252 before a label gets them.
 */
#include "ui/windows/frm_about.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include "common/version.h"
#include "ui/base/core_text.h"
#include "ui/base/form_controls.h"
#include "ui/base/form_font.h"
#include "ui/base/screen_centre.h"

namespace velnoris {
namespace {

const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 128, 0);
constexpr int kScrollStepMs = 50;

// Some literals are split after an escape because a hex escape takes in the hex digits that follow
// it: unsplit, the "fa" of "fauts" would become part of the number.
const char* const kThanks[] = {
    "aux utilisateurs qui ont signal\xE9 des d\xE9" "fauts,",
    "aux testeurs des versions pr\xE9" "c\xE9" "dentes,",
    "aux auteurs de Qt,",
    "au projet Debian.",
};

QLabel* MakePicture(QWidget* parent, QStyle::StandardPixmap which, QRect at, int size) {
  auto* picture = new QLabel(parent);
  // SP_CustomBase serves as a marker for the application's own icon; other values name a picture
  // of the style.
  QIcon icon = which == QStyle::SP_CustomBase ? QApplication::windowIcon()
                                              : parent->style()->standardIcon(which);
  if (icon.isNull()) icon = parent->style()->standardIcon(QStyle::SP_ComputerIcon);
  // Rendered for the parent's pixel ratio; the scaled contents then fill the label even if the
  // icon supplies another size.
  picture->setPixmap(icon.pixmap(QSize(size, size), parent->devicePixelRatioF()));
  picture->setScaledContents(true);
  picture->setGeometry(at);
  return picture;
}

// A row of the panel: picture, caption, and the value in green in a lowered box.
QLabel* MakeRow(QWidget* panel, int top, QStyle::StandardPixmap picture, const char* caption,
                const QString& value) {
  // Picture and caption are centred in the 20-pixel row: (20 - 12) / 2 = 4 and (20 - 14) / 2 = 3.
  MakePicture(panel, picture, QRect(8, top + 4, 12, 12), 12);
  auto* captionLabel = new QLabel(FromCp1252(caption), panel);
  captionLabel->setGeometry(24, top + 3, 80, 14);
  auto* valueLabel = new QLabel(value, panel);
  valueLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  valueLabel->setGeometry(104, top, 177, 20);
  valueLabel->setIndent(4);
  SetTextColor(*valueLabel, kGreen);
  captionLabel->setBuddy(valueLabel);
  // Read by its text ("2.0.0.7"), labelled by its caption; the caption, without its colon, is
  // also the description.
  valueLabel->setAccessibleDescription(captionLabel->text().remove(QLatin1Char(':')).trimmed());
  return valueLabel;
}

}  // namespace

QString TfmAbout::ThanksText() {
  QStringList lines;
  for (const char* line : kThanks) lines << FromCp1252(line);
  return lines.join(QLatin1Char('\n'));
}

TfmAbout::TfmAbout(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fmAbout"));
  setWindowTitle(QStringLiteral("A propos"));
  setFont(ArialFont(8));
  setFixedSize(305, 201);
  setWindowIcon(QApplication::windowIcon());

  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("pnlAbout"));
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setGeometry(8, 8, 289, 130);

  MakePicture(panel, QStyle::SP_CustomBase, QRect(8, 8, 32, 32), 32);  // the program's icon
  lblProduct_ = new QLabel(QStringLiteral("Velnoris"), panel);
  QFont productFont = ArialFont(8);
  productFont.setPixelSize(16);
  productFont.setBold(true);
  lblProduct_->setFont(productFont);
  SetTextColor(*lblProduct_, kBlue);
  lblProduct_->setGeometry(48, 12, 225, 24);

  auto* separator = new QFrame(panel);
  separator->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  separator->setGeometry(8, 44, 273, 2);

  // Rows are 20 pixels high and 24 apart, so the last ends at 122, inside the panel's 130.
  lblVersion_ = MakeRow(panel, 54, QStyle::SP_FileDialogInfoView, "Version :",
                        QString::fromLatin1(ProgramVersion()));
  lblLegal_ = MakeRow(panel, 78, QStyle::SP_FileDialogDetailedView, "Copyright :",
                      FromCp1252("\xA9 Les auteurs de Velnoris"));
  lblComments_ = MakeRow(panel, 102, QStyle::SP_FileDialogContentsView, "Commentaires :",
                         QStringLiteral("Freeware"));

  auto* thanksCaption = new QLabel(FromCp1252("Remerciements \xE0 "), this);
  thanksCaption->setGeometry(8, 146, 200, 14);

  // The thanks scroll upwards in a clipping box; the label keeps the whole text for readers.
  thanksBox_ = new QFrame(this);
  thanksBox_->setObjectName(QStringLiteral("pnlThanks"));
  thanksBox_->setGeometry(8, 162, 200, 32);
  thanksBox_->setAccessibleName(thanksCaption->text().trimmed());
  lblThanks_ = new QLabel(ThanksText(), thanksBox_);
  SetTextColor(*lblThanks_, kBlue);
  lblThanks_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lblThanks_->setWordWrap(true);
  lblThanks_->setFixedWidth(thanksBox_->width());
  // Measured at the box's width with wrapping already on, so that wrapped lines count. The label
  // then starts at y = 32, just below the visible part.
  lblThanks_->setFixedHeight(lblThanks_->heightForWidth(thanksBox_->width()));
  lblThanks_->move(0, thanksBox_->height());
  scrollTimer_ = new QTimer(this);
  connect(scrollTimer_, &QTimer::timeout, this, &TfmAbout::ScrollThanks);
  scrollTimer_->start(kScrollStepMs);

  btnOk_ = new QPushButton(QStringLiteral("OK"), this);
  btnOk_->setObjectName(QStringLiteral("btnOK"));
  btnOk_->setGeometry(222, 168, 75, 25);
  btnOk_->setDefault(true);
  btnOk_->setFocus();
  connect(btnOk_, &QPushButton::clicked, this, &QDialog::accept);

  CentreOnScreen(*this);
}

// One pixel up per step; once the last line has left the box, the text comes in from below.
void TfmAbout::ScrollThanks() {
  // For a label 56 pixels high, top falls from 32 to -55; the next step gives -56, and as -56 + 56
  // <= 0 it returns to 32.
  int top = lblThanks_->y() - 1;
  if (top + lblThanks_->height() <= 0) top = thanksBox_->height();
  lblThanks_->move(0, top);
}

}  // namespace velnoris
