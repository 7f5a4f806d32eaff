// Puts a regional locale in place for a test (decimal comma, month-first dates...)
// and detects the regional formats from it; the previous ones come back afterwards.
#pragma once

#include "core/names_numbers.h"
#include "core/shared.h"

#include <QLocale>

class RegionalLocaleScope {
public:
    explicit RegionalLocaleScope(const QLocale& locale)
        : oldLocale_(RegionalLocale()), oldDateOrder_(DateOrder), oldDecimalPoint_(DecimalPoint)
    {
        SetRegionalLocale(locale);
        DetectRegionalFormats();
    }
    ~RegionalLocaleScope()
    {
        SetRegionalLocale(oldLocale_);
        DateOrder = oldDateOrder_;
        DecimalPoint = oldDecimalPoint_;
    }
    RegionalLocaleScope(const RegionalLocaleScope&) = delete;
    RegionalLocaleScope& operator=(const RegionalLocaleScope&) = delete;

private:
    QLocale oldLocale_;
    int16_t oldDateOrder_;
    QString oldDecimalPoint_;
};

// Common locales for tests.
inline QLocale CommaLocale() { return QLocale(QLocale::German, QLocale::Germany); }
inline QLocale MonthFirstLocale() { return QLocale(QLocale::English, QLocale::UnitedStates); }
inline QLocale DayFirstLocale() { return QLocale(QLocale::English, QLocale::UnitedKingdom); }
