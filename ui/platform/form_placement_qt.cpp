/*
 * Moves window bounds between Qt widgets and the placement rules, and shows windows modally or
 * not. PlacedForms picks the windows by object name, so a window must exist and carry its "fm"
 * name before all placements are restored or saved. Errors while restoring, showing through
 * ShowForm or closing are swallowed; saving lets them through to the caller.
 */
#include "ui/platform/form_placement_qt.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QScreen>
#include <algorithm>

namespace velnoris {

namespace {

PlacedForm PlacedFormOf(const QWidget& form) {
  return PlacedForm{form.objectName().toStdString(), FormBoundsOf(form), IsResizableForm(form)};
}

void ClearMinimised(QWidget& form) {
  // Only the minimised bit is cleared, so a window that was also maximised comes back maximised.
  if (form.isMinimized()) form.setWindowState(form.windowState() & ~Qt::WindowMinimized);
}

// Ends a local event loop when its window is hidden or destroyed.
class HiddenWatcher : public QObject {
 public:
  HiddenWatcher(QWidget& form, QEventLoop& loop) : loop_(loop) { form.installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide || event->type() == QEvent::Destroy) loop_.quit();
    // The event is only observed: the base class returns false and the form still handles it.
    return QObject::eventFilter(watched, event);
  }

 private:
  QEventLoop& loop_;
};

int ShowModally(QWidget& form) {
  // A dialog brings its own modal loop and result; the rest of the function imitates that for
  // plain windows.
  if (auto* dialog = qobject_cast<QDialog*>(&form)) return dialog->exec();
  const Qt::WindowModality previous = form.windowModality();
  const bool wasVisible = form.isVisible();
  if (wasVisible) form.hide();  // modality takes effect when the window is shown
  form.setWindowModality(Qt::ApplicationModal);
  // The form may be deleted while the loop runs. The guard then turns null and the modality is not
  // written to a dead widget.
  QPointer<QWidget> guard(&form);
  QEventLoop loop;
  // Declared after the loop, so it is destroyed first and its reference to the loop stays valid.
  HiddenWatcher watcher(form, loop);
  form.show();
  loop.exec(QEventLoop::DialogExec);
  if (guard) guard->setWindowModality(previous);
  return 0;
}

}  // namespace

std::vector<FormBounds> ScreenRects() {
  std::vector<FormBounds> rects;
  QScreen* primary = QGuiApplication::primaryScreen();
  auto add = [&rects](const QScreen* screen) {
    const QRect r = screen->geometry();
    rects.push_back(FormBounds{r.x(), r.y(), r.width(), r.height()});
  };
  // The primary screen is added here and skipped in the loop below, so it appears once and in
  // front. Without a primary screen the pointer is null and nothing is added here.
  if (primary != nullptr) add(primary);
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen != primary) add(screen);
  }
  return rects;
}

FormBounds FormBoundsOf(const QWidget& form) {
  return FormBounds{form.x(), form.y(), form.width(), form.height()};
}

void SetFormBounds(QWidget& form, const FormBounds& bounds) {
  form.move(bounds.left, bounds.top);
  if (bounds.width != form.width() || bounds.height != form.height()) {
    form.resize(bounds.width, bounds.height);
  }
}

bool IsResizableForm(const QWidget& form) {
  const Qt::WindowFlags flags = form.windowFlags();
  if (flags.testFlag(Qt::FramelessWindowHint) || flags.testFlag(Qt::MSWindowsFixedSizeDialogHint)) {
    return false;
  }
  // setFixedSize(400, 300) sets both limits to 400 x 300, which makes a window not resizable. A
  // difference in one direction is enough to count as resizable.
  return form.minimumSize() != form.maximumSize();
}

void ApplyFormPlacement(QWidget& form, int left, int top, int width, int height,
                        const std::vector<FormBounds>& screens) {
  try {
    const SavedFormPlacement saved{left, top, width, height};
    // The inner call takes bounds rather than a widget, so it resolves to the placement rules'
    // function and does not recurse.
    SetFormBounds(form, ApplyFormPlacement(FormBoundsOf(form), IsResizableForm(form), saved, screens));
  } catch (...) {
    // A window that cannot be placed stays where it is.
  }
}

QList<QWidget*> PlacedForms() {
  QList<QWidget*> forms;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isWindow() && widget->objectName().startsWith(QLatin1String("fm"))) {
      forms << widget;
    }
  }
  // topLevelWidgets() promises no order, so one is set here: fmPlugins, fmProgress, fmMain becomes
  // fmMain, fmPlugins, fmProgress.
  std::sort(forms.begin(), forms.end(), [](const QWidget* a, const QWidget* b) {
    const bool aMain = a->objectName() == QLatin1String("fmMain");
    const bool bMain = b->objectName() == QLatin1String("fmMain");
    if (aMain != bMain) return aMain;
    return a->objectName() < b->objectName();
  });
  return forms;
}

// Restoring never stops the program: a window that cannot be placed stays as it is.
void RestoreFormPlacement(const std::string& settingsFile, QWidget& form,
                          const std::vector<FormBounds>& screens) {
  try {
    // One form goes in, so front() is the bounds of that form.
    SetFormBounds(form, RestoreFormPlacements(settingsFile, {PlacedFormOf(form)}, screens).front());
  } catch (...) {
  }
}

void RestoreAllFormsPlacement(const std::string& settingsFile,
                              const std::vector<FormBounds>& screens) {
  try {
    const QList<QWidget*> forms = PlacedForms();
    std::vector<PlacedForm> placed;
    for (const QWidget* form : forms) placed.push_back(PlacedFormOf(*form));
    const std::vector<FormBounds> bounds = RestoreFormPlacements(settingsFile, placed, screens);
    // Results are matched to windows by index, so `placed` must keep the order of `forms`. The
    // bounds are all computed before the first window moves.
    for (qsizetype i = 0; i < forms.size(); ++i) {
      SetFormBounds(*forms[i], bounds[static_cast<std::size_t>(i)]);
    }
  } catch (...) {
  }
}

void SaveFormPlacement(const std::string& settingsFile, QWidget& form) {
  SaveFormPlacements(settingsFile, {PlacedFormOf(form)});
}

void SaveAllFormsPlacement(const std::string& settingsFile) {
  std::vector<PlacedForm> placed;
  for (const QWidget* form : PlacedForms()) placed.push_back(PlacedFormOf(*form));
  SaveFormPlacements(settingsFile, placed);
}

int ShowForm(QWidget& form, bool modal) {
  try {
    ClearMinimised(form);
    if (modal) return ShowModally(form);
    form.show();
    return 0;
  } catch (...) {
    return 0;
  }
}

// The form's close event can still refuse; that answer is dropped here.
void CloseForm(QWidget& form) {
  try {
    form.close();
  } catch (...) {
  }
}

void BringFormToFront(QWidget& form) {
  // The minimised state goes first, since raising a minimised window would not bring it back on
  // the screen.
  ClearMinimised(form);
  form.show();
  form.raise();
  form.activateWindow();
}

}  // namespace velnoris
