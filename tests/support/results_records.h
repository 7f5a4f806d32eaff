// Results-file records for tests and benchmarks, written line by line as the race
// window stores them: keyed lines "KEY value" with CRLF, whole numbers in the keyed
// number form (" 3 "), times with three decimals.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

struct ResultsLane {
    QString driver;
    QString car;
    std::optional<int> place;        // POS
    QString laps = QStringLiteral("10");
    std::optional<int> leadLaps;     // LLAP
    QString reaction;                // RT; empty: no line
    QString average = QStringLiteral("5.000");
    QString best = QStringLiteral("4.500");
};

struct ResultsSession {
    QString stamp;                   // REC
    bool size1 = false;              // SIZE 1
    std::optional<int> heat;         // HT
    std::optional<int> heats;        // HQ
    std::optional<int> cap;          // CAP
    QString type = QStringLiteral("RACE");  // empty: no TYPE line
    QString cls = QStringLiteral("GT");     // empty: no CLAS line
    std::optional<int> trackLength = 303;   // TL
    std::optional<int> raceLength;   // RL
    QString raceKind;                // "MIN", "LPS" or empty
    std::optional<int> maxLeadLaps;  // MAXL
    QString fastest;                 // FT; empty: no line
    QString bestReaction;            // XT; empty: no line
    std::vector<ResultsLane> lanes;
};

// The record's lines, each ended by CRLF.
QByteArray ResultsRecordBytes(const ResultsSession& session);
// Every record one after the other.
QByteArray ResultsFileBytes(const std::vector<ResultsSession>& sessions);
