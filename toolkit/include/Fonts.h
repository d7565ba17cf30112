#pragma once

class QFont;
class QString;

// Makes the classic dialog face that window descriptions name, "MS Sans Serif", known to Qt
// from the tool's own resources, so that forms laid out for it keep their metrics on any
// desktop, whatever fonts it has.
void RegisterCarriedClassicFace();

// The classic face is bitmap strikes made for a display scale of 1 and three character
// heights (11, 13 and 16 pixels); Qt draws them unscaled, tiny, at any other scale, and
// stands the nearest strike in for other heights. Where the system has its own twin of the
// face (Windows), that is drawn instead, and the strikes never fit.
bool ClassicFaceFits(double devicePixelRatio, int pixelHeight);

// The scalable face that stands for the classic one at other display scales, chosen by
// measurement so that every caption of the window keeps inside its box (see Fonts.cpp), or
// the system's own twin of the classic face where it has one (Windows). Made known to Qt at
// the first call.
QString ScalableFace();

// The height of a line of text in font as window descriptions are measured: the face's
// Windows ascent and descent at the font's size, each rounded to whole pixels, and never less
// than the line that Qt measures. Qt takes a face's typographic metrics where the face asks
// for them, and Tahoma's are one em, a fifth less than what layouts were made with.
int MeasuredTextHeight(const QFont &font);
