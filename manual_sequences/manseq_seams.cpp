/*
 * Defines the ShowTeams flag, which starts out with driver names shown.
 */
#include "manual_sequences/manseq_seams.h"

Flag ShowTeams = kFalse;
