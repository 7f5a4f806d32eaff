// Certificates: one landscape page with the certificate picture behind it and, centred
// over its lower half, "This certifies that", a name, an achievement, the date line and
// the race class, with the maker's web address at the foot. Every certificate of the
// program prints through PrintCertificate.
#pragma once

#include <QImage>
#include <QString>

class PrintSurface;
class QWidget;

// The certificate picture, 529 x 351 in one bit per pixel: "pictcert.png" in the
// program folder; a null picture when it is missing (the page then prints bare).
QImage Pictcert();

// Prints one certificate as its own print job. The name, the achievement and the class
// are trimmed in the caller's variables; the class line is printed only when the
// class is not empty. A printer that cannot start or finish gets "Printer Not
// Available"; true when printed.
bool PrintCertificate(QString& CertificateName, QString& CertificateAchievement,
                      QString& CertificateClass, const QString& CertificateDate,
                      QWidget* parent = nullptr);

// The certificate page on a begun surface (the job's orientation landscape).
void DrawCertificate(PrintSurface& p, QString& name, QString& achievement, QString& cls,
                     const QString& date);

// The X at which a line of n characters starts: 8250 - 60 x n, every character
// reckoned 120 twips wide around the picture's middle; a line too long for that starts
// at 0.
int CentredLineX(int characters);

// Trims text in place and prints it centred at y.
void PrintCentredLine(PrintSurface& p, QString& text, int y);
