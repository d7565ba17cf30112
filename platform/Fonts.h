#pragma once

// Makes the classic Windows dialog face known to Qt where a copy of it is installed outside
// fontconfig's folders (Wine's fonts), so that forms laid out for it keep their metrics.
void RegisterSystemFonts();
