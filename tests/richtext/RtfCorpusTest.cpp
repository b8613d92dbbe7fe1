// A small reader corpus: each feature in a document of its own beside the text a reader should
// find in it (name.rtf and name.txt, the text ending with one newline). The same documents seed
// the RTF fuzz target.
#include "platform/richtext/Rtf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace vyn;

namespace {

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(RtfCorpus, EachDocumentReadsItsExpectedTextAndSurvivesTheWriter)
{
    const QDir dir(QStringLiteral(VYN_RTF_DATA_DIR "/corpus"));
    const QStringList files = dir.entryList({QStringLiteral("*.rtf")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray rtf = ReadFile(dir.filePath(name));
        QString expected =
            QString::fromUtf8(ReadFile(dir.filePath(QFileInfo(name).completeBaseName() + ".txt")));
        ASSERT_TRUE(expected.endsWith(QLatin1Char('\n'))) << "no expected text beside it";
        expected.chop(1);
        ASSERT_TRUE(IsRtf(rtf));
        const RichDocument doc = ReadRtf(rtf);
        EXPECT_EQ(doc.PlainText(), expected);
        EXPECT_EQ(RtfPlainText(rtf), expected);
        const QByteArray written = WriteRtf(doc);
        EXPECT_EQ(ReadRtf(written), doc) << written.toStdString();
        EXPECT_EQ(RtfPlainText(written), expected);
    }
}
