#include "LogMemo.h"

#include "SysUtils.h"
#include "Timer.h"

#include <cerrno>

TLogMemo::TLogMemo(QWidget *owner) : TMemo(owner)
{
    SetColor(QStringLiteral("clInactiveBorder"));
    SetReadOnly(true);
    FTrimTimer = new TTimer(this);
    FTrimTimer->SetEnabled(false);
    FTrimTimer->SetOnTimer([this](TObject *sender) { TrimLines(sender); });
}

TLogMemo::~TLogMemo() = default;

void TLogMemo::SetMaxLines(int value)
{
    FLineLimit = value <= 0 ? 100 : value;
}

void TLogMemo::AddLine(const QString &text)
{
    LineList()->Add(text);
    if (!FLogActive)
        return;
    const QByteArray line = text.toLatin1() + "\r\n";
    errno = 0;
    const bool written = std::fwrite(line.constData(), 1, size_t(line.size()), FLogText) == size_t(line.size())
        && std::fflush(FLogText) == 0;
    if (!written)
        throw EInOutError(errno ? errno : EIO);
}

void TLogMemo::TrimLines(TObject *)
{
    if (LineList()->Count() <= FLineLimit)
        return;
    LineList()->BeginUpdate();
    const int n = LineList()->Count() - FLineLimit;
    for (int i = 0; i < n; ++i)
        LineList()->Delete(0);
    LineList()->EndUpdate();
}

void TLogMemo::SetLogFile(std::FILE *file, bool active)
{
    FLogText = file;
    FLogActive = active;
}
