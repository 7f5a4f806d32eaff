// One line of a comma-separated export: texts between double quotes (their own double
// quotes and line breaks dropped, commas kept), numbers bare with a point as decimal
// separator and as many digits as the value needs, items separated by commas, the
// line ended by carriage return and line feed.
#pragma once

#include <QString>
#include <initializer_list>

class CsvLine {
public:
    CsvLine() = default;
    // A line of texts only.
    CsvLine(std::initializer_list<QString> texts);

    CsvLine& Text(const QString& text);
    CsvLine& Number(double value);
    // The line with its CRLF.
    QString Line() const { return line_ + QStringLiteral("\r\n"); }

private:
    void Separate();
    QString line_;
    bool first_ = true;
};
