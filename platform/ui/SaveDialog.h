#pragma once

// Asking the user where to save a file.

#include "platform/core/Component.h"

namespace vyn {

// Asks for the name of a file to save to, in a small modal form shown through the
// application's modal entry point, so that a scripted driver can answer it: it holds the edit
// "FileNameEdit" and the buttons "SaveButton" and "CancelButton".
class TSaveDialog : public TComponent
{
    VYN_CLASS(TSaveDialog, TComponent)
public:
    explicit TSaveDialog(TComponent* AOwner);

    // The suggested name before Execute, the chosen path (absolute) after it.
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString& Value) { m_fileName = Value; }
    QString Title() const { return m_title; }
    void SetTitle(const QString& Value) { m_title = Value; }
    // Added to a chosen name without a suffix ("pdf", without the dot).
    QString DefaultExt() const { return m_defaultExt; }
    void SetDefaultExt(const QString& Value) { m_defaultExt = Value; }
    // Where a relative name is placed; the user's home folder when empty.
    QString InitialDir() const { return m_initialDir; }
    void SetInitialDir(const QString& Value) { m_initialDir = Value; }

    // True when the user chose a name (an empty one counts as Cancel).
    bool Execute();

private:
    QString m_fileName;
    QString m_title;
    QString m_defaultExt;
    QString m_initialDir;
};

} // namespace vyn
