// The records viewer's printouts: the print menu of "&Print" and the landscape page of
// the record shown ("Complete Record").
#pragma once

#include "viewer/view_display.h"
#include "viewer/view_record.h"

class PrintSurface;
class QWidget;
class disp_view;

// Pops up "Print_Menu" at the mouse and runs the chosen printout.
void PrintViewerMenu(disp_view* window);

// Draws the record page on a surface already begun in landscape.
void PrintViewRecord(PrintSurface& surface, const ViewRecord& record, const ViewDisplay& shown);

// Sets the surface's font: "Times New Roman" at points, bold and italic as given. The
// viewer's printouts all print in it.
void SetViewerPrintFont(PrintSurface& surface, double points, bool bold, bool italic = false);

// The heat text of the printout ("Final", " 4 out of 12", ...); empty when the record
// has no heat line.
QString PrintHeatText(const ViewRecord& record);
