// Feeds arbitrary text to the SQL tokenizer under every mix of the dialects' reading rules (the
// first byte chooses them; bit 5 reads the rest as UTF-16, lone surrogates and all). Besides
// crashes, hangs and leaks it traps when tokens leave the text, overlap or come out of order,
// when a word, number, symbol or parameter is not the text it stands on, or when numbering the
// placeholders does anything but put "$n" for each placeholder token.
#include "platform/db/keyset/SqlText.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    using namespace vyn::keyset;
    const std::uint8_t rules = data[0];
    const char* rest = reinterpret_cast<const char*>(data + 1);
    QString sql;
    if (rules & 0x20) {
        sql.resize(qsizetype((size - 1) / 2));
        std::memcpy(sql.data(), rest, size_t(sql.size()) * sizeof(QChar));
    } else {
        sql = QString::fromUtf8(rest, qsizetype(size - 1));
    }
    Dialect d;
    d.nestedComments = rules & 0x01;
    d.dollarQuotes = rules & 0x02;
    d.escapeStrings = rules & 0x04;
    d.bracketQuotes = rules & 0x08;
    d.sigilParams = rules & 0x10;
    d.numberedPlaceholder = rules & 0x40 ? QStringLiteral("$%1") : QString();

    const std::vector<SqlToken> tokens = Tokenize(sql, d);
    const int n = int(sql.size());
    int last = 0, placeholders = 0;
    for (const SqlToken& t : tokens) {
        Check(t.begin >= last && t.begin < t.end && t.end <= n);
        last = t.end;
        const QStringView span = QStringView(sql).mid(t.begin, t.end - t.begin);
        switch (t.kind) {
        case SqlToken::Word:
        case SqlToken::Number:
            Check(span == t.text);
            break;
        case SqlToken::Symbol:
            Check(span.size() == 1 && span == t.text);
            placeholders += t.text == d.placeholder;
            break;
        case SqlToken::Param:
            Check(span.mid(1) == t.text && !t.text.isEmpty());
            break;
        case SqlToken::String:
        case SqlToken::Quoted:
            // Quotes dropped, doubled ones made single, escapes taken.
            Check(t.text.size() < span.size());
            break;
        }
    }
    Check(TablePlaces(tokens).size() == tokens.size());
    ParamNames(sql, d);

    const QString numbered = NumberPlaceholders(sql, d);
    if (d.numberedPlaceholder.isEmpty() || placeholders == 0) {
        Check(numbered == sql);
    } else {
        qsizetype grown = 0;
        for (int k = 1; k <= placeholders; ++k)
            grown += QString::number(k).size();
        Check(numbered.size() == sql.size() + grown);
        Check(numbered.contains(d.numberedPlaceholder.arg(placeholders)));
    }
    return 0;
}
