#pragma once
// The data-file commands of the main window, through the platform's file choices and questions.
#include "common/platform_services.h"

namespace velnoris {

struct Core;

// Open: one data file replaces the chart, then the zoom is reset. Modified data are replaced
// only after the closing rules' question (Yes saves them first, Cancel keeps them).
void ActDataOpen(Core& core);
// Insert: every file chosen (several at once) is merged into the chart in the order given;
// the data then count as the new, modified file "nouveau.dat".
void ActDataInsert(Core& core);
// Save: to DataFileName when it names an existing file that is not a record written by this
// run, otherwise as Save As.
void ActDataSave(Core& core);
void ActDataSaveAs(Core& core);
// "Les données actuellement affichées ont été modifiées. Voulez-vous sauvegarder ... ?"
Answer AskSaveData(PlatformServices& platform);

inline constexpr const char* kDataFileFilter = "Fichiers de donn\xE9" "es (*.dat)|*.dat";
inline constexpr const char* kNewDataFileName = "nouveau.dat";

}  // namespace velnoris
