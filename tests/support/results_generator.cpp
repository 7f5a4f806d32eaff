/*
 * Draws race sessions from one seeded number source and appends their records as bytes until the
 * requested count is written. The main loop picks either a sequence of heats or a single session,
 * fills it with random lanes and passes it to ResultsRecordBytes. The source's state, the running
 * date and the count of sessions left carry over from step to step, so the order of draws is part
 * of the result: a draw added, dropped or moved changes the bytes after it.
 */
#include "support/results_generator.h"

#include "support/results_records.h"

#include <QDate>
#include <algorithm>
#include <vector>
#include <QString>

namespace {

// SplitMix64: small, fast and the same everywhere.
class Source {
public:
    explicit Source(uint64_t seed) : state_(seed) {}
    uint64_t Next()
    {
        // Unsigned arithmetic wraps by definition, so the sequence is the same on any platform.
        // The mixing below works on a copy and never feeds back into the state.
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 to n - 1.
    int Below(int n) { return int(Next() % uint64_t(n)); }
    // Both ends are included: Between(5, 10) is 5 + Below(6). high must not be less than low, or
    // Below could divide by zero.
    int Between(int low, int high) { return low + Below(high - low + 1); }
    bool Chance(int percent) { return Below(100) < percent; }

private:
    uint64_t state_;
};

constexpr int kDrivers = 1500;
constexpr int kTeams = 120;
const char* const kClasses[] = {"GT", "Open", "F1", "Touring", "Stock", "Rally", "Can-Am", "Vintage", "Le Mans"};

QString Millis(int ms)
{
    // The remainder is padded to three digits, so 5007 gives "5.007" and not "5.7".
    return QStringLiteral("%1.%2").arg(ms / 1000).arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// Index 7 gives "Driver 0007"; one draw in ten makes it all capitals and one in ten all small
// letters, so one driver can appear in several spellings across sessions.
QString DriverName(Source& src, int index)
{
    QString name = QStringLiteral("Driver %1").arg(index, 4, 10, QLatin1Char('0'));
    const int variant = src.Below(10);
    if (variant == 0)
        return name.toUpper();
    if (variant == 1)
        return name.toLower();
    return name;
}

struct Generator {
    Source src;
    QStringList driverNames;
    QStringList carNames;
    int namedLanes = 8;
    QDate day{2020, 1, 1};
    int minute = 0;
    int sessionsLeft = 0;
    bool bigSequenceDone = false;
    QByteArray out;

    QString Stamp()
    {
        // minute really steps the hour: it runs from 0 to 11, giving hours 08 to 19, and then the
        // date moves on. As it is raised before use, the first stamp is at 09 on the starting day.
        if (++minute >= 12) {
            minute = 0;
            day = day.addDays(1);
        }
        return day.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" %1:%2")
                   .arg(8 + minute, 2, 10, QLatin1Char('0')).arg(src.Below(60), 2, 10, QLatin1Char('0'));
    }

    // One session of the given type with the given drivers.
    ResultsSession Session(const QString& type, const std::vector<int>& drivers, const QString& cls)
    {
        ResultsSession s;
        s.stamp = Stamp();
        s.type = type;
        s.cls = cls;
        s.trackLength = src.Chance(90) ? 303 : 404;
        if (src.Chance(20))
            s.cap = src.Between(1, 3);
        const bool race = type == QLatin1String("RACE");
        const bool reactions = race && src.Chance(60);
        const bool fractional = src.Chance(20);
        if (race) {
            if (src.Chance(50)) {
                s.raceLength = src.Between(5, 10);
                s.raceKind = QStringLiteral("MIN");
            } else {
                s.raceLength = src.Between(20, 50);
                s.raceKind = QStringLiteral("LPS");
            }
        }
        const int n = int(drivers.size());
        std::vector<int> places(n);
        for (int i = 0; i < n; ++i)
            places[i] = i + 1;
        // Fisher-Yates shuffle from the end, so the places are a permutation of 1 to n, unrelated
        // to the laps and times drawn below.
        for (int i = n - 1; i > 0; --i)
            std::swap(places[i], places[src.Below(i + 1)]);
        // The two minimums start above any time drawn here (best is at most 9999 ms), so the first
        // lane replaces them.
        int fastest = 1000000, bestReaction = 1000000, maxLead = 0;
        for (int i = 0; i < n; ++i) {
            ResultsLane l;
            // Called even when a given name replaces the result, because its draw must still be
            // taken from the source.
            l.driver = DriverName(src, drivers[i]);
            l.car = QStringLiteral("Team %1").arg(drivers[i] % kTeams, 3, 10, QLatin1Char('0'));
            // The modulo reuses a short list: with 10 names, drivers 3 and 13 share one name, even
            // within a session.
            if (!driverNames.isEmpty())
                l.driver = driverNames[drivers[i] % driverNames.size()];
            if (!carNames.isEmpty())
                l.car = carNames[drivers[i] % kTeams % carNames.size()];
            // Three in a hundred get place 9, beyond the eight lanes a session can have; a UP
            // session gets no place.
            if (type != QLatin1String("UP"))
                l.place = src.Chance(3) ? 9 : places[i];
            const int laps = src.Between(10, 60);
            l.laps = fractional ? QStringLiteral("%1.%2").arg(laps).arg(src.Between(1, 99), 2, 10, QLatin1Char('0'))
                                : QString::number(laps);
            if (race) {
                // Drawn for each lane on its own, so the lanes' lead laps need not add up to a
                // race's laps.
                const int lead = src.Between(0, laps);
                l.leadLaps = lead;
                maxLead = std::max(maxLead, lead);
            }
            const int best = src.Between(3000, 9999);
            l.best = Millis(best);
            l.average = Millis(best + src.Between(200, 1500));
            fastest = std::min(fastest, best);
            if (reactions) {
                const int r = src.Between(100, 900);
                l.reaction = Millis(r);
                bestReaction = std::min(bestReaction, r);
            }
            s.lanes.push_back(l);
        }
        s.fastest = Millis(fastest);
        if (race)
            s.maxLeadLaps = maxLead;
        if (reactions)
            s.bestReaction = Millis(bestReaction);
        return s;
    }

    // Lanes drawn from 4 to 8; namedLanes when the names are given.
    int Lanes()
    {
        const int lanes = src.Between(4, 8);
        return driverNames.isEmpty() ? lanes : namedLanes;
    }

    // Draws distinct driver numbers and skips repeats. lanes must not exceed kDrivers, or the loop
    // would never end.
    std::vector<int> Field(int lanes)
    {
        std::vector<int> drivers;
        while (int(drivers.size()) < lanes) {
            const int d = src.Below(kDrivers);
            if (std::find(drivers.begin(), drivers.end(), d) == drivers.end())
                drivers.push_back(d);
        }
        return drivers;
    }

    void Emit(const ResultsSession& s)
    {
        out += ResultsRecordBytes(s);
        // The loops in Sequence and Run end on this count, so a record must be written through
        // here.
        --sessionsLeft;
    }

    // The heats share one field and class, while each final draws a new field. Either loop stops
    // when no sessions are left, so the last sequence may be cut short.
    void Sequence(int heats, bool size1)
    {
        const int lanes = Lanes();
        const std::vector<int> field = Field(lanes);
        const QString cls = QString::fromLatin1(kClasses[src.Below(9)]);
        for (int h = 1; h <= heats && sessionsLeft > 0; ++h) {
            ResultsSession s = Session(QStringLiteral("RACE"), field, cls);
            s.size1 = size1;
            s.heat = h;
            s.heats = heats;
            Emit(s);
        }
        if (!src.Chance(50))
            return;
        const int finals = src.Between(1, 3);
        // Finals are numbered from 101 with size1 and from 51 without, which keeps them apart from
        // heats 1 to 60.
        const int offset = size1 ? 100 : 50;
        for (int h = 1; h <= finals && sessionsLeft > 0; ++h) {
            ResultsSession s = Session(QStringLiteral("RACE"), Field(lanes), cls);
            s.size1 = size1;
            s.heat = offset + h;
            s.heats = finals;
            Emit(s);
        }
    }

    void Run(int sessions)
    {
        sessionsLeft = sessions;
        while (sessionsLeft > 0) {
            const int kind = src.Below(100);
            // Runs once, at the first choice made after a third of the sessions: for 20000, once
            // 6666 are written. kind is already drawn by then and goes unused.
            if (!bigSequenceDone && sessions - sessionsLeft >= sessions / 3) {
                bigSequenceDone = true;
                Sequence(60, true);
            } else if (kind < 55) {
                Sequence(src.Between(4, 12), false);
            } else {
                const int lanes = Lanes();
                const QString cls = QString::fromLatin1(kClasses[src.Below(9)]);
                // Of 100 draws, 55 to 74 give RACE, 75 to 87 TP and 88 to 99 UP.
                const QString type = kind < 75 ? QStringLiteral("RACE")
                                     : kind < 88 ? QStringLiteral("TP") : QStringLiteral("UP");
                ResultsSession s = Session(type, Field(lanes), cls);
                if (type == QLatin1String("RACE") && src.Chance(10))
                    s.heat = 50;  // a single final run as a race
                Emit(s);
            }
        }
    }
};

}  // namespace

QByteArray GenerateResultsFile(const ResultsGeneratorOptions& options)
{
    Generator g{Source(options.seed), options.drivers, options.cars, std::clamp(options.namedLanes, 1, 8),
                QDate(2020, 1, 1), 0, 0, false, QByteArray()};
    g.Run(options.sessions);
    return g.out;
}

uint64_t ResultsChecksum(const QByteArray& bytes)
{
    uint64_t h = 0xCBF29CE484222325ull;
    for (char c : bytes) {
        // Without the cast, a byte of 0x80 or more would be sign-extended where char is signed,
        // and the checksum would differ between platforms.
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001B3ull;
    }
    return h;
}
