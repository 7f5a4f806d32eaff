// Shared list fillers (class names, numbers, dates, names without repeats), the
// class-name table, and the lanes' names and colours. They act on a control passed
// in or on the shared tables; none keeps state of its own.
#pragma once

#include "core/shared.h"

#include <QString>
#include <array>
#include <cstdint>

class QComboBox;
class QListWidget;
class OneRowList;

// The class-name table: 51 slots, of which the class lists use the first 46.
inline constexpr int kClassNameSlots = 51;
inline constexpr int kClassListSlots = 46;
extern std::array<QString, kClassNameSlots> ClassNames;

// Adds the non-empty class names (trimmed), then the trimmed current class when no
// name equals it and it is neither "Empty" nor empty; sets the box's text to the
// trimmed current class.
void FillClassList(QComboBox& combo);

// Adds an empty item, then "1" to n.
void FillNumberList(QComboBox& list, int16_t n);
void FillNumberList(QListWidget& list, int16_t n);
void FillNumberList(OneRowList& list, int16_t n);

// Sets the list's text colour to black and adds the text unless an item equal to it
// (case matters) is already there. A combo box keeps the text it shows.
void AddItemIfNew(QComboBox& list, const QString& text);
void AddItemIfNew(QListWidget& list, const QString& text);
void AddItemIfNew(OneRowList& list, const QString& text);

// Fills the day (1-31), month and year lists and scrolls them to the range start
// date (which = -1) or the range end date (which = 0). With month-first dates the
// day and month lists swap places on their window.
void FillDateLists(OneRowList& year, OneRowList& month, OneRowList& day, int16_t which);

// The date text of the three lists' items in view, "dd/mm/yyyy" or, month first,
// "mm/dd/yyyy". A day past the month's end is cut to its last day. Empty when a list
// holds no item.
QString DateFromLists(const OneRowList& year, const OneRowList& month, const OneRowList& day);

// Empties class slots 0 to 45.
void ClearClassNames();

// Reads the class entries of a class names file into the table: the k-th item that
// begins with "CLS" fills slot k with the text after "CLS", its digits and one blank;
// other items are passed over; reading stops at the table's last slot. False, with
// the table untouched, when the file cannot be opened.
bool ReadClassNames(const QString& path);

// Colour of a name when lane colours are on for the layout in view (big screen or
// normal), as red + 256 x green + 65536 x blue; 0 otherwise and for unknown names.
// mode 1: the name is shown on white, so "WHITE" gives light grey.
int32_t ColourFromName(const QString& name, int16_t mode);
// ColourFromName of lane index 0..7's name; other indexes give 0.
int32_t LaneColour(int lane, int16_t mode);
// The name of lane index 0..7; the empty text for any other index.
QString LaneName(int lane);
