// The track length conversions: the track length (thousandths of a mile at model
// scale) worked out from metres, feet, centimetre track pieces or HO inch pieces.
// Each window reads SetupTrackLength and SetupScaleFactor and, on an accepted "&OK",
// leaves its result in SetupTrackLength; "&Cancel" changes nothing.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

class QLineEdit;
class QPushButton;

// ---- The computations (no rounding) ----
double MetresShown(int trackLength, int scale);  // the metric window's opening value
double FeetShown(int trackLength, int scale);    // the imperial window's opening value
double TrackLengthFromMetres(double metres, int scale);
double TrackLengthFromFeet(double feet, int scale);
double TrackLengthFromCentimetres(double totalCm, int scale);
double TrackLengthFromInches(double totalInches, int scale);

// The centimetre and inch pieces, in the order of their count boxes.
inline constexpr std::array<double, 12> kCentimetrePieces = {43.7, 34.9, 17.5, 8.7,  7.8,   35.4,
                                                             29,   23,   21.4, 17.6, 11.45, 10.75};
inline constexpr std::array<double, 10> kInchPieces = {15, 9, 6, 3, 24, 18, 9, 6, 4.5, 3};

// Takes a result into SetupTrackLength, rounded half to even. A result outside 16 bits
// (below 1 or above 32767) gives "Track Length out of Range (1 to 32767)"; false then.
bool AcceptTrackLength(double result, QWidget* parent);

class M_Conversion : public QDialog {
    Q_OBJECT
public:
    explicit M_Conversion(QWidget* parent = nullptr);
    QLineEdit* TrackL = nullptr;
    QPushButton* Exitbox = nullptr;  // "&OK"
    QPushButton* Cancelbox = nullptr;
    void Exitbox_Click();
    void Cancelbox_Click();
};

class I_conversion : public QDialog {
    Q_OBJECT
public:
    explicit I_conversion(QWidget* parent = nullptr);
    QLineEdit* TrackL = nullptr;
    QPushButton* Exitbox = nullptr;
    QPushButton* Cancelbox = nullptr;
    void Exitbox_Click();
    void Cancelbox_Click();
};

// The two piece windows share their layout: count boxes in two frames and the
// "Other" rows.
class PiecesWindow : public QDialog {
    Q_OBJECT
public:
    QList<QLineEdit*> counts;  // in the order of the piece table
    QLineEdit* piece1 = nullptr;
    QLineEdit* qty1 = nullptr;
    QLineEdit* piece2 = nullptr;
    QLineEdit* qty2 = nullptr;
    QPushButton* Exitbox = nullptr;  // "&OK"
    QPushButton* Cancelbox = nullptr;

    // The count box of a piece by its name ("full_l").
    QLineEdit* Count(const char* name) const;

protected:
    struct Piece {
        const char* name;
        QString label;
        bool corner;
    };
    PiecesWindow(QWidget* parent, const char* name, const QString& caption, int width,
                 const QList<Piece>& pieces, const QString& lengthLabel, const QString& lengthTip,
                 int helpContext);
    // The pieces' total length; nullopt after the message naming a box that holds no
    // count or length.
    std::optional<double> Total(const double* lengths);

private:
    QList<QString> countLabels;  // the count boxes' labels, as their messages name them
    QString lengthLabel_;
};

class P_conversion : public PiecesWindow {
    Q_OBJECT
public:
    explicit P_conversion(QWidget* parent = nullptr);
    QPushButton* HObox = nullptr;  // "&HO Pieces"
    void Exitbox_Click();
    void Cancelbox_Click();
    void HObox_Click();
};

class HO_conversion : public PiecesWindow {
    Q_OBJECT
public:
    explicit HO_conversion(QWidget* parent = nullptr);
    void Exitbox_Click();
    void Cancelbox_Click();
};
