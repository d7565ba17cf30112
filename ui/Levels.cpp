/*
 * Holds the check box links and fixed texts from which Apply builds its list.
 */
#include "Levels.h"

#include "Unit1.h"

// A row too few would still compile, leaving null pointers that Apply would follow.
const std::array<TLevel, 12> Levels = {{
    {&TForm1::CheckBox2, "Brazil", "\"BRAZIL\""},
    {&TForm1::CheckBox3, "Chilly International", "\"CHILLY INTERNATIONAL\""},
    {&TForm1::CheckBox4, "Vegas Runway", "\"VEGAS RUNWAY\""},
    {&TForm1::CheckBox5, "Woody Glen", "\"WOODY GLEN\""},
    {&TForm1::CheckBox6, "Death Valley", "\"DEATHVALLEY\""},
    {&TForm1::CheckBox7, "Italy", "\"ITALY\""},
    {&TForm1::CheckBox8, "Japan", "\"JAPAN\""},
    {&TForm1::CheckBox9, "Junk Yard", "\"JUNKYARD\""},
    {&TForm1::CheckBox10, "Loch Ness", "\"LOCH NESS\""},
    {&TForm1::CheckBox11, "Space Speedway", "\"SPACE SPEEDWAY\""},
    {&TForm1::CheckBox12, "Quarry", "\"QUARRY\""},
    {&TForm1::CheckBox13, "SteelWorks", "\"STEELWORKS\""},
}};

const char *const EmptyTag = "\"Empty\"";
// Same text as Space Speedway's tag, so ticking nothing and ticking only that level give the same
// list.
const char *const NoLevelTag = "\"SPACE SPEEDWAY\"";
