// The arithmetic of the main window that needs no widget: its caption by date
// order, the screen-width flags, and the places of its controls fitted to a screen.
#pragma once

#include "core/shared.h"

#include <QRect>
#include <QSize>
#include <QString>

// "Race Management Software Version 3.0d (USB/PCI) " and the release date in the
// regional date order (month first when dateOrder is 1).
QString MainCaption(int dateOrder);

struct ScreenFlags {
    Flag FullScreenLayout = kFalse;
    Flag ScreenAtLeast1024 = kFalse;
    Flag ScreenAtLeast1152 = kFalse;
    Flag ScreenAtLeast1280 = kFalse;
    Flag ScreenAtLeast1440 = kFalse;
};

// The flags for a screen of the given size in twips. A screen below 800 x 600
// pixels is refused (FullScreenLayout false, no width flag).
ScreenFlags ScreenFlagsFor(QSize screenTwips);
// Stores the flags in the shared variables.
void ApplyScreenFlags(const ScreenFlags& flags);

// The places (left, top, width, height in twips) that fitting moves; frames and
// controls inside them keep their places relative to their frame.
struct MainPlaces {
    QRect window;
    QRect Label11, Image1, helpbox, Frame1, Frame2, online, Exitbox, Label8, Label13;
};

// The design places (window 11880 x 8595 twips).
MainPlaces MainDesignPlaces();

// Fits the places to a screen (twips): a refused screen keeps the design size and
// centres the window; otherwise the window fills the screen from its top left
// corner, the title, picture and maker's lines are centred, the frames centred as
// one block, and the controls move down and right with the extra room.
MainPlaces FitMainToScreen(const MainPlaces& design, QSize screenTwips);
