/*
 * Lays out a certificate page and prints it. PrintCertificate hands RunPrintJob a callback that
 * calls DrawCertificate, which places the picture first and then, over it, lines of text 600 twips
 * apart. The name, achievement and class travel by reference, so trimming at each stage reaches
 * the caller's variables.
 */
#include "displays/certificate.h"

#include "core/maker_texts.h"
#include "core/shared.h"
#include "platform/print_surface.h"

#include <algorithm>

namespace {

PrintFont TimesFont(double points)
{
    PrintFont f;
    f.name = QStringLiteral("Times New Roman");
    f.points = points;
    return f;
}

}  // namespace

QImage Pictcert()
{
    QImage picture;
    if (!picture.load(AppFolder + QStringLiteral("pictcert.png")))
        return QImage();
    return picture;
}

int CentredLineX(int characters)
{
    // A line of 20 characters starts at 7050; from 138 characters on, the start is held at 0.
    return std::max(0, 8250 - 60 * characters);
}

void PrintCentredLine(PrintSurface& p, QString& text, int y)
{
    // Trimming comes before measuring, since outer blanks would count as characters and could put
    // the text off centre.
    text = text.trimmed();
    p.Text(CentredLineX(int(text.size())), y, text);
}

void DrawCertificate(PrintSurface& p, QString& name, QString& achievement, QString& cls,
                     const QString& date)
{
    QString dateLine = QStringLiteral("on ") + date;
    p.SetPen(4, PenStyle::Solid);
    p.SetMonochrome(true);
    p.SetColour(Qt::black);
    p.SetFont(TimesFont(16));
    const QImage picture = Pictcert();
    if (!picture.isNull())
        p.Picture(picture, 2300, 1700, 11902, 7942);
    // The letters must not blank the picture behind them.
    p.SetTransparent(true);
    // PrintCentredLine trims its argument in place, so even fixed text needs a modifiable
    // variable.
    QString opening = QStringLiteral("This certifies that");
    PrintCentredLine(p, opening, 5900);
    PrintCentredLine(p, name, 6500);
    PrintCentredLine(p, achievement, 7100);
    PrintCentredLine(p, dateLine, 7700);
    // Trimmed before the test, so that a class of blanks alone prints no class line.
    cls = cls.trimmed();
    if (!cls.isEmpty()) {
        QString classLine = QStringLiteral("Race Class = ") + cls;
        PrintCentredLine(p, classLine, 8300);
    }
    p.SetFont(TimesFont(10));
    p.Text(7200, 9500, QString::fromUtf8(kMakerWebAddress));
}

bool PrintCertificate(QString& CertificateName, QString& CertificateAchievement,
                      QString& CertificateClass, const QString& CertificateDate, QWidget* parent)
{
    // The caller's texts come back trimmed, also when the printer fails.
    CertificateName = CertificateName.trimmed();
    CertificateAchievement = CertificateAchievement.trimmed();
    CertificateClass = CertificateClass.trimmed();
    return RunPrintJob(
        QStringLiteral("Certificate"), PageOrientation::Landscape,
        [&](PrintSurface& p) {
            DrawCertificate(p, CertificateName, CertificateAchievement, CertificateClass,
                            CertificateDate);
        },
        parent);
}
