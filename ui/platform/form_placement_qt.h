#pragma once
// Window placement for Qt windows, on top of the placement rules of files/form_placement.h, and
// the two small window operations of the program: show a window (restored first when minimised)
// and close one, without letting an error escape.
//
// A window's bounds here are the position of its frame (what QWidget::move takes) and the size
// of its inside (what QWidget::resize takes). The frame is drawn by the window manager and known
// only once the window is on the screen; saving the frame's size and applying it as the inside
// would make a window grow by its frame at every start.
#include <QList>
#include <QWidget>
#include <string>
#include <vector>

#include "files/form_placement.h"

namespace velnoris {

// The screens' rectangles, the primary screen first.
std::vector<FormBounds> ScreenRects();
FormBounds FormBoundsOf(const QWidget& form);
void SetFormBounds(QWidget& form, const FormBounds& bounds);
// A window the user can resize: a frame, and a minimum size different from its maximum.
bool IsResizableForm(const QWidget& form);

// Applies saved values (-1: leave as designed) with the screen rules. Errors are swallowed.
void ApplyFormPlacement(QWidget& form, int left, int top, int width, int height,
                        const std::vector<FormBounds>& screens = ScreenRects());

// The placed windows: the top-level widgets whose name starts with "fm", "fmMain" first and the
// others by name.
QList<QWidget*> PlacedForms();

// Under the window's name (QObject::objectName). Without the settings file restoring does
// nothing; saving throws Error("Impossible d'écrire dans <path>") when the file cannot be
// written.
void RestoreFormPlacement(const std::string& settingsFile, QWidget& form,
                          const std::vector<FormBounds>& screens = ScreenRects());
void RestoreAllFormsPlacement(const std::string& settingsFile,
                              const std::vector<FormBounds>& screens = ScreenRects());
void SaveFormPlacement(const std::string& settingsFile, QWidget& form);
void SaveAllFormsPlacement(const std::string& settingsFile);

// Restores a minimised window, then shows it: modally (a dialog's result; 0 for another window,
// which is shown application-modal until it is hidden) or without waiting (0). 0 on an error.
int ShowForm(QWidget& form, bool modal);
void CloseForm(QWidget& form);
// Restores a minimised window, shows it, brings it to the front and gives it the focus.
void BringFormToFront(QWidget& form);

}  // namespace velnoris
