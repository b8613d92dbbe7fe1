/*
 * Builds and reads the rich document model: AppendParagraph starts a paragraph and AppendText adds
 * text to the last one, merging it into the previous run when the format is equal. PlainText joins
 * paragraph texts with '\n', leaving hidden runs out.
 */
#include "platform/richtext/RichDocument.h"

namespace vyn {

QString RichParagraph::Text() const
{
    QString s;
    for (const RichRun& r : runs)
        if (!r.format.hidden)
            s += r.text;
    return s;
}

void RichDocument::AppendParagraph(const RichParaFormat& format)
{
    m_paras.push_back(RichParagraph{format, {}});
}

void RichDocument::AppendText(const QString& text, const RichCharFormat& format)
{
    // Empty text adds nothing, so no run is ever empty.
    if (text.isEmpty())
        return;
    if (m_paras.empty())
        AppendParagraph();
    std::vector<RichRun>& runs = m_paras.back().runs;
    if (!runs.empty() && runs.back().format == format)
        runs.back().text += text;
    else
        runs.push_back(RichRun{text, format});
}

QString RichDocument::PlainText() const
{
    QString s;
    for (size_t i = 0; i < m_paras.size(); ++i) {
        if (i)
            s += QLatin1Char('\n');
        s += m_paras[i].Text();
    }
    return s;
}

} // namespace vyn
