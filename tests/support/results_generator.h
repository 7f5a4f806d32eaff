// A deterministic results file for benchmarks and large tests: sequences of 4 to 12
// heats (one of 60 heats, stored with SIZE 1), their finals, single races, timed and
// free practice, handicaps, races by time and by laps, reaction times, fractional
// laps, 4 to 8 lanes, about 1,500 drivers written in varying case, 120 teams and 9
// classes, dates day first. The same options give the same bytes on every run: the
// generator has its own fixed-seed number source and no library distributions.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <cstdint>

struct ResultsGeneratorOptions {
    int sessions = 20000;
    uint64_t seed = 0x4B455354u;
    // Given, the drivers' and the cars' names are taken from these in turn (as they
    // are, in the case written) and every session runs on namedLanes lanes; the same
    // random draws are made, so the rest of the file is as without them.
    QStringList drivers;
    QStringList cars;
    int namedLanes = 8;
};

QByteArray GenerateResultsFile(const ResultsGeneratorOptions& options = {});

// FNV-1a over the bytes: the checksum the generator's users print.
uint64_t ResultsChecksum(const QByteArray& bytes);
