// What the automatic sequence editor does without its widgets: the layout chosen by
// screen size and the grid map, the slot check and tidy, the list commands, the mix,
// the merges, the handicap transfer and the accept. The window (seqenhanced.*) reads
// its controls, calls these and shows what they leave in the sequence model.
#pragma once

#include "core/shared.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

class ItemReader;

inline constexpr int kEditorLanes = 8;
inline constexpr int kEditorMarshals = 44;
inline constexpr int kSlotCheckEntries = 100;  // a slot's name is found among 0 to 99
inline constexpr const char* kEmptySlot = "Empty";

// ---- Layout ----
enum class EditorLayoutKind { Normal, Large1024, Large1152, Large1280 };

struct EditorLayout {
    EditorLayoutKind kind = EditorLayoutKind::Normal;
    int16_t EntrantCapacity = 55;
    int16_t GroupRows = 28;
    int16_t SecondGroupFirstNumber = 29;
    int16_t SecondGroupOffset = 27;
    bool Large() const { return kind != EditorLayoutKind::Normal; }
    int GridRows() const { return GroupRows + 1; }
    int GridCols() const { return Large() ? 9 : 6; }
};

// The large layouts need a screen taller than 11500 twips and ScreenAtLeast1024; the
// 1152 and 1280 ones a screen taller than 13400 twips and their width flag.
EditorLayout ChooseEditorLayout(QSize screenTwips);

// The entrant a cell of the entrant grid edits: -1 for the heading row, the number
// columns and cells beyond the layout.
struct CellEntry {
    int entry = -1;
    bool car = false;
};
CellEntry EntryForCell(const EditorLayout& layout, int row, int col);

// The first position number a number grid shows: 1, SecondGroupFirstNumber, 67.
int FirstPositionNumber(const EditorLayout& layout, int group);

// ---- Entrants ----
// A name as the grid stores it: ProperName without quotes, commas and line breaks;
// " " for an erased name.
QString EntrantText(const QString& typed);
// "&Fill": every leading driver gets car/team entry 0 (ProperName). Messages "No Car
// Name Found" and "No Driver's Found" (title "Sort Error"). True when filled.
bool FillCarNames();
// "&New": entries 0 to 104 of both entrant tables empty.
void ClearEntrants();

// ---- Slots ----
// Reads the slot lists' items in view into LaneStartSlots 0 to 7 and MarshalStartSlots
// 0 to 43 (each a name among entries 0 to 99, the last equal one, or "Empty"). The
// first name not found sounds the alert and shows its message (title "Name Error
// Detected"); false then.
bool PreStoreCheck(const QStringList& laneTexts, const QStringList& marshalTexts);
// The sequence check of the editor's commands: PreStoreCheck, then
// ValidateSequenceDefinition with the class, scheme and holdoff texts. True when both
// passed.
bool CheckSequence(const QStringList& laneTexts, const QStringList& marshalTexts,
                   const QString& classText, int scheme, const QString& holdoffText);
// "&Tidy Up" on the slots already read: lane and marshal gaps closed, repeated
// entrants and marshals who also start on a lane removed. True when anything changed.
bool TidySlots();

// ---- Mix ----
// The random generator of the mix, seeded once from the clock; tests seed it.
void SeedMixGenerator(uint32_t seed);
// A random order of 0 to n-1: each place draws a position, a repeated draw falls back
// to the lowest position not yet used.
std::vector<int> RandomOrder(int n);
// after[i] = before[i + s], wrapping once.
std::vector<int> RotatePositions(const std::vector<int>& before, int s);
// Deals the checked first heat (lanes then marshals) anew: mode 0 random, else the
// rotation by shift places. Fewer than four positions: "Sequence to Short" / "Error
// Detected" and false.
bool MixPositions(int mode, int shift, const QString& classText);

// ---- Merges ----
inline constexpr int kMergeEntries = 101;
struct MergeList {
    std::array<QString, kMergeEntries> drivers;
    std::array<QString, kMergeEntries> cars;
    int count = 0;      // names in entries 0 to count - 1
    int discarded = 0;  // names read beyond the list's 101
};
// The DRV/CAR pairs of a sequence file with a driver name; each name is taken after
// its item's own number and one blank.
void ReadMergeNames(ItemReader& file, MergeList& merge);
// Names already among entries 0 to capacity, empty names and "No_Driver" out, the
// rest closed up.
void FilterMergeNames(MergeList& merge, int capacity);
// The first entry 0 to capacity without a driver, else capacity.
int FirstFreeEntry(int capacity);
// Copies the merge list into entries firstFree to capacity - 1; returns the names
// left over (those beyond the list included).
int CopyMergeNames(const MergeList& merge, int firstFree, int capacity);

enum class ImportResult { Read, Missing, Overflow, NoneFound };
// The names import file read after the names in the list (from the first blank of
// entries 0 to 47): a name equal (ignoring case) to one before it is skipped; entry
// 48 filled ends with "Overflow Detected". Messages as the file merge gives them.
ImportResult ReadImportNames(const QString& path);

// ---- Handicaps and accept ----
// Hands the used (first-heat order) or all (entries 0 to 98) drivers to the driver
// handicap editor's list and sets CurrentClassName from the class box.
void TransferDriversToHandicapList(bool usedOnly, const QString& classText);

struct AcceptOptions {
    bool useDriverHandicaps = false;
    bool useLaneHandicaps = false;
    int scheme = 1;
    QString holdoffText;
};
// "&Accept" after a passed CheckSequence: driver handicaps looked up, the sequence
// built and written to "seqback.txt", and only then handed to the race window
// (SequencePending, class, lanes, session type, lane drivers, cars and handicaps,
// heat 1, the handicap switches) and its heats generated. A failed lookup or write
// stops with nothing handed over (the write: "Unable to Create File"). True when
// accepted.
bool AcceptSequence(const AcceptOptions& options);
