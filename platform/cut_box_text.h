// An editable combo box whose text is longer than its field can show: while the
// operator is not typing in it, the field shows the text's start with "…" at the
// end, and the box's tip under the pointer shows the whole text below the box's own
// tip. Typing in the field shows the text itself, as the field scrolls it.
#pragma once

class QComboBox;

// Keeps the box's text shown so from now on; the box's tip at this call is its own.
void ShowCutTextWithEllipsis(QComboBox* combo);
