// Small heat plans for the tests of the sequence views and sheets, written straight
// into the sequence model, and the lane names they show.
#pragma once

// Lanes 1 to 8: Red, White, Blue, Yellow, Green, Orange, Purple, Black.
void SetTestLaneNames();

// `positions` entrants P1, P2, ... (cars T1, T2, ...), the first `lanes` positions of a
// heat its lanes; heat h (from 1) holds entrant p at position (p + (h - 1) x shift)
// modulo positions, so shift 0 repeats heat 1. Sets the counts the views read.
void PlanRotatingHeats(int lanes, int positions, int heats, int shift);
