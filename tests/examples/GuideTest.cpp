// docs/guide.md against the files it quotes, so its code cannot drift from code that is built
// and run. Each code block follows a line "<!-- code: <file> <region> -->" and is, byte for
// byte, the lines of <file> between "guide-begin <region>" and "guide-end <region>" (marker
// lines inside are left out), or the whole file for the region "*". VYN_UPDATE_GUIDE=1
// rewrites the guide's blocks from the files.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Every path the guide and its quotes name is taken relative to this source root.
const QString Root = QStringLiteral(VYN_SOURCE_DIR);

// Returns an empty string when the file cannot be opened, so to the callers a missing file and an
// empty file look the same.
QString ReadText(const QString& path)
{
    QFile f(QDir(Root).filePath(path));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

const QRegularExpression& MarkerRe()
{
    // A marker is any line that ends in "guide-begin NAME" or "guide-end NAME", whatever comes
    // before it. For example, "// guide-begin test" captures begin and test.
    static const QRegularExpression re(QStringLiteral(R"(guide-(begin|end) (\S+)\s*$)"));
    return re;
}

// The regions of a file by name: their lines, or an error.
struct Regions
{
    // For each region name, the file's lines between its markers, without the marker lines.
    QHash<QString, QStringList> lines;
    QStringList errors;
};

Regions ReadRegions(const QString& path)
{
    Regions out;
    const QString text = ReadText(path);
    if (text.isEmpty()) {
        out.errors << QStringLiteral("%1: missing or empty").arg(path);
        return out;
    }
    // Several regions may be open at once. Each line that is not a marker is added to every open
    // region, so nested or overlapping regions each get their full text.
    QHash<QString, int> open; // region -> line it began
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const auto m = MarkerRe().match(lines[i]);
        if (m.hasMatch()) {
            const QString name = m.captured(2);
            if (m.captured(1) == QLatin1String("begin")) {
                // A repeated begin is reported, and the insert below restarts that region's lines
                // from empty.
                if (out.lines.contains(name) || open.contains(name))
                    out.errors << QStringLiteral("%1:%2: region %3 begins twice")
                                      .arg(path)
                                      .arg(i + 1)
                                      .arg(name);
                open.insert(name, i + 1);
                out.lines.insert(name, {});
            } else if (!open.remove(name)) {
                out.errors << QStringLiteral("%1:%2: region %3 ends without a beginning")
                                  .arg(path)
                                  .arg(i + 1)
                                  .arg(name);
            }
            continue;
        }
        for (auto it = open.cbegin(); it != open.cend(); ++it)
            out.lines[it.key()] << lines[i];
    }
    // Any region still open at the end of the file is reported with the line where it began.
    for (auto it = open.cbegin(); it != open.cend(); ++it)
        out.errors << QStringLiteral("%1:%2: region %3 has no end")
                          .arg(path)
                          .arg(it.value())
                          .arg(it.key());
    return out;
}

} // namespace

TEST(GuideTest, EveryCodeBlockIsTheCodeItQuotes)
{
    const QString guidePath = QStringLiteral("docs/guide.md");
    QStringList guide = ReadText(guidePath).split(QLatin1Char('\n'));
    ASSERT_GT(guide.size(), 1) << "docs/guide.md is missing";
    static const QRegularExpression quoteRe(QStringLiteral(R"(^<!-- code: (\S+) (\S+) -->$)"));
    // In update mode, blocks that differ are rewritten instead of reported.
    const bool update = qEnvironmentVariableIntValue("VYN_UPDATE_GUIDE") == 1;

    QStringList errors;
    QHash<QString, Regions> files;
    QSet<QString> quoted; // "file region"
    int blocks = 0;
    for (int i = 0; i < guide.size(); ++i) {
        // A block opens at any line starting with ``` (so ```cpp counts) and closes at the next
        // line that is exactly ```.
        if (!guide[i].startsWith(QLatin1String("```")))
            continue;
        const int open = i;
        int close = open + 1;
        while (close < guide.size() && guide[close] != QLatin1String("```"))
            ++close;
        // A block with no closing fence ends the scan, since every later line would be read
        // wrongly.
        if (close == guide.size()) {
            errors << QStringLiteral("guide.md:%1: a code block without its end").arg(open + 1);
            break;
        }
        i = close;
        ++blocks;
        // The quote line must sit directly above the opening fence, so a fence on the guide's
        // first line has none.
        const auto m = open > 0 ? quoteRe.match(guide[open - 1]) : QRegularExpressionMatch();
        if (!m.hasMatch()) {
            errors << QStringLiteral("guide.md:%1: a code block that quotes no file (a line "
                                     "\"<!-- code: <file> <region> -->\" goes above it)")
                          .arg(open + 1);
            continue;
        }
        const QString file = m.captured(1), region = m.captured(2);
        // Each quoted file is read once, and its marker errors are reported once however many
        // blocks quote it.
        if (!files.contains(file)) {
            files.insert(file, ReadRegions(file));
            errors << files[file].errors;
        }
        quoted.insert(file + QLatin1Char(' ') + region);
        QStringList want;
        if (region == QLatin1String("*")) {
            want = ReadText(file).split(QLatin1Char('\n'));
            // The final empty element comes from the file's last line break. For example, "a\nb\n"
            // splits into a, b and "", and the block wants a and b.
            if (!want.isEmpty() && want.back().isEmpty())
                want.pop_back(); // the file's last line break
        } else if (files[file].lines.contains(region)) {
            want = files[file].lines[region];
        } else {
            errors << QStringLiteral("guide.md:%1: %2 has no region %3")
                          .arg(open + 1)
                          .arg(file, region);
            continue;
        }
        // The lines strictly between the two fences.
        const QStringList have = guide.mid(open + 1, close - open - 1);
        if (have == want)
            continue;
        if (update) {
            guide = guide.mid(0, open + 1) + want + guide.mid(close);
            // Moves i to the new closing fence, so the loop's ++i steps past it. For example, with
            // open 10 and 3 wanted lines, the lines sit at 11 to 13 and the fence at 14.
            i = open + 1 + int(want.size());
            continue;
        }
        errors << QStringLiteral("guide.md:%1: the block differs from %2, region %3 "
                                 "(VYN_UPDATE_GUIDE=1 copies it in)")
                      .arg(open + 1)
                      .arg(file, region);
    }
    EXPECT_GT(blocks, 0);
    // A region that nothing quotes is a marker left behind.
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        for (auto r = it->lines.cbegin(); r != it->lines.cend(); ++r) {
            if (!quoted.contains(it.key() + QLatin1Char(' ') + r.key()))
                errors << QStringLiteral("%1: region %2 is quoted by no block in the guide")
                              .arg(it.key(), r.key());
        }
    }
    // The guide is written back only after the whole scan, with the same line breaks it was split
    // on.
    if (update) {
        QFile out(QDir(Root).filePath(guidePath));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(guide.join(QLatin1Char('\n')).toUtf8());
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}
