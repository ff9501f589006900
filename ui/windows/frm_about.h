#pragma once
// The About window: the program's name, version and comments, and a box of thanks that scrolls
// by itself. Created for one showing, modal, destroyed when closed.
#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

namespace velnoris {

class TfmAbout : public QDialog {
  Q_OBJECT

 public:
  explicit TfmAbout(QWidget* parent = nullptr);

  QLabel* ProductName() const { return lblProduct_; }
  QLabel* Version() const { return lblVersion_; }
  QLabel* LegalNotice() const { return lblLegal_; }
  QLabel* Comments() const { return lblComments_; }
  QLabel* Thanks() const { return lblThanks_; }
  QPushButton* OkButton() const { return btnOk_; }

  // The text of the thanks box (cp1252 in the program, here in Unicode), one name a line.
  static QString ThanksText();

 private:
  void ScrollThanks();

  QLabel* lblProduct_ = nullptr;
  QLabel* lblVersion_ = nullptr;
  QLabel* lblLegal_ = nullptr;
  QLabel* lblComments_ = nullptr;
  QLabel* lblThanks_ = nullptr;
  QWidget* thanksBox_ = nullptr;
  QPushButton* btnOk_ = nullptr;
  QTimer* scrollTimer_ = nullptr;
};

}  // namespace velnoris
