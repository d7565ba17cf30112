#pragma once

#include <array>

class TCheckBox;
class TForm1;

// One level of the game: its check box on the main window, the caption shown there, and the
// tag written for it. Tags are fixed, never derived from captions.
struct TLevel
{
    TCheckBox *TForm1::*Box;
    const char *Caption;
    const char *Tag;
};

// The twelve levels in catalogue order, the order in which ticked levels are written.
extern const std::array<TLevel, 12> Levels;

// The filler tag, and the tag that heads the list when no level is ticked.
extern const char *const EmptyTag;
extern const char *const NoLevelTag;

// The list always has at least this many lines.
constexpr int LevelListLength = 8;
