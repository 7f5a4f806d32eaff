#include "sequences/sequence_file.h"

#include "core/names_numbers.h"
#include "core/rounding.h"
#include "core/shared.h"
#include "files/text_items.h"
#include "files/text_writer.h"
#include "platform/wall_clock.h"
#include "sequences/sequence_model.h"

#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace {

// Bounds of what a sequence file may hold: every count and index read is checked
// against them, so a file from anywhere never writes past a table.
constexpr int kMaxFileLanes = kLaneSlots;         // TKC, TQ and TRK slots
constexpr int kMaxFileMarshalSlots = 110;         // MAR slots 0 to 109
constexpr int kMaxFilePlaces = kHeatTablePlaces;  // TQ + MQ, cells per heat
constexpr int kMaxFileHeats = kHeatTableHeats;    // HQ, heats
constexpr int kMaxSlotValue = kNameEntries;       // a 1-based name index
constexpr int kMaxCellValue = kNameEntries - 1;   // a 0-based name index, 104, 105

constexpr int kAutomaticMarshalLines = 44;
constexpr int kAutomaticNamePairs = 99;
constexpr int kResultsNamePairs = 56;
constexpr int kMaxFinalNamePairs = 118;

bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// A whole number field: blanks are ignored, a fraction is rounded half to even. A
// text that is not a number (or is empty), or a value outside the 16-bit range,
// gives nothing.
std::optional<int> WholeValue(QStringView text)
{
    std::string s;
    s.reserve(text.size());
    for (QChar c : text) {
        if (IsBlank(c))
            continue;
        if (c.unicode() > 0x7f)
            return std::nullopt;
        s.push_back(static_cast<char>(c.unicode()));
    }
    const char* begin = s.data();
    const char* end = s.data() + s.size();
    if (begin != end && *begin == '+')
        ++begin;
    if (begin == end)
        return std::nullopt;
    const bool negative = *begin == '-';
    const char* digits = negative ? begin + 1 : begin;
    // Only digits, one point and an exponent: no "inf", "nan" or hexadecimal forms.
    if (digits == end || !(std::isdigit(static_cast<unsigned char>(*digits)) || *digits == '.'))
        return std::nullopt;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    const double rounded = RoundHalfEven(value);
    if (rounded < -32768.0 || rounded > 32767.0)
        return std::nullopt;
    return static_cast<int>(rounded);
}

std::optional<int> WholeValueFrom(const QString& item, int column)
{
    return WholeValue(FromColumn(item, column));
}

// The value of a MAR item: the number after the key and its slot number.
std::optional<int> MarshalValue(const QString& item)
{
    int i = 3;
    while (i < item.size() && item[i].isDigit())
        ++i;
    return WholeValue(QStringView(item).mid(i));
}

Flag FlagOf(int value) { return value != 0 ? kTrue : kFalse; }

// Everything a sequence file can set. A read fills a copy of the model's fields and
// the model takes the copy over only when the whole file was read and it holds a
// sequence, so a damaged file, or a file of another kind chosen by mistake, leaves
// the sequence loaded before as it was.
struct FileFields {
    int16_t type, scheme, startDriverCount, heatCount, lanes, fileLanes;
    int16_t namesRead, manualTracks, manualMarshals, manualHeats;
    Flag found, isManual, largeFormat, elimination, finalSequence, convert;
    QString className, holdoff, fileName, currentPath;
    std::array<QString, kNameEntries> driverNames, carNames;
    std::array<int16_t, 9> laneSlots;
    std::array<int16_t, kMarshalSlots> marshalSlots;
    HeatGrid heats;

    static FileFields FromModel()
    {
        return {SequenceType, SequenceScheme, StartDriverCount, HeatCount, SequenceLanes,
                SequenceFileLanes, NamesRead, ManualTrackCount, ManualMarshalCount,
                ManualHeatCount, SequenceFound, SequenceIsManual, SequenceLargeFormat,
                EliminationSequence, FinalSequence, SequenceConvert, SequenceClass,
                SequenceHoldoff, SequenceFileName, CurrentSequencePath, SequenceDriverNames,
                SequenceCarNames, LaneStartSlots, MarshalStartSlots, HeatTable};
    }

    void ToModel() const
    {
        SequenceType = type;
        SequenceScheme = scheme;
        StartDriverCount = startDriverCount;
        HeatCount = heatCount;
        SequenceLanes = lanes;
        SequenceFileLanes = fileLanes;
        NamesRead = namesRead;
        ManualTrackCount = manualTracks;
        ManualMarshalCount = manualMarshals;
        ManualHeatCount = manualHeats;
        SequenceFound = found;
        SequenceIsManual = isManual;
        SequenceLargeFormat = largeFormat;
        EliminationSequence = elimination;
        FinalSequence = finalSequence;
        SequenceConvert = convert;
        SequenceClass = className;
        SequenceHoldoff = holdoff;
        SequenceFileName = fileName;
        CurrentSequencePath = currentPath;
        SequenceDriverNames = driverNames;
        SequenceCarNames = carNames;
        LaneStartSlots = laneSlots;
        MarshalStartSlots = marshalSlots;
        HeatTable = heats;
    }
};

// The file named by a NAM line, placed in the program folder: a name from a file
// never points the editors at another folder.
void TakeSequenceName(FileFields& f, const QString& name)
{
    f.fileName = name;
    QString base = name;
    const qsizetype cut = std::max(base.lastIndexOf(QLatin1Char('/')),
                                   base.lastIndexOf(QLatin1Char('\\')));
    base = base.mid(cut + 1).trimmed();
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        return;
    f.currentPath = AppFolder + base;
}

// The column of the text of a DRV or CAR line: the key, its number and one blank.
int NameColumn(int namesRead)
{
    if (namesRead <= 8)
        return 6;
    if (namesRead <= 98)
        return 7;
    return 8;
}

// The manual section, read from the start of the file again.
SequenceReadResult ReadManualSection(const QByteArray& bytes, FileFields& f)
{
    f.isManual = kTrue;
    f.found = kTrue;
    ItemReader in(bytes);
    int h = -1;
    int k = 0;
    int m = 0;
    // Lanes and marshal places of this file; the counts of a file read before must
    // not bound them.
    int fileTracks = 0;
    int fileMarshals = 0;
    TextItem item;
    while (in.Read(item)) {
        const QString& t = item.text;
        if (t.startsWith(QLatin1String("TQ"))) {
            const auto v = WholeValueFrom(t, 4);
            if (!v || *v < 0 || *v > kMaxFileLanes || *v + fileMarshals > kMaxFilePlaces)
                return SequenceReadResult::Stopped;
            f.manualTracks = static_cast<int16_t>(*v);
            fileTracks = *v;
        } else if (t.startsWith(QLatin1String("MQ"))) {
            const auto v = WholeValueFrom(t, 4);
            if (!v || *v < 0 || fileTracks + *v > kMaxFilePlaces)
                return SequenceReadResult::Stopped;
            f.manualMarshals = static_cast<int16_t>(*v);
            fileMarshals = *v;
        } else if (t.startsWith(QLatin1String("HQ"))) {
            const auto v = WholeValueFrom(t, 4);
            if (!v || *v < 0 || *v > kMaxFileHeats)
                return SequenceReadResult::Stopped;
            f.manualHeats = static_cast<int16_t>(*v);
        } else if (t.startsWith(QLatin1String("TKC"))) {
            const auto v = WholeValueFrom(t, 5);
            if (!v || *v < 0 || *v > kMaxFileLanes)
                return SequenceReadResult::Stopped;
            f.fileLanes = static_cast<int16_t>(*v);
        } else if (t.startsWith(QLatin1String("HT"))) {
            // Cells up to "END"; each "HT" closes a heat and opens the next.
            ++h;
            int p = 0;
            for (;;) {
                if (!in.Read(item))
                    break;
                const QString& c = item.text;
                if (c.startsWith(QLatin1String("END"))) {
                    f.heatCount = f.manualHeats;
                    return SequenceReadResult::Read;
                }
                if (c.startsWith(QLatin1String("HT"))) {
                    ++h;
                    p = 0;
                    continue;
                }
                const auto v = WholeValue(c);
                if (!v || *v < 0 || *v > kMaxCellValue || p >= kMaxFilePlaces ||
                    h >= kMaxFileHeats)
                    return SequenceReadResult::Stopped;
                f.heats[p][h] = static_cast<int16_t>(*v);
                if (h == 0) {
                    // The first heat also gives the start slots.
                    if (k < f.manualTracks) {
                        if (*v != kEmptyCell)
                            f.laneSlots[k] = static_cast<int16_t>(*v + 1);
                        ++k;
                    } else {
                        if (*v != kEmptyCell)
                            f.marshalSlots[m] = static_cast<int16_t>(*v + 1);
                        ++m;
                    }
                }
                ++p;
            }
            break;
        }
    }
    f.heatCount = f.manualHeats;
    return SequenceReadResult::Read;
}

// The automatic pass over the whole file; the manual pass when it meets "MANUAL".
SequenceReadResult ReadSequenceItems(ItemReader& in, FileFields& f)
{
    f.isManual = kFalse;
    f.largeFormat = kFalse;
    f.namesRead = 0;
    std::fill(f.laneSlots.begin(), f.laneSlots.begin() + kLaneSlots, 0);
    for (auto& place : f.heats)
        place.fill(kEmptyCell);
    int s = 0;

    constexpr auto Stopped = SequenceReadResult::Stopped;
    TextItem item;
    while (in.Read(item)) {
        const QString& t = item.text;
        auto starts = [&t](const char* key) { return t.startsWith(QLatin1String(key)); };
        if (starts("MANUAL"))
            return ReadManualSection(in.Bytes(), f);

        if (starts("TYPE")) {
            const auto v = WholeValueFrom(t, 6);
            if (!v)
                return Stopped;
            f.type = static_cast<int16_t>(*v);
        } else if (starts("CLAS")) {
            f.className = FromColumn(t, 6);
        } else if (starts("SCH")) {
            const auto v = WholeValueFrom(t, 5);
            if (!v)
                return Stopped;
            f.scheme = static_cast<int16_t>(*v);
        } else if (starts("TKC")) {
            const auto v = WholeValueFrom(t, 5);
            if (!v || *v < 0 || *v > kMaxFileLanes)
                return Stopped;
            f.found = kTrue;
            f.startDriverCount = f.heatCount = f.lanes = f.fileLanes = static_cast<int16_t>(*v);
        } else if (starts("SIZE") || starts("ELIM") || starts("FIN") || starts("CONV")) {
            const bool fin = starts("FIN");
            const auto v = WholeValueFrom(t, fin ? 4 : 5);
            if (!v)
                return Stopped;
            if (starts("SIZE"))
                f.largeFormat = FlagOf(*v);
            else if (starts("ELIM"))
                f.elimination = FlagOf(*v);
            else if (fin)
                f.finalSequence = FlagOf(*v);
            else
                f.convert = FlagOf(*v);
        } else if (starts("HLD")) {
            f.holdoff = FromColumn(t, 5);
        } else if (starts("NAM")) {
            TakeSequenceName(f, FromColumn(t, 5));
        } else if (starts("TRK")) {
            const auto v = WholeValueFrom(t, 6);
            if (!v || *v < 0 || *v > kMaxSlotValue || s >= kMaxFileLanes)
                return Stopped;
            f.laneSlots[s] = static_cast<int16_t>(*v);
            ++s;
            if (s == f.startDriverCount)
                s = 0;
        } else if (starts("MAR")) {
            const auto v = MarshalValue(t);
            if (!v || *v < 0 || *v > kMaxSlotValue || s >= kMaxFileMarshalSlots)
                return Stopped;
            // A taken slot sets the heat count, which the heat table must hold.
            const int heats = f.startDriverCount + s + 1;
            if (*v != 0 && heats > kMaxFileHeats)
                return Stopped;
            f.marshalSlots[s] = static_cast<int16_t>(*v);
            if (*v != 0)
                f.heatCount = static_cast<int16_t>(heats);
            ++s;
        } else if (starts("DRV")) {
            if (f.namesRead >= kNameEntries)
                return Stopped;
            f.driverNames[f.namesRead] = FromColumn(t, NameColumn(f.namesRead));
        } else if (starts("CAR")) {
            if (f.namesRead >= kNameEntries)
                return Stopped;
            f.carNames[f.namesRead] = FromColumn(t, NameColumn(f.namesRead));
            ++f.namesRead;
        }
    }
    return SequenceReadResult::Read;
}

}  // namespace

namespace {

// The character that stands between the first two fields of a regional date or time
// format ("dd.MM.yy" gives "."), when it is one of the allowed ones; else the
// fallback. Only separators the program's own date reading understands are taken.
QChar RegionalSeparator(const QString& format, QLatin1String allowed, QChar fallback)
{
    bool inField = false;
    for (QChar c : format) {
        if (c.isLetter()) {
            inField = true;
            continue;
        }
        if (inField)
            return allowed.contains(c) ? c : fallback;
    }
    return fallback;
}

}  // namespace

QString SequenceRecordDate(const QDateTime& when)
{
    const QLocale& regional = RegionalLocale();
    const QChar d = RegionalSeparator(regional.dateFormat(QLocale::ShortFormat),
                                      QLatin1String("/-."), QLatin1Char('/'));
    const QChar t = RegionalSeparator(regional.timeFormat(QLocale::ShortFormat),
                                      QLatin1String(":."), QLatin1Char(':'));
    const QDate date = when.date();
    const QTime time = when.time();
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    const QString day = two(date.day());
    const QString month = two(date.month());
    const QString year = QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
    return (DateOrder == 1 ? month + d + day : day + d + month) + d + year +
           QLatin1Char(' ') + two(time.hour()) + t + two(time.minute());
}

SequenceReadResult ReadSequenceFile(const QString& path)
{
    ItemReader in;
    if (!in.Open(path))
        return SequenceReadResult::Missing;
    // The fields start from the model's, so a field without a line keeps its value;
    // whether this file holds a sequence is decided by this file alone.
    FileFields fields = FileFields::FromModel();
    fields.found = kFalse;
    const SequenceReadResult result = ReadSequenceItems(in, fields);
    if (result != SequenceReadResult::Read)
        return result;
    if (fields.found != kTrue)
        return SequenceReadResult::NotASequence;
    fields.ToModel();
    return SequenceReadResult::Read;
}

void AddNamePairs(KeyedLineWriter& out, int pairs)
{
    pairs = std::clamp(pairs, 0, kNameEntries);
    for (int n = 1; n <= pairs; ++n) {
        out.AddText(QStringLiteral("DRV%1 ").arg(n), SequenceDriverNames[n - 1]);
        out.AddText(QStringLiteral("CAR%1 ").arg(n), SequenceCarNames[n - 1]);
    }
}

QString HoldoffText()
{
    return SequenceHoldoff.isEmpty() ? QStringLiteral(" ") : SequenceHoldoff;
}

void AddHeader(KeyedLineWriter& out)
{
    out.AddText(QStringLiteral("REC "), SequenceRecordDate(WallClockNow()));
    out.AddNumber(QStringLiteral("TYPE "), SequenceType);
    out.AddText(QStringLiteral("CLAS "), SequenceClass);
}


bool WriteSequenceDefinition(const QString& path, QString* error)
{
    KeyedLineWriter out;
    AddHeader(out);
    out.AddNumber(QStringLiteral("SCH "), SequenceScheme);
    out.AddNumber(QStringLiteral("TKC "), SequenceLanes);
    out.AddFlag(QStringLiteral("SIZE "), ScreenAtLeast1024);
    out.AddFlag(QStringLiteral("FIN "), FinalSequence);
    out.AddText(QStringLiteral("HLD "), HoldoffText());
    out.AddText(QStringLiteral("NAM "), SequenceFileName);
    const int lanes = std::clamp<int>(SequenceLanes, 0, kLaneSlots);
    for (int n = 1; n <= lanes; ++n)
        out.AddNumber(QStringLiteral("TRK%1").arg(n), LaneStartSlots[n - 1]);
    int highestSlot = 0;
    for (int n = 1; n <= lanes; ++n)
        highestSlot = std::max<int>(highestSlot, LaneStartSlots[n - 1]);
    for (int n = 1; n <= kAutomaticMarshalLines; ++n) {
        out.AddNumber(QStringLiteral("MAR%1").arg(n), MarshalStartSlots[n - 1]);
        highestSlot = std::max<int>(highestSlot, MarshalStartSlots[n - 1]);
    }
    // 99 pairs, or as many as the slots name (a final from a long result list), so
    // that no slot names an entry the file leaves out.
    AddNamePairs(out, std::max(kAutomaticNamePairs, highestSlot));
    return out.WriteTo(path, error);
}

bool WriteSequenceWithHeats(const QString& path, QString* error)
{
    KeyedLineWriter out;
    AddHeader(out);
    out.AddLine(QStringLiteral("SCH 7"));
    out.AddNumber(QStringLiteral("TKC "), ManualTrackCount);
    out.AddFlag(QStringLiteral("SIZE "), ScreenAtLeast1024);
    out.AddFlag(QStringLiteral("ELIM "), EliminationSequence == kTrue);
    out.AddFlag(QStringLiteral("FIN "), FinalSequence);
    // No editor of the program sets the convert flag: "0" is what every reader takes.
    out.AddFlag(QStringLiteral("CONV "), 0);
    out.AddText(QStringLiteral("HLD "), HoldoffText());
    out.AddText(QStringLiteral("NAM "), SequenceFileName);
    AddNamePairs(out, SequenceNameSlots - 1);
    out.AddLine(QStringLiteral("MANUAL "));
    out.AddNumber(QStringLiteral("TQ "), ManualTrackCount);
    out.AddNumber(QStringLiteral("MQ "), ManualMarshalCount);
    out.AddNumber(QStringLiteral("HQ "), ManualHeatCount);
    const int heats = std::clamp<int>(ManualHeatCount, 0, kHeatTableHeats);
    const int places = std::clamp<int>(PositionsPerHeat, 0, kHeatTablePlaces);
    for (int n = 1; n <= heats; ++n) {
        out.AddNumber(QStringLiteral("HT "), n);
        for (int p = 0; p < places; ++p)
            out.AddLine(NumberForm(HeatTable[p][n - 1]));
    }
    out.AddLine(QStringLiteral("END"));
    return out.WriteTo(path, error);
}

bool WriteManualSequenceFile(int rowCount, int offset, const QString& path, QString* error)
{
    (void)rowCount;
    PositionsPerHeat = ManualHeatCount;
    if (ManualHeatCount < ManualTrackCount) {
        ManualTrackCount = ManualHeatCount;
        ManualMarshalCount = 0;
    } else {
        ManualMarshalCount = static_cast<int16_t>(ManualHeatCount - ManualTrackCount);
    }

    KeyedLineWriter out;
    AddHeader(out);
    out.AddLine(QStringLiteral("SCH 7"));
    out.AddNumber(QStringLiteral("TKC "), ManualTrackCount);
    out.AddFlag(QStringLiteral("FIN "), FinalSequence);
    out.AddText(QStringLiteral("HLD "), HoldoffText());
    out.AddText(QStringLiteral("NAM "), SequenceFileName);
    // Enough pairs for every entry the first heat names (offset + heats), so no cell
    // of the final names an entry the file leaves out.
    const int heats = std::clamp<int>(ManualHeatCount, 0, kHeatTableHeats);
    AddNamePairs(out, std::clamp(offset + heats, kResultsNamePairs, kMaxFinalNamePairs));
    out.AddLine(QStringLiteral("MANUAL "));
    out.AddNumber(QStringLiteral("TQ "), ManualTrackCount);
    out.AddNumber(QStringLiteral("MQ "), ManualMarshalCount);
    out.AddNumber(QStringLiteral("HQ "), ManualHeatCount);
    for (int n = 1; n <= heats; ++n) {
        out.AddNumber(QStringLiteral("HT "), n);
        for (int p = 0; p < heats; ++p)
            out.AddLine(NumberForm(n == 1 ? offset + p : kEmptyCell));
    }
    out.AddLine(QStringLiteral("END"));
    return out.WriteTo(path, error);
}
