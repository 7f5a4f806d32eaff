/*
 * Creates buttons and labels as children of the given parent, which deletes them with itself; with
 * a null parent the caller owns what is returned.
 */
#include "platform/controls.h"

#include "platform/twips.h"

#include <QLabel>
#include <QPushButton>

QPushButton* MakeCommandButton(QWidget* parent, const char* name, const QString& caption,
                               const QString& tip, int left, int top, int width, int height)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    // Qt turns this on by itself for a push button inside a QDialog.
    b->setAutoDefault(false);
    PlaceTwips(b, left, top, width, height);
    return b;
}

QLabel* MakeNamedLabel(QWidget* parent, const char* name, const QString& text, int left,
                       int top, int width, int height)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    PlaceTwips(label, left, top, width, height);
    return label;
}
