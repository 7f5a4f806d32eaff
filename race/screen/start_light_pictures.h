// The start-light pictures: a gantry of five lamps with 0 to 5 of them lit red.
#pragma once

#include <QPixmap>

QPixmap StartLightPicture(int litLamps);
