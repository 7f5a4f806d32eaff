/*
 * Builds and serves the group box in which a display asks for a final: two editable number boxes
 * and a default button. Build has to run first, since it creates the widgets the other two methods
 * dereference. The button gets no connection here; the owning window connects its click and calls
 * Generate, which hands on both texts unconverted.
 */
#include "displays/finals_frame.h"

#include "core/lists.h"
#include "displays/final_generation.h"
#include "platform/controls.h"
#include "platform/twips.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Leaving a box clears its selection; the text stays.
class DeselectOnLeave : public QObject {
public:
    using QObject::QObject;
    // Returns false for each event, so the box still handles the focus change itself.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut) {
            if (auto* edit = qobject_cast<QLineEdit*>(watched))
                edit->deselect();
        }
        return false;
    }
};

QComboBox* NumberBox(QGroupBox* frame, const char* name, const QString& tip, int left, int top)
{
    auto* box = new QComboBox(frame);
    box->setObjectName(name);
    // Has to precede lineEdit() below, which is null while a combo box is not editable.
    box->setEditable(true);
    box->setToolTip(tip);
    PlaceTwips(box, left, top, 700, 330);
    // The box is the filter's parent, so Qt deletes both together.
    box->lineEdit()->installEventFilter(new DeselectOnLeave(box));
    return box;
}

}  // namespace

void FinalsSetup::Build(QWidget* window, const QString& heatsLabel, int left, int top, int width, int height)
{
    frame = new QGroupBox(QStringLiteral("Finals Setup"), window);
    frame->setObjectName("FinalsSetup");
    QFont f = window->font();
    SetFontPoints(f, 9.75);
    frame->setFont(f);
    PlaceTwips(frame, left, top, width, height);
    // At a width of 2700 the label runs from 90 to 1910, just short of the box at 1920.
    MakeNamedLabel(frame, "Label_hts", heatsLabel, 90, 300, width - 880, 285);
    ht_box = NumberBox(frame, "ht_box", QStringLiteral("Specify number of Heats for the final"), width - 780, 280);
    MakeNamedLabel(frame, "Label_of", QStringLiteral("Offset"), 90, 700, width - 880, 285);
    OF_box = NumberBox(frame, "OF_box", QStringLiteral("Specify  Offset from Best"), width - 780, 660);
    // Below the offset box, clear of its foot.
    Seq_Box = MakeCommandButton(frame, "Seq_Box", QStringLiteral("&Generate"),
                                QStringLiteral("Generate Final  Sequence"), (width - 1095) / 2,
                                height - 465, 1095, 375);
    Seq_Box->setDefault(true);
}

void FinalsSetup::FillBoxes()
{
    FillNumberList(*ht_box, 20);
    FillNumberList(*OF_box, 10);
}

void FinalsSetup::Generate(QWidget* parent) const
{
    ShowGenerateMenu(automaticCaption, manualCaption, ht_box->currentText(), OF_box->currentText(),
                     kPointsFinals, parent);
}
