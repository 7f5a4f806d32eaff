/*
 * Builds a line by appending: Text and Number first call Separate, which puts a comma before every
 * item but the first, and return the object for chaining.
 */
#include "displays/csv_line.h"

#include "core/names_numbers.h"
#include "files/text_writer.h"

CsvLine::CsvLine(std::initializer_list<QString> texts)
{
    for (const QString& t : texts)
        Text(t);
}

void CsvLine::Separate()
{
    if (!first_)
        line_ += QLatin1Char(',');
    first_ = false;
}

CsvLine& CsvLine::Text(const QString& text)
{
    Separate();
    line_ += QuotedItem(text);
    return *this;
}

CsvLine& CsvLine::Number(double value)
{
    Separate();
    line_ += FormatDecimal(value, 0);
    return *this;
}
