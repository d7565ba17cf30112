#pragma once

class QString;

// The system's own twin of the classic dialog face, drawn in its place at every scale, or
// empty where the carried faces stand in (Linux; Wine, which has no such face).
QString SystemClassicTwin();
