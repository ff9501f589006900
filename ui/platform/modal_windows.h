#pragma once
// Closing whatever modal window is up (message boxes, dialogs, menus), innermost first, so that
// the loops waiting in them return: a stop from outside must not wait for a click.
namespace velnoris {

// Rejects every open modal dialog and closes every open pop-up. Each one's own loop ends once
// control comes back to it.
void CloseModalWindows();

}  // namespace velnoris
