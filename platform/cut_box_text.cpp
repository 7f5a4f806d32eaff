#include "platform/cut_box_text.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

namespace {

// The field's own blank either side of its text, in pixels.
constexpr int kFieldMargin = 2;

// Lays a label over the field's text that shows the text shortened with "…" where
// the field is too narrow for it and the field has no focus.
class CutTextCover : public QObject {
public:
    explicit CutTextCover(QComboBox* combo)
        : QObject(combo), combo_(combo), ownTip_(combo->toolTip()), cover_(new QLabel(combo->lineEdit()))
    {
        cover_->setObjectName(QStringLiteral("cutText"));
        cover_->setAttribute(Qt::WA_TransparentForMouseEvents);
        cover_->setAutoFillBackground(true);
        cover_->setTextFormat(Qt::PlainText);
        cover_->hide();
        // The box passes its focus on to its field without the field's event filters
        // seeing it: both are watched.
        QLineEdit* field = combo->lineEdit();
        combo->installEventFilter(this);
        field->installEventFilter(this);
        connect(field, &QLineEdit::textChanged, this, &CutTextCover::Update);
        Update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Resize:
        case QEvent::FontChange:
        case QEvent::PaletteChange:
        case QEvent::EnabledChange:
        case QEvent::Show:
            Update();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Update()
    {
        QLineEdit* field = combo_->lineEdit();
        if (!field)
            return;
        const QString text = field->text();
        const QMargins margins = field->textMargins();
        const QRect room = field->contentsRect().adjusted(margins.left() + kFieldMargin, 0,
                                                           -(margins.right() + kFieldMargin), 0);
        const QFontMetrics metrics(field->font());
        const bool cut = metrics.horizontalAdvance(text) > room.width();
        combo_->setToolTip(!cut ? ownTip_ : ownTip_.isEmpty() ? text : ownTip_ + QLatin1Char('\n') + text);
        if (!cut || field->hasFocus()) {
            cover_->hide();
            return;
        }
        cover_->setFont(field->font());
        QPalette palette = cover_->palette();
        palette.setColor(QPalette::Window, field->palette().color(QPalette::Base));
        palette.setColor(QPalette::WindowText, field->palette().color(QPalette::Text));
        cover_->setPalette(palette);
        cover_->setEnabled(field->isEnabled());
        cover_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        cover_->setContentsMargins(room.left(), 0, field->width() - room.right() - 1, 0);
        cover_->setGeometry(field->rect());
        cover_->setText(metrics.elidedText(text, Qt::ElideRight, room.width()));
        cover_->show();
        cover_->raise();
    }

    QComboBox* combo_;
    QString ownTip_;
    QLabel* cover_;
};

}  // namespace

void ShowCutTextWithEllipsis(QComboBox* combo)
{
    if (combo && combo->lineEdit())
        new CutTextCover(combo);
}
