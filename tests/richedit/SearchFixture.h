#pragma once

// A shown form on the people table with a data-aware rich edit, the library's units started,
// and helpers that answer the dialogs and read what the table stores.

#include "platform/richtext/Rtf.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "richedit/VynRich.h"
#include "tests/dbctrls/DbFormFixture.h"

#include <QDir>
#include <optional>

namespace vyn::test {

template <class Base> class SearchFixture : public Base
{
protected:
    using Base::app;
    using Base::form;
    using Base::table;
    using Base::source;
    using Base::OpenTable;
    using Base::Show;

    void SetUp() override
    {
        Base::SetUp();
        if (this->IsSkipped())
            return;
        BeforeUnitsStart();
        app->Initialize();
        edit = new TVynDBRichEdit(form);
        edit->SetName(QStringLiteral("VynDBRichEdit1"));
        edit->SetParent(form);
        edit->SetBounds(8, 8, 300, 120);
        edit->SetDataSource(source);
        edit->SetDataField(QStringLiteral("Rich"));
        edit->SetSearchGlobal(true);
        driver.emplace();
    }
    // What a test sets up before the library's units make their shared menus and dialogs.
    virtual void BeforeUnitsStart() {}
    void TearDown() override
    {
        SetSearchClock(nullptr);
        driver.reset();
        Base::TearDown();
    }

    // One text per record, more records appended as needed; the table stands on the first.
    void SetTexts(const QStringList& texts)
    {
        table->First();
        for (int i = 0; i < texts.size(); ++i) {
            if (table->Eof()) {
                table->Append();
                table->FieldByName(QStringLiteral("Name"))
                    ->SetAsString(QStringLiteral("P%1").arg(i));
            } else {
                table->Edit();
            }
            table->FieldByName(QStringLiteral("Rich"))->SetAsString(texts[i]);
            table->Post();
            table->Next();
        }
        table->First();
        Show();
    }
    // What the table stores, as plain text, read through another connection.
    QStringList Stored()
    {
        QStringList out;
        auto other = OpenTable();
        for (other->First(); !other->Eof(); other->Next()) {
            const QByteArray bytes = other->FieldByName(QStringLiteral("Rich"))->AsBytes();
            QString text =
                bytes.startsWith("{\\rtf") ? RtfPlainText(bytes) : QString::fromUtf8(bytes);
            while (text.endsWith(QLatin1Char('\n')))
                text.chop(1);
            out << text;
        }
        return out;
    }
    int RecNo() const { return table->RecNo(); }
    void GoTo(int recNo)
    {
        table->First();
        table->MoveBy(recNo - 1);
    }
    void Select(int start, int length)
    {
        edit->SetSelStart(start);
        edit->SetSelLength(length);
    }

    // Message boxes answered with OK, their texts kept.
    TScriptedModalDriver::TStep Message()
    {
        return [this](TCustomForm* f) {
            auto* box = dynamic_cast<TMessageForm*>(f);
            messages << (box ? box->Message->Caption()
                             : QStringLiteral("not a message box: ") + f->ClassName());
            return mrOk;
        };
    }
    // The confirmation dialog answered with the button of that name.
    TScriptedModalDriver::TStep Answer(const QString& button)
    {
        return [this, button](TCustomForm* f) {
            questions << f->ClassName();
            ClickControl(dynamic_cast<TControl*>(f->FindComponent(button)));
            return mrNone;
        };
    }

    static QString OutputPath(const QString& name)
    {
        return QDir(QStringLiteral(VYN_RICHEDIT_TEST_OUTPUT_DIR)).filePath(name);
    }

    TVynDBRichEdit* edit = nullptr;
    std::optional<TScriptedModalDriver> driver;
    QStringList messages;
    QStringList questions;
};

using SearchTest = SearchFixture<DBCtrlsTest>;
// The same on a table of the PostgreSQL server too.
using SearchOnBothTest = SearchFixture<DBCtrlsOnBothTest>;

} // namespace vyn::test
