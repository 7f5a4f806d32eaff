// One item of the results file found by ItemReader::Skim, read without decoding it
// where its bytes allow: keys, plain texts and numbers are taken from the raw bytes,
// and a text is decoded only when it is kept.
#pragma once

#include "files/text_items.h"

#include <QString>
#include <cstring>
#include <string_view>

// The leading number of a text given as single-byte characters, as ReadNumber reads it.
double ReadNumberBytes(const char* data, qsizetype size);

// The bytes stand for the decoded text from a column on when every byte before that
// column is ASCII (one byte, one character in UTF-8 and Windows-1252 alike) and no
// UTF-8 byte order mark starts the rest (a decoder drops a leading one); otherwise the
// whole item is decoded and the column taken from it, as FromColumn does.
class SkimmedItem {
public:
    SkimmedItem(const ItemReader& in, const ItemPlace& place)
        : in_(in), place_(place), data_(in.Bytes().constData() + place.textStart),
          size_(place.textEnd - place.textStart)
    {
    }

    // The start of the item's text as single bytes, to match keys against: the raw
    // bytes when the text starts with an ASCII character, the first characters of the
    // decoded text (others as 0xFF) behind a byte order mark, else nothing.
    std::string_view KeyText()
    {
        if (size_ > 0 && static_cast<unsigned char>(data_[0]) < 0x80)
            return std::string_view(data_, size_t(size_));
        return DecodedKeyText();
    }

    // The item's key (its text before the first blank) is key.
    bool KeyIs(std::string_view key)
    {
        const std::string_view text = KeyText();
        const size_t n = key.size();
        return text.size() >= n && (text.size() == n || text[n] == ' ') && text.substr(0, n) == key;
    }

    // FromColumn of the decoded text: the null text when nothing stands from column on.
    QString From(int column)
    {
        const qsizetype skip = column - 1;
        if (!RawFrom(skip))
            return FromColumn(Whole(), column);
        if (size_ <= skip)
            return {};
        return in_.Text(place_, skip);
    }

    // The decoded text from column on is exactly text.
    bool TextIs(int column, std::string_view text)
    {
        const qsizetype skip = column - 1;
        if (!RawFrom(skip))
            return From(column) == QLatin1StringView(text.data(), qsizetype(text.size()));
        if (skip >= size_)
            return text.empty();  // nothing stands from the column: the empty text
        return size_ - skip == qsizetype(text.size()) &&
               std::memcmp(data_ + skip, text.data(), text.size()) == 0;
    }

    // The leading number of the text from its column, a point as the separator.
    double Val(int column)
    {
        const qsizetype skip = column - 1;
        if (!RawFrom(skip))
            return DecodedVal(skip);
        return skip < size_ ? ReadNumberBytes(data_ + skip, size_ - skip) : 0.0;
    }

    // A number item's value from its column: the regional reading.
    double Number(int column);

private:
    bool StartsWithByteOrderMark(qsizetype at) const
    {
        return size_ - at >= 3 && std::memcmp(data_ + at, "\xEF\xBB\xBF", 3) == 0;
    }

    bool RawFrom(qsizetype skip) const
    {
        if (skip < 0)
            return false;
        for (qsizetype i = 0; i < skip && i < size_; ++i)
            if (static_cast<unsigned char>(data_[i]) >= 0x80)
                return false;
        return !StartsWithByteOrderMark(skip);
    }

    // The slow paths, through the decoded text.
    std::string_view DecodedKeyText();
    double DecodedVal(qsizetype skip);
    const QString& Whole();

    const ItemReader& in_;
    const ItemPlace& place_;
    const char* data_;
    qsizetype size_;
    QString whole_;
    bool decoded_ = false;
    char head_[8] = {};
};
