#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class FolderPin;
class QObject;

using TObject = QObject;
using TNotifyEvent = std::function<void(TObject *sender)>;

// A list of text lines kept as one text, lines ended by CR LF.
//
// The line count does not count the empty remainder after a final CR LF. Add() puts the new
// line after the last one whether or not that one has its CR LF yet; Text() gives every line
// followed by CR LF. Changes inside a BeginUpdate()/EndUpdate() bracket are announced once,
// when the outermost bracket ends.
class TStrings
{
public:
    TStrings() = default;
    virtual ~TStrings() = default;
    TStrings(const TStrings &) = delete;
    TStrings &operator=(const TStrings &) = delete;

    int Count() const;
    QString Strings(int index) const;
    // The new line's position. A text holding CR LF adds one line per piece.
    int Add(const QString &s);
    // Removes line index with its CR LF; the last line without CR LF loses its text only.
    void Delete(int index);
    void Clear();
    QString Text() const;
    void SetText(const QString &text);
    // Replaces the list by the given lines, inside one update bracket.
    void Assign(const QStringList &lines);

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    // Writes Text(), one byte per character, to the file called name (bytes, as the file
    // system names it) in the pinned folder, wherever that folder is by now; the old file is
    // replaced only by a complete new one. Throws EFCreateError, naming the file where its
    // folder is now, or EWriteError.
    void SaveToFile(const FolderPin &folder, const QByteArray &name) const;

    TNotifyEvent OnChange;

protected:
    // Called after every change outside a bracket, and when the outermost bracket ends.
    virtual void Changed();
    // Called when the first bracket opens (true) and when the last one closes (false).
    virtual void SetUpdateState(bool updating);
    // The raw store, CR LF line ends kept as they are.
    const QString &RawText() const { return FText; }

private:
    qsizetype LineStart(int index) const;

    QString FText;
    int FUpdateCount = 0;
};
