#include "race/race.h"

Race::Race(QWidget* parent) : QDialog(parent) {}

Race::~Race() = default;
