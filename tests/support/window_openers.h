// Every window a test can open on its own, by its title, for the tests that check
// all windows alike (captions, screen fit, access keys). Some openers set the shared
// state their window needs to show all its controls.
#pragma once

#include <QMetaType>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

using WindowOpener = std::function<std::unique_ptr<QWidget>()>;
Q_DECLARE_METATYPE(WindowOpener)

template <typename W>
WindowOpener Plain()
{
    return [] { return std::make_unique<W>(); };
}

// The online standings at the end of a sequence, with "&Generate Final" shown.
std::unique_ptr<QWidget> SortAtSequenceEnd();

// The race window on four lanes, with power control.
std::unique_ptr<QWidget> RaceOnFourLanes();

// The race window on eight lanes with power control after a single race whose Edit
// button offers its options menu: the race controls, "Optio&ns", Print and Exit shown.
std::unique_ptr<QWidget> RaceWithOptions();

// The same after a race of a sequence or a single race, the Edit button offering its
// options or editing only; the panel shown beside it is switched after its caption is set.
// The board has eight lanes, or `lanes`.
std::unique_ptr<QWidget> RaceWithEditButton(bool offersOptions, bool sequenceControls, int lanes = 8);

const std::vector<std::pair<const char*, WindowOpener>>& EveryWindow();
