#pragma once

class QString;

// Makes the classic dialog face that window descriptions name, "MS Sans Serif", known to Qt
// from the tool's own resources, so that forms laid out for it keep their metrics on any
// desktop, whatever fonts it has.
void RegisterSystemFonts();

// The classic face is bitmap strikes made for a display scale of 1; Qt draws them unscaled,
// tiny, at any other scale.
bool ClassicFaceFits(double devicePixelRatio);

// The scalable face that stands for the classic one at other display scales, chosen by
// measurement so that every caption of the window keeps inside its box (see Fonts.cpp).
// Made known to Qt at the first call.
QString ScalableFace();
