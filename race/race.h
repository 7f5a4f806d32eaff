// The race window "Online Control": one dialog whose code is in three parts that share
// its state: race/engine (run loop and race rules), race/screen (layouts and drawing)
// and race/session (buttons, menus, timers and storing).
#pragma once

#include "race/race_state.h"

#include <QDialog>

class Race : public QDialog {
    Q_OBJECT

public:
    explicit Race(QWidget* parent = nullptr);
    ~Race() override;

    // The window's variables, shared by the three parts (public: tests reach them).
    RaceState st;

    // ======================================================================
    // Controls (laid out by race/screen)
    // ======================================================================

    // ======================================================================
    // Race engine (race/engine): run loop, lap recognition, race rules
    // ======================================================================

    // ======================================================================
    // Race screen (race/screen): layouts, lane fields, information panel
    // ======================================================================

    // ======================================================================
    // Race session (race/session): buttons, menus, timers, storing
    // ======================================================================
};
