// The export dialog "Export to Excel" that every result display shows before it writes
// its comma-separated file: the caller proposes ExportFileName; OK hands back the
// path as typed (ExportCancelled 0), Cancel or the title bar's close box gives
// ExportCancelled -1 and the caller writes nothing. Tests answer it with a responder.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class Export : public QDialog {
    Q_OBJECT
public:
    explicit Export(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* exp_name = nullptr;
    QPushButton* cancelbox = nullptr;
    QPushButton* OKbox = nullptr;
    QPushButton* browse1 = nullptr;

    void OKbox_Click();
    void cancelbox_Click();
    void browse1_Click();

protected:
    void reject() override;  // Escape and the close box: as Cancel

private:
    void selectexpFile();
};

// Shows Export modally (or asks the responder); sets ExportFileName and
// ExportCancelled as the dialog's buttons do.
void ShowExport(QWidget* parent = nullptr);

// A test's answer: OK with the path typed (empty: the proposal unchanged), Cancel, or
// the window closed by its title bar.
struct ExportReply {
    enum class Action { Ok, Cancel, Close };
    Action action = Action::Ok;
    QString path;
};
using ExportResponder = std::function<ExportReply(const QString& proposed)>;
// Replaces the dialog; an empty function restores it.
void SetExportResponder(ExportResponder responder);
