#pragma once

class FolderPin;

// Runs the tool in an existing QApplication: titles the application, creates the main window
// from its description, runs the event loop until the end request, destroys the window.
// exeFolder is the executable's pinned folder, beside which the level list is saved. Returns
// the process's exit code: 0 after a normal end, 1 when start-up failed (the error has then
// been shown).
int RunProgram(FolderPin exeFolder);
