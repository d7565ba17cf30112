#pragma once

class TForm1;

// Writes the list of the ticked levels to loadsave.dat in the application's pinned folder (the
// running executable's, wherever it is by now), shows the completion message as a box of form
// and makes the end request. The list is built in form.Memo1: the ticked levels' tags in
// catalogue order, filled up to eight lines. A failed save throws (EFCreateError,
// EWriteError) before anything is shown, and the old file stays as it was.
void Apply(TForm1 &form);
