#pragma once

// Where Windows has no Microsoft Sans Serif (Wine has none), Qt is to draw text through
// FreeType, as on Linux: Windows' own font mapper takes no face of bitmap strikes alone, and
// the window is laid out for the carried MS Sans Serif's strikes. Call before Qt starts; a
// platform that the user's environment names (QT_QPA_PLATFORM) is left as it is.
void ChooseFontEngine();
