#include "Classes.h"

#include "SysUtils.h"

#include "ExePath.h"
#include "FileSave.h"

namespace {
const QString CrLf = QStringLiteral("\r\n");
}

int TStrings::Count() const
{
    if (FText.isEmpty())
        return 0;
    const int breaks = int(FText.count(CrLf));
    // "a", CR LF, "b" has one break and two lines; with a closing CR LF it has two breaks and
    // still two lines.
    return FText.endsWith(CrLf) ? breaks : breaks + 1;
}

qsizetype TStrings::LineStart(int index) const
{
    qsizetype pos = 0;
    for (int i = 0; i < index; ++i) {
        const qsizetype br = FText.indexOf(CrLf, pos);
        if (br < 0)
            return -1;
        pos = br + 2;
    }
    // A start at the very end is the empty remainder after the final CR LF, not a line, so it
    // gives -1 like an index past the end.
    return pos < FText.size() ? pos : -1;
}

QString TStrings::Strings(int index) const
{
    const qsizetype start = index >= 0 ? LineStart(index) : -1;
    if (start < 0)
        return {};
    const qsizetype br = FText.indexOf(CrLf, start);
    return FText.mid(start, br < 0 ? -1 : br - start);
}

int TStrings::Add(const QString &s)
{
    const int position = Count();
    if (FText.isEmpty() || FText.endsWith(CrLf))
        FText += s + CrLf;
    else
        FText += CrLf + s;
    Changed();
    return position;
}

void TStrings::Delete(int index)
{
    const qsizetype start = index >= 0 ? LineStart(index) : -1;
    if (start < 0)
        return;
    const qsizetype br = FText.indexOf(CrLf, start);
    FText.remove(start, br < 0 ? FText.size() - start : br + 2 - start);
    Changed();
}

void TStrings::Clear()
{
    FText.clear();
    Changed();
}

QString TStrings::Text() const
{
    if (FText.isEmpty() || FText.endsWith(CrLf))
        return FText;
    return FText + CrLf;
}

void TStrings::SetText(const QString &text)
{
    FText = text;
    Changed();
}

void TStrings::Assign(const QStringList &lines)
{
    BeginUpdate();
    Clear();
    for (const QString &line : lines)
        Add(line);
    EndUpdate();
}

void TStrings::BeginUpdate()
{
    if (FUpdateCount++ == 0)
        SetUpdateState(true);
}

void TStrings::EndUpdate()
{
    if (FUpdateCount == 0)
        return;
    if (--FUpdateCount == 0)
        SetUpdateState(false);
}

void TStrings::SetUpdateState(bool updating)
{
    // EndUpdate has already brought the count to 0, so Changed() gets through to OnChange.
    if (!updating)
        Changed();
}

void TStrings::Changed()
{
    if (FUpdateCount == 0 && OnChange)
        OnChange(nullptr);
}

void TStrings::SaveToFile(const FolderPin &folder, const QByteArray &name) const
{
    try {
        SaveFileAtomically(folder, name, Text().toLatin1());
    } catch (const SaveError &e) {
        // Only a failed write becomes EWriteError; any other kind is reported as a file that could
        // not be created.
        if (e.kind() == SaveError::Write)
            throw EWriteError(Messages::WriteError());
        // The path is only shown: bytes that are not valid text become replacement characters.
        throw EFCreateError(Messages::FCreateError(PathText(e.path())));
    }
}
