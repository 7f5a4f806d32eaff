#include "race/race.h"

Race::Race(QWidget* parent) : QDialog(parent)
{
    CreateControls();
}

Race::~Race() = default;
