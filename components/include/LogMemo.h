#pragma once

#include "Classes.h"
#include "Memo.h"

#include <cstdio>
#include <memory>

class TTimer;

// A read-only memo that keeps a list of lines. AddLine appends a line and, while a log file
// is active, writes it there too. MaxLines limits the list, enforced by an owned timer whose
// handler, TrimLines, drops the oldest lines; the timer starts disabled and nothing enables
// it, so the memo keeps every line it is given.
class TLogMemo : public TMemo
{
    Q_OBJECT
    Q_PROPERTY(int MaxLines READ MaxLines WRITE SetMaxLines)
    Q_PROPERTY(int CheckTimeout READ CheckTimeout WRITE SetCheckTimeout)
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(bool FileAppend READ FileAppend WRITE SetFileAppend)

public:
    explicit TLogMemo(QWidget *owner);
    ~TLogMemo() override;

    // Appends text as the new last line; never trims. While the log is active, also writes
    // text and CR LF to the log file, throwing EInOutError if that fails (the line stays).
    void AddLine(const QString &text);

    int MaxLines() const { return FLineLimit; }
    // A value of 0 or below stores 100. Trims nothing by itself.
    void SetMaxLines(int value);
    // The window's description sets CheckTimeout, and the reader refuses a property that the
    // control lacks, so the memo keeps the value; nothing reads it, and the trim timer keeps
    // its own interval.
    int CheckTimeout() const { return FCheckInterval; }
    void SetCheckTimeout(int value) { FCheckInterval = value; }
    QString FileName() const { return FLogFileName; }
    void SetFileName(const QString &value) { FLogFileName = value; }
    bool FileAppend() const { return FAppendToLog; }
    void SetFileAppend(bool value) { FAppendToLog = value; }

    TTimer *TrimTimer() const { return FTrimTimer; }
    bool LogActive() const { return FLogActive; }

    // Drops the oldest lines, inside one update bracket, until MaxLines remain.
    void TrimLines(TObject *sender);

protected:
    // The log file's stream; AddLine writes to it while the log is active.
    void SetLogFile(std::FILE *file, bool active);

private:
    TTimer *FTrimTimer = nullptr;
    bool FLogActive = false;
    std::FILE *FLogText = nullptr;
    int FLineLimit = 100;
    int FCheckInterval = 200;
    QString FLogFileName;
    bool FAppendToLog = true;
};
