// The room a name takes on the screen, for windows that size a name column or box
// before any name is in it, and the room a window has to grow into.
#pragma once

class QFont;
class QWidget;

// The pixels that the widest name a name box can hold takes in the font: ten
// characters, a capital and nine small letters (names of four characters and more
// keep only their first letter a capital), each the font's widest of its kind. Sized
// by it, a column or box holds any name typed.
int WidestNamePixels(const QFont& font);

// The twips a grid column needs to show that name whole: the name with the grid's
// two pixels of padding either side and its line.
int WidestNameColumnTwips(const QFont& font);

// The widest the inside of a window can be with its frame on the screen.
int ScreenRoomWidth(const QWidget* window);
